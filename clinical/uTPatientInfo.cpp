#include "uTPatientInfo.h"

#include "uTDateText.h"
#include "uTPatientInfoManager.h"
#include "uTPinyin.h"
#include "uTSqlUtils.h"
#include "uTTagCacheManager.h"
#include "uTTagManger.h"

namespace {

const QString kAdvice = QStringLiteral("\n\r如当前病员已不需要使用，建议将当前病员资料冻结。参见系统帮助文档。");

} // namespace

QString uTPatientInfo::SelectSql()
{
    return QStringLiteral("SELECT TPatientInfo.*, LMCreator.cShow AS cCreator, LMOP.cShow AS cOperator "
                          "FROM TPatientInfo "
                          "LEFT JOIN BaseLinkMan LMOP ON LMOP.cID = TPatientInfo.cOperatorID "
                          "LEFT JOIN BaseLinkMan LMCreator ON LMCreator.cID = TPatientInfo.cCreatorID "
                          "WHERE 1 = 1");
}

QString uTPatientInfo::PinyinInitials(const QString &name)
{
    return GetPinyinInitials(name.trimmed().toUpper());
}

TPatientInfo::TPatientInfo() : m_tags(std::make_unique<TTagCacheManager>())
{
    Clear();
}

TPatientInfo::~TPatientInfo() = default;

void TPatientInfo::Connect()
{
    TvxDataObject::Connect();
    m_tags->SetConnection(Connection());
}

void TPatientInfo::Clear()
{
    TvxDataObject::Clear();
    m_patientCode.clear();
    m_name.clear();
    m_gender.clear();
    m_birth = QDate();
    m_idCard.clear();
    m_caseNo.clear();
    m_nation.clear();
    m_homeplace.clear();
    m_add.clear();
    m_tel.clear();
    m_height = 0;
    m_weight = 0;
    m_disease.clear();
    m_inUse = 0;
    m_creatorID = -1;
    m_creator.clear();
    m_operatorID = -1;
    m_operator.clear();
    m_creatDatetime = NowToSecond();
    m_operatorDatetime = m_creatDatetime;
    m_tags->Clear();
}

QList<std::pair<QString, QVariant>> TPatientInfo::writtenValues(const QDateTime &now) const
{
    return {{QStringLiteral("add"), m_add},
            {QStringLiteral("birth"), m_birth},
            {QStringLiteral("caseNo"), m_caseNo},
            {QStringLiteral("disease"), m_disease},
            {QStringLiteral("gender"), m_gender},
            {QStringLiteral("height"), m_height},
            {QStringLiteral("homeplace"), m_homeplace},
            {QStringLiteral("idCard"), m_idCard},
            {QStringLiteral("name"), m_name},
            {QStringLiteral("nation"), m_nation},
            {QStringLiteral("now"), now},
            {QStringLiteral("operatorID"), m_operatorID},
            {QStringLiteral("code"), m_patientCode},
            {QStringLiteral("tel"), m_tel},
            {QStringLiteral("weight"), m_weight},
            {QStringLiteral("inUse"), m_inUse},
            {QStringLiteral("pinyin"), uTPatientInfo::PinyinInitials(m_name)}};
}

void TPatientInfo::save(const QString &sql, bool inserting)
{
    const QDateTime now = NowToSecond();
    QList<TTagCacheManager::TWrittenChange> tagChanges;
    int id = ID();
    QString code = m_patientCode;
    {
        TTransactionGuard transaction(Connection());
        TClientDataSet *ds = DataSet();
        ds->Close();
        ds->SetCommandText(sql);
        for (const auto &[name, value] : writtenValues(now))
            ds->SetParam(name, value);
        if (inserting) {
            ds->SetParam(QStringLiteral("creatorID"), m_creatorID);
            // The number is taken inside the transaction: another workstation may have saved a
            // patient under the number this one was shown with; it then moves on to the next.
            InsertWithFreeCode(
                Connection(),
                [&] {
                    if (code.trimmed().isEmpty() || uTPatientInfo::PatientCodeTaken(Connection(), code, -1))
                        code = uTPatientInfo::NewPatientCode(Connection());
                    ds->SetParam(QStringLiteral("code"), code);
                },
                [&] { id = int(ds->ExecuteInsert(QStringLiteral("cID"))); });
        } else {
            ds->SetParam(QStringLiteral("id"), id);
            ds->Execute();
        }
        // The owner is set on every save: a patient read by Load has not set it.
        m_tags->SetOwner(toPatient, id);
        tagChanges = m_tags->WriteChanges();
        if (!transaction.Commit())
            throw EDataError(EDataError::Category::Other, QStringLiteral("病员信息保存失败，请重试。"));
    }
    // Only a committed save changes the object, so that a failed one can be tried again as it is.
    SetID(id);
    m_patientCode = code;
    m_tags->AcceptChanges(tagChanges);
    if (inserting)
        m_creatDatetime = now;
    m_operatorDatetime = now;
    SetModified(false);
    WriteLog((inserting ? QStringLiteral("病员信息新增 ID(%1)") : QStringLiteral("病员信息修改 ID(%1)")).arg(ID()));
}

void TPatientInfo::Insert()
{
    save(QStringLiteral("INSERT INTO TPatientInfo (cAdd,cBirth,cCaseNo,cCreatDatetime,cCreatorID,cDisease,cGender,"
                        "cHeight,cHomeplace,cIDCard,cName,cNation,cOperatorDatetime,cOperatorID,cPatientCode,cTel,"
                        "cWeight,cInUse,cPinyin) VALUES (:add,:birth,:caseNo,:now,:creatorID,:disease,:gender,"
                        ":height,:homeplace,:idCard,:name,:nation,:now,:operatorID,:code,:tel,:weight,:inUse,:pinyin)"),
         true);
}

void TPatientInfo::Update()
{
    if (!Modified())
        return;
    // The creator columns are written by the insert only.
    save(QStringLiteral("UPDATE TPatientInfo SET cAdd=:add,cBirth=:birth,cCaseNo=:caseNo,cDisease=:disease,"
                        "cGender=:gender,cHeight=:height,cHomeplace=:homeplace,cIDCard=:idCard,cName=:name,"
                        "cNation=:nation,cOperatorDatetime=:now,cOperatorID=:operatorID,cPatientCode=:code,"
                        "cTel=:tel,cWeight=:weight,cInUse=:inUse,cPinyin=:pinyin WHERE cID = :id"),
         false);
}

void TPatientInfo::refuseDeleteWhen(const QString &sql, const QString &reason)
{
    OpenSql(sql, {{QStringLiteral("id"), ID()}});
    const bool found = !DataSet()->IsEmpty();
    QString text = reason;
    if (found && text.contains(QLatin1String("%1")))
        text = text.arg(DataSet()->Field(0).AsString().trimmed());
    DataSet()->Close();
    if (found)
        throw EDataError(EDataError::Category::InUse, text + kAdvice);
}

void TPatientInfo::Delete()
{
    {
        TTransactionGuard transaction(Connection());
        // Everything that names the patient by key keeps it: assessment sheets (which also keep
        // the name as printed, so a namesake's sheets are not this patient's), visit records,
        // menus, dietary recalls and knowledge hand-outs.
        refuseDeleteWhen(QStringLiteral("SELECT cNACode FROM TNutritionalAssessment WHERE cPatientID = :id ORDER BY cNA_ID LIMIT 1"),
                         QStringLiteral("当前病员存在相关的营养评价资料。营养评价编号：“%1”，不能删除！"));
        refuseDeleteWhen(QStringLiteral("SELECT cID FROM TMedicalRecord WHERE cPatientID = :id LIMIT 1"),
                         QStringLiteral("当前病员存在相关的就诊资料，不能删除！"));
        refuseDeleteWhen(QStringLiteral("SELECT cID FROM TMenuAssessment WHERE cPatientID = :id LIMIT 1"),
                         QStringLiteral("当前病员存在相关的营养食谱资料，不能删除！"));
        refuseDeleteWhen(QStringLiteral("SELECT cDR_ID FROM T24hDietaryRecall WHERE cPatientID = :id LIMIT 1"),
                         QStringLiteral("当前病员存在相关的24h膳食回顾资料，不能删除！"));
        refuseDeleteWhen(QStringLiteral("SELECT cID FROM TPatientKnowledge WHERE cPatientID = :id LIMIT 1"),
                         QStringLiteral("当前病员存在相关的营养膳食指导资料，不能删除！"));
        ExecSql(QStringLiteral("DELETE FROM TPatientInfo WHERE cID = :id"), {{QStringLiteral("id"), ID()}});
        m_tags->RemoveAllTags(toPatient, ID());
        if (!transaction.Commit())
            throw EDataError(EDataError::Category::Other, QStringLiteral("病员信息删除失败，请重试。"));
    }
    WriteLog(QStringLiteral("病员信息删除 ID(%1)").arg(ID()));
}

void TPatientInfo::Load()
{
    OpenSql(uTPatientInfo::SelectSql() + QStringLiteral(" AND TPatientInfo.cID = :id"), {{QStringLiteral("id"), ID()}});
    if (DataSet()->Eof())
        m_patientCode.clear();
    else
        readRow(DataSet());
    DataSet()->Close();
}

void TPatientInfo::readRow(TClientDataSet *ds)
{
    const auto text = [ds](const char *name) { return ds->FieldByName(QLatin1String(name)).AsString().trimmed(); };
    const auto whole = [ds](const char *name) { return ds->FieldByName(QLatin1String(name)).AsInteger(); };
    SetID(whole("cID"));
    m_patientCode = text("cPatientCode");
    m_name = text("cName");
    m_gender = text("cGender");
    m_birth = ds->FieldByName(QStringLiteral("cBirth")).AsDate();
    m_idCard = text("cIDCard");
    m_caseNo = text("cCaseNo");
    m_nation = text("cNation");
    m_homeplace = text("cHomeplace");
    m_add = text("cAdd");
    m_tel = text("cTel");
    m_height = ds->FieldByName(QStringLiteral("cHeight")).AsFloat();
    m_weight = ds->FieldByName(QStringLiteral("cWeight")).AsFloat();
    m_disease = text("cDisease");
    m_inUse = whole("cInUse");
    m_creatorID = whole("cCreatorID");
    m_creator = text("cCreator");
    m_creatDatetime = ds->FieldByName(QStringLiteral("cCreatDatetime")).AsDateTime();
    m_operatorID = whole("cOperatorID");
    m_operator = text("cOperator");
    m_operatorDatetime = ds->FieldByName(QStringLiteral("cOperatorDatetime")).AsDateTime();
    SetModified(false);
}

void TPatientInfo::LoadFromDataSet(TClientDataSet *dataSet)
{
    m_tags->Clear();
    if (dataSet->Eof()) {
        m_patientCode.clear();
        Clear();
        return;
    }
    readRow(dataSet);
    m_tags->SetOwner(toPatient, ID());
    LoadTags();
    SetModified(false);
}

void TPatientInfo::LoadTags()
{
    m_tags->LoadFromDataSet(m_tags->TagManager()->OpenPatientTags(ID()));
}
