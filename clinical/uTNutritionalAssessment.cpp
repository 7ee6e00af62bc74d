#include "uTNutritionalAssessment.h"

#include "uTDateText.h"
#include "uTRecordHelpers.h"
#include "uTSqlUtils.h"

namespace {

const QString kSheetTable = QStringLiteral("TNutritionalAssessment");

//! The sheet's columns with the creator's and operator's names from the person table.
QString sheetSelect()
{
    return QStringLiteral("SELECT TNutritionalAssessment.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator "
                          "FROM TNutritionalAssessment "
                          "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TNutritionalAssessment.cCreatorID "
                          "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TNutritionalAssessment.cOperatorID");
}

//! Rethrows the error being handled; a duplicate code found by the database's unique index (a
//! code another workstation took between the check and the write) gets the sheet's own text.
[[noreturn]] void rethrowWithDuplicateText(const QString &text)
{
    try {
        throw;
    } catch (const EDataError &e) {
        if (e.category() == EDataError::Category::Duplicate && e.Message() != text)
            throw EDataError(EDataError::Category::Duplicate, text, e.driverText(), e.driverCode(), e.statement());
        throw;
    }
}

QString timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// ---------------------------------------------------------------- TNutritionalAssessment

TNutritionalAssessment::TNutritionalAssessment()
{
    Clear();
}

void TNutritionalAssessment::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QualifyTableName(kSheetTable));
    for (const auto &item : m_items) {
        item->SetConnection(Connection());
        item->Connect();
    }
}

void TNutritionalAssessment::Clear()
{
    TvxDataObject::Clear();
    const QDateTime now = NowToSecond();
    m_cAge = 0;
    m_cBed_No.clear();
    m_cCase_No.clear();
    m_cCreatDatetime = now;
    m_cCreator.clear();
    m_cCreatorID = -1;
    m_cDept.clear();
    m_cGender.clear();
    m_cNACode.clear();
    m_cName.clear();
    m_cOperator.clear();
    m_cOperatorDatetime = now;
    m_cOperatorID = -1;
    m_cPatientID = -1;
    m_cYypjjg.clear();
    m_cYy_doc.clear();
    m_items.clear();
}

int TNutritionalAssessment::AddItem()
{
    auto item = std::make_unique<TNutritionalAssessment_Item>();
    item->SetConnection(Connection());
    item->Connect();
    m_items.push_back(std::move(item));
    return int(m_items.size()) - 1;
}

TNutritionalAssessment_Item *TNutritionalAssessment::GetItem(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    return m_items[size_t(index)].get();
}

TNutritionalAssessment_Item *TNutritionalAssessment::FindItemByKeyword(const QString &keyword) const
{
    for (const auto &item : m_items) {
        if (item->ckeyword() == keyword)
            return item.get();
    }
    return nullptr;
}

void TNutritionalAssessment::LoadItems()
{
    m_items.clear();
    OpenSql(uTdb_NutritionalAssessment_Item::Table().SelectSqlHead()
                + QStringLiteral("cNutritionalAssessment_ID = :sheet ORDER BY cNAI_ID"),
            {{QStringLiteral("sheet"), ID()}});
    TClientDataSet *ds = DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        GetItem(AddItem())->LoadFromDataSet(ds);
    ds->Close();
}

void TNutritionalAssessment::SaveItems()
{
    for (const auto &item : m_items) {
        item->SetNutritionalAssessment_ID(ID());
        if (item->DeleteFlag()) {
            if (item->Stored())
                item->Delete();
        } else if (item->Modified() && item->ID() <= 0) {
            item->Insert();
        } else if (item->Modified()) {
            item->Update();
        }
    }
}

void TNutritionalAssessment::readRow(TClientDataSet *ds)
{
    SetID(ds->FieldByName(QStringLiteral("cNA_ID")).AsInteger());
    m_cAge = ds->FieldByName(QStringLiteral("cAge")).AsInteger();
    m_cBed_No = ds->FieldByName(QStringLiteral("cBed_No")).AsString().trimmed();
    m_cCase_No = ds->FieldByName(QStringLiteral("cCase_No")).AsString().trimmed();
    m_cCreatDatetime = ds->FieldByName(QStringLiteral("cCreatDatetime")).AsDateTime();
    // The joined names are shown as the person table holds them.
    m_cCreator = ds->FieldByName(QStringLiteral("cCreator")).AsString();
    m_cCreatorID = ds->FieldByName(QStringLiteral("cCreatorID")).AsInteger();
    m_cDept = ds->FieldByName(QStringLiteral("cDept")).AsString().trimmed();
    m_cGender = ds->FieldByName(QStringLiteral("cGender")).AsString().trimmed();
    m_cNACode = ds->FieldByName(QStringLiteral("cNACode")).AsString().trimmed();
    m_cName = ds->FieldByName(QStringLiteral("cName")).AsString().trimmed();
    m_cOperator = ds->FieldByName(QStringLiteral("cOperator")).AsString();
    m_cOperatorDatetime = ds->FieldByName(QStringLiteral("cOperatorDatetime")).AsDateTime();
    m_cOperatorID = ds->FieldByName(QStringLiteral("cOperatorID")).AsInteger();
    m_cPatientID = ds->FieldByName(QStringLiteral("cPatientID")).AsInteger();
    m_cYypjjg = ds->FieldByName(QStringLiteral("cYypjjg")).AsString().trimmed();
    m_cYy_doc = ds->FieldByName(QStringLiteral("cYy_doc")).AsString().trimmed();
}

void TNutritionalAssessment::Load()
{
    OpenSql(sheetSelect() + QStringLiteral(" WHERE TNutritionalAssessment.cNA_ID = :id"), {{QStringLiteral("id"), ID()}});
    if (DataSet()->Eof()) {
        DataSet()->Close();
        SetID(-1);
        m_cNACode.clear();
        return;
    }
    readRow(DataSet());
    DataSet()->Close();
    LoadItems();
    SetModified(false);
}

void TNutritionalAssessment::LoadFromDataSet(TClientDataSet *ds)
{
    if (ds->Eof()) {
        m_cNACode.clear();
        return;
    }
    readRow(ds);
    LoadItems();
    SetModified(false);
}

void TNutritionalAssessment::requireFreeCode(const QString &message)
{
    OpenSql(QStringLiteral("SELECT cNACode FROM %1 WHERE cNACode = :code AND cNA_ID <> :id").arg(TableName()),
            {{QStringLiteral("code"), m_cNACode}, {QStringLiteral("id"), ID()}});
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, message);
}

QString TNutritionalAssessment::auditFields() const
{
    return QStringLiteral("ID(%1), NACode(%2), Name(%3), Gender(%4), OperatorID(%5), OperatorDatetime(%6)")
        .arg(ID())
        .arg(m_cNACode, m_cName, m_cGender)
        .arg(m_cOperatorID)
        .arg(timeText(m_cOperatorDatetime));
}

void TNutritionalAssessment::Insert()
{
    const QString duplicate = QStringLiteral("营养评价单已经存在！");
    const QDateTime now = NowToSecond();
    const int oldId = ID();
    const TChildStates before = SaveChildStates(m_items);
    TTransactionGuard guard(Connection());
    try {
        requireFreeCode(duplicate);
        SetID(InsertReturningKey(
            QStringLiteral("INSERT INTO %1 (cNACode, cPatientID, cName, cGender, cAge, cDept, cBed_No, cCase_No, cYypjjg, "
                           "cYy_doc, cCreatorID, cCreatDatetime, cOperatorID, cOperatorDatetime) VALUES (:code, :patient, "
                           ":name, :gender, :age, :dept, :bed, :case, :conclusion, :doctor, :creatorId, :created, "
                           ":operatorId, :operated)")
                .arg(TableName()),
            {{QStringLiteral("code"), m_cNACode},
             {QStringLiteral("patient"), m_cPatientID},
             {QStringLiteral("name"), m_cName},
             {QStringLiteral("gender"), m_cGender},
             {QStringLiteral("age"), m_cAge},
             {QStringLiteral("dept"), m_cDept},
             {QStringLiteral("bed"), m_cBed_No},
             {QStringLiteral("case"), m_cCase_No},
             {QStringLiteral("conclusion"), m_cYypjjg},
             {QStringLiteral("doctor"), m_cYy_doc},
             {QStringLiteral("creatorId"), m_cCreatorID},
             {QStringLiteral("created"), now},
             {QStringLiteral("operatorId"), m_cOperatorID},
             {QStringLiteral("operated"), now}},
            QStringLiteral("cNA_ID")));
        SaveItems();
        guard.Commit();
    } catch (...) {
        SetID(oldId);
        RestoreChildStates(m_items, before);
        rethrowWithDuplicateText(duplicate);
    }
    m_cCreatDatetime = now;
    m_cOperatorDatetime = now;
    SetModified(false);
    WriteLog(QStringLiteral("营养评价信息新增 ") + auditFields());
}

void TNutritionalAssessment::Update()
{
    const QString duplicate = QStringLiteral("营养评价信息已经存在！");
    const TChildStates before = SaveChildStates(m_items);
    QDateTime operated = m_cOperatorDatetime;
    TTransactionGuard guard(Connection());
    try {
        requireFreeCode(duplicate);
        if (Modified()) {
            operated = NowToSecond();
            // The code is written too: a code changed on a stored sheet is kept, not just checked.
            ExecSql(QStringLiteral("UPDATE %1 SET cNACode = :code, cPatientID = :patient, cName = :name, cGender = :gender, "
                                   "cAge = :age, cDept = :dept, cBed_No = :bed, cCase_No = :case, cYypjjg = :conclusion, "
                                   "cYy_doc = :doctor, cOperatorID = :operatorId, cOperatorDatetime = :operated "
                                   "WHERE cNA_ID = :id")
                        .arg(TableName()),
                    {{QStringLiteral("code"), m_cNACode},
                     {QStringLiteral("patient"), m_cPatientID},
                     {QStringLiteral("name"), m_cName},
                     {QStringLiteral("gender"), m_cGender},
                     {QStringLiteral("age"), m_cAge},
                     {QStringLiteral("dept"), m_cDept},
                     {QStringLiteral("bed"), m_cBed_No},
                     {QStringLiteral("case"), m_cCase_No},
                     {QStringLiteral("conclusion"), m_cYypjjg},
                     {QStringLiteral("doctor"), m_cYy_doc},
                     {QStringLiteral("operatorId"), m_cOperatorID},
                     {QStringLiteral("operated"), operated},
                     {QStringLiteral("id"), ID()}});
        }
        SaveItems();
        guard.Commit();
    } catch (...) {
        RestoreChildStates(m_items, before);
        rethrowWithDuplicateText(duplicate);
    }
    m_cOperatorDatetime = operated;
    SetModified(false);
    WriteLog(QStringLiteral("营养评价信息修改 ") + auditFields());
}

void TNutritionalAssessment::Delete()
{
    // The items go with their sheet: left behind they would be orphans no screen shows.
    TTransactionGuard guard(Connection());
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cNutritionalAssessment_ID = :id").arg(uTdb_NutritionalAssessment_Item::TableName),
            {{QStringLiteral("id"), ID()}});
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cNA_ID = :id").arg(TableName()), {{QStringLiteral("id"), ID()}});
    guard.Commit();
    WriteLog(QStringLiteral("营养评价信息删除 ID(%1), Name(%2)").arg(ID()).arg(m_cName));
}

QString TNutritionalAssessment::GetPrintSQL() const
{
    // The key is the sheet's own integer, so it can stand in the text the report layer runs.
    const QString id = QString::number(ID());
    return QStringLiteral("SELECT A.*, B.* FROM (") + sheetSelect() + QStringLiteral(" WHERE TNutritionalAssessment.cNA_ID = ")
        + id + QStringLiteral(") A, (SELECT TNutritionalAssessment_Items.* FROM TNutritionalAssessment_Items "
                              "WHERE cNutritionalAssessment_ID = ")
        + id + QStringLiteral(" AND cShowInReport = 1) B WHERE A.cNA_ID = B.cNutritionalAssessment_ID "
                              "ORDER BY B.cShowOrder, B.cNAI_ID");
}

// ---------------------------------------------------------------- TNutritionalAssessments

void TNutritionalAssessments::Connect()
{
    TvxContainerObject::Connect();
    SetTableName(QualifyTableName(kSheetTable));
}

int TNutritionalAssessments::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cNA_ID) AS cRecordCount FROM %1 WHERE 1=1").arg(TableName()));
}

int TNutritionalAssessments::Open()
{
    return OpenWithFilter(sheetSelect() + QStringLiteral(" WHERE 1=1"), QStringLiteral("TNutritionalAssessment.cNA_ID"));
}

int TNutritionalAssessments::OpenForPatient(int patientID)
{
    SetFilter(TSqlCondition(QStringLiteral("TNutritionalAssessment.cPatientID = :patient"),
                            {{QStringLiteral("patient"), patientID}}));
    return Open();
}

// ---------------------------------------------------------------- TNutritionalAssessmentManager

TNutritionalAssessmentManager::TNutritionalAssessmentManager() : m_assessments(std::make_unique<TNutritionalAssessments>()) {}

void TNutritionalAssessmentManager::Connect()
{
    TvxBaseObject::Connect();
    m_assessments->SetConnection(Connection());
    m_assessments->Connect();
}

std::unique_ptr<TNutritionalAssessment> TNutritionalAssessmentManager::NewNutritionalAssessment() const
{
    auto sheet = std::make_unique<TNutritionalAssessment>();
    sheet->SetConnection(Connection());
    sheet->Connect();
    sheet->Clear();
    return sheet;
}

QString TNutritionalAssessmentManager::GetNewNACode() const
{
    return NewDatedCode(Connection(), kSheetTable, QStringLiteral("cNACode"), QString(), QString(), -1,
                        QStringLiteral("cNA_ID"), QDate::currentDate());
}
