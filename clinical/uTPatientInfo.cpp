#include "uTPatientInfo.h"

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

const TTdbTableDef &uTPatientInfo::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_PATIENTINFO(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

TPatientInfo::TPatientInfo() : TTdbRecord(uTPatientInfo::Table()), m_tags(std::make_unique<TTagCacheManager>()) {}

TPatientInfo::~TPatientInfo() = default;

void TPatientInfo::Connect()
{
    TTdbRecord::Connect();
    m_tags->SetConnection(Connection());
}

void TPatientInfo::Clear()
{
    TTdbRecord::Clear();
    m_tags->Clear();
}

void TPatientInfo::PrepareWrite()
{
    StoreValue(int(Col::cPinyin), uTPatientInfo::PinyinInitials(pName()));
}

void TPatientInfo::save(bool inserting)
{
    QList<TTagCacheManager::TWrittenChange> tagChanges;
    const TState before = SaveState();
    try {
        TTransactionGuard transaction(Connection());
        if (inserting) {
            // The number is taken inside the transaction: another workstation may have saved a
            // patient under the number this one was shown with; it then moves on to the next.
            InsertWithFreeCode(
                Connection(), QStringLiteral("TPatientInfo.cPatientCode"),
                [&] {
                    if (pPatientCode().trimmed().isEmpty() || uTPatientInfo::PatientCodeTaken(Connection(), pPatientCode(), -1))
                        SetPatientCode(uTPatientInfo::NewPatientCode(Connection()));
                },
                [&] { InsertRow(); });
        } else {
            WriteRow();
        }
        // The owner is set on every save: a patient read by Load has not set it.
        m_tags->SetOwner(toPatient, ID());
        tagChanges = m_tags->WriteChanges();
        if (!transaction.Commit())
            throw EDataError(EDataError::Category::Other, QStringLiteral("病员信息保存失败，请重试。"));
    } catch (...) {
        // Only a committed save changes the object, so that a failed one can be tried again as it is.
        RestoreState(before);
        throw;
    }
    m_tags->AcceptChanges(tagChanges);
    WriteLog((inserting ? QStringLiteral("病员信息新增 ID(%1)") : QStringLiteral("病员信息修改 ID(%1)")).arg(ID()));
}

void TPatientInfo::Insert()
{
    save(true);
}

void TPatientInfo::Update()
{
    if (!Modified())
        return;
    // The creator columns are written by the insert only.
    save(false);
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
        DeleteRow();
        m_tags->RemoveAllTags(toPatient, ID());
        if (!transaction.Commit())
            throw EDataError(EDataError::Category::Other, QStringLiteral("病员信息删除失败，请重试。"));
    }
    WriteLog(QStringLiteral("病员信息删除 ID(%1)").arg(ID()));
}

void TPatientInfo::Load()
{
    const int id = ID();
    if (!LoadFirst(uTPatientInfo::SelectSql() + QStringLiteral(" AND TPatientInfo.cID = :id"), {{QStringLiteral("id"), id}})) {
        SetID(id);
        SetPatientCode(QString());
    }
}

void TPatientInfo::LoadFromDataSet(TClientDataSet *dataSet)
{
    m_tags->Clear();
    if (dataSet->Eof()) {
        Clear();
        return;
    }
    ReadRow(dataSet);
    m_tags->SetOwner(toPatient, ID());
    LoadTags();
    SetModified(false);
}

void TPatientInfo::LoadTags()
{
    m_tags->LoadFromDataSet(m_tags->TagManager()->OpenPatientTags(ID()));
}
