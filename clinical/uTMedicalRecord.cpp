#include "uTMedicalRecord.h"

#include "uTDateText.h"
#include "uTObjectHelpers.h"
#include "uTSqlUtils.h"

QString uTMedicalRecord::SelectSql()
{
    return QStringLiteral("SELECT TMedicalRecord.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator, "
                          "TPatientInfo.cName AS cPatientName "
                          "FROM TMedicalRecord "
                          "LEFT JOIN TPatientInfo ON TPatientInfo.cID = TMedicalRecord.cPatientID "
                          "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TMedicalRecord.cOperatorID "
                          "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TMedicalRecord.cCreatorID "
                          "WHERE 1 = 1");
}

TMedicalRecord::TMedicalRecord()
{
    SetTableName(uTMedicalRecord::TableName);
    Clear();
}

void TMedicalRecord::Clear()
{
    TvxDataObject::Clear();
    m_content.clear();
    m_creator.clear();
    m_operator.clear();
    m_patientName.clear();
    m_title.clear();
    m_creatDatetime = NowToSecond();
    m_operatorDatetime = m_creatDatetime;
    m_creatorID = -1;
    m_operatorID = -1;
    m_patientID = -1;
}

void TMedicalRecord::Insert()
{
    const QDateTime now = NowToSecond();
    const int id = InsertReturningKey(
        QStringLiteral("INSERT INTO TMedicalRecord (cPatientID, cTitle, cContent, cCreatorID, cCreatDatetime, "
                       "cOperatorID, cOperatorDatetime) VALUES (:patient, :title, :content, :creator, :now, "
                       ":operator, :now)"),
        {{QStringLiteral("patient"), m_patientID},
         {QStringLiteral("title"), m_title},
         {QStringLiteral("content"), m_content},
         {QStringLiteral("creator"), m_creatorID},
         {QStringLiteral("now"), now},
         {QStringLiteral("operator"), m_operatorID}});
    SetID(id);
    m_creatDatetime = now;
    m_operatorDatetime = now;
    SetModified(false);
    WriteLog(QStringLiteral("就诊记录信息新增 ID(%1)").arg(ID()));
}

void TMedicalRecord::Update()
{
    if (!Modified())
        return;
    const QDateTime now = NowToSecond();
    ExecSql(QStringLiteral("UPDATE TMedicalRecord SET cPatientID = :patient, cTitle = :title, cContent = :content, "
                           "cOperatorID = :operator, cOperatorDatetime = :now WHERE cID = :id"),
            {{QStringLiteral("patient"), m_patientID},
             {QStringLiteral("title"), m_title},
             {QStringLiteral("content"), m_content},
             {QStringLiteral("operator"), m_operatorID},
             {QStringLiteral("now"), now},
             {QStringLiteral("id"), ID()}});
    m_operatorDatetime = now;
    SetModified(false);
    WriteLog(QStringLiteral("就诊记录信息修改 ID(%1)").arg(ID()));
}

void TMedicalRecord::Delete()
{
    ExecSql(QStringLiteral("DELETE FROM TMedicalRecord WHERE cID = :id"), {{QStringLiteral("id"), ID()}});
    WriteLog(QStringLiteral("就诊记录信息删除 ID(%1)").arg(ID()));
}

void TMedicalRecord::Load()
{
    OpenSql(uTMedicalRecord::SelectSql() + QStringLiteral(" AND TMedicalRecord.cID = :id"),
            {{QStringLiteral("id"), ID()}});
    LoadFromDataSet(DataSet());
    DataSet()->Close();
}

void TMedicalRecord::readRow(TClientDataSet *ds)
{
    const auto text = [ds](const char *name) { return ds->FieldByName(QLatin1String(name)).AsString().trimmed(); };
    const auto whole = [ds](const char *name) { return ds->FieldByName(QLatin1String(name)).AsInteger(); };
    m_content = text("cContent");
    m_creatDatetime = ds->FieldByName(QStringLiteral("cCreatDatetime")).AsDateTime();
    m_creator = text("cCreator");
    m_creatorID = whole("cCreatorID");
    SetID(whole("cID"));
    m_operatorDatetime = ds->FieldByName(QStringLiteral("cOperatorDatetime")).AsDateTime();
    m_operatorID = whole("cOperatorID");
    m_operator = text("cOperator");
    m_patientID = whole("cPatientID");
    m_patientName = text("cPatientName");
    m_title = text("cTitle");
}

void TMedicalRecord::LoadFromDataSet(TClientDataSet *dataSet)
{
    if (dataSet->Eof()) {
        Clear();
        return;
    }
    readRow(dataSet);
    SetModified(false);
}

QString TMedicalRecord::GetPrintSQL() const
{
    // Explicit record columns first: the patient's own cID and time columns would otherwise
    // shadow the record's in the report's field look-up.
    return QStringLiteral("SELECT TPatientInfo.*, TMedicalRecord.cID AS cRecordID, TMedicalRecord.cTitle, "
                          "TMedicalRecord.cContent, TMedicalRecord.cCreatDatetime AS cRecordCreatDatetime, "
                          "TMedicalRecord.cOperatorDatetime AS cRecordOperatorDatetime, "
                          "bl1.cShow AS cRecordCreator, bl2.cShow AS cRecordOperator "
                          "FROM TMedicalRecord "
                          "LEFT JOIN TPatientInfo ON TPatientInfo.cID = TMedicalRecord.cPatientID "
                          "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TMedicalRecord.cOperatorID "
                          "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TMedicalRecord.cCreatorID "
                          "WHERE TMedicalRecord.cID = ")
        + QString::number(ID());
}

TMedicalRecords::TMedicalRecords()
{
    SetTableName(uTMedicalRecord::TableName);
}

int TMedicalRecords::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM TMedicalRecord WHERE 1 = 1"));
}

int TMedicalRecords::Open()
{
    // Stepping in the editor follows the list: oldest record first, as they were written.
    return OpenWithFilter(uTMedicalRecord::SelectSql(), QStringLiteral("TMedicalRecord.cID"));
}

int TMedicalRecords::OpenForPatient(int patientID)
{
    SetFilter(TSqlCondition(QStringLiteral("TMedicalRecord.cPatientID = :patient"), {{QStringLiteral("patient"), patientID}}));
    return Open();
}

TMedicalRecordManager::TMedicalRecordManager() : m_list(std::make_unique<TMedicalRecords>())
{
    SetTableName(uTMedicalRecord::TableName);
}

TMedicalRecordManager::~TMedicalRecordManager() = default;

void TMedicalRecordManager::Connect()
{
    TvxBaseObject::Connect();
    m_list->SetConnection(Connection());
    m_list->Connect();
}

std::unique_ptr<TMedicalRecord> TMedicalRecordManager::NewMedicalRecord() const
{
    auto record = NewConnectedObject<TMedicalRecord>(Connection());
    record->Clear();
    return record;
}

QString TMedicalRecordManager::GetNewTitle()
{
    try {
        return NewDatedCode(Connection(), uTMedicalRecord::TableName, QStringLiteral("cTitle"), QString(), QString(),
                            -1, QStringLiteral("cID"), QDate::currentDate());
    } catch (const std::exception &) {
        return QString();
    }
}
