/*
 * Maps visit records of table TMedicalRecord onto TTdbRecord rows. TMedicalRecord reads, writes
 * and logs one record, and TMedicalRecords opens the filtered list through the shared SelectSql.
 * TMedicalRecordManager owns that list, hands out new records on its own connection and builds
 * titles. The manager's Connect must run before the list is used, because the list gets its
 * connection only there.
 */
#include "uTMedicalRecord.h"

#include "uTSqlUtils.h"

QString uTMedicalRecord::SelectSql()
{
    // The query ends in "WHERE 1 = 1" so callers can always append " AND ..." conditions. The LEFT
    // JOINs keep records whose patient or person keys match no row; the joined names are then
    // NULL.
    return QStringLiteral("SELECT TMedicalRecord.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator, "
                          "TPatientInfo.cName AS cPatientName "
                          "FROM TMedicalRecord "
                          "LEFT JOIN TPatientInfo ON TPatientInfo.cID = TMedicalRecord.cPatientID "
                          "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TMedicalRecord.cOperatorID "
                          "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TMedicalRecord.cCreatorID "
                          "WHERE 1 = 1");
}

const TTdbTableDef &uTMedicalRecord::Table()
{
    // The column list comes from the KVS_TDB_MEDICALRECORD macro, which also builds the Col enum,
    // so column order and enum stay in step; cID is the key.
    static const TTdbTableDef def(TableName, {KVS_TDB_MEDICALRECORD(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

TMedicalRecord::TMedicalRecord() : TTdbRecord(uTMedicalRecord::Table())
{
    SetTableName(uTMedicalRecord::TableName);
}

void TMedicalRecord::Insert()
{
    InsertRow();
    WriteLog(QStringLiteral("就诊记录信息新增 ID(%1)").arg(ID()));
}

void TMedicalRecord::Update()
{
    // An unmodified record issues no write and no log entry.
    if (!Modified())
        return;
    WriteRow();
    WriteLog(QStringLiteral("就诊记录信息修改 ID(%1)").arg(ID()));
}

void TMedicalRecord::Delete()
{
    DeleteRow();
    WriteLog(QStringLiteral("就诊记录信息删除 ID(%1)").arg(ID()));
}

void TMedicalRecord::Load()
{
    // The key goes in as a bound parameter, and the data set is closed after reading so the query
    // does not stay open on the object.
    OpenSql(uTMedicalRecord::SelectSql() + QStringLiteral(" AND TMedicalRecord.cID = :id"),
            {{QStringLiteral("id"), ID()}});
    LoadFromDataSet(DataSet());
    DataSet()->Close();
}

void TMedicalRecord::LoadFromDataSet(TClientDataSet *dataSet)
{
    if (dataSet->Eof())
        Clear();
    else
        ReadRow(dataSet);
}

QString TMedicalRecord::GetPrintSQL() const
{
    // The record's columns come first, under the names the report reads: the report takes the
    // first column of a name, so the patient's own key, times and person keys that follow in
    // TPatientInfo.* do not stand in for the visit's.
    return QStringLiteral("SELECT TMedicalRecord.cID, TMedicalRecord.cTitle, TMedicalRecord.cContent, "
                          "TMedicalRecord.cCreatDatetime, TMedicalRecord.cOperatorDatetime, TMedicalRecord.cCreatorID, "
                          "TMedicalRecord.cOperatorID, bl1.cShow AS cCreator, bl2.cShow AS cOperator, TPatientInfo.* "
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
    // The count query also starts from "WHERE 1 = 1" so the list's filter conditions can follow
    // it, and it counts the bare table without the joins.
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM TMedicalRecord WHERE 1 = 1"));
}

int TMedicalRecords::Open()
{
    // Stepping in the editor follows the list: oldest record first, as they were written.
    return OpenWithFilter(uTMedicalRecord::SelectSql(), QStringLiteral("TMedicalRecord.cID"));
}

int TMedicalRecords::OpenForPatient(int patientID)
{
    // The filter is set before Open so that the patient condition reaches OpenWithFilter.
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
    // The list is connected after the manager so that it shares the manager's connection.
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
        // Any std::exception from reading the serial is swallowed and yields an empty title, so
        // callers must treat an empty string as no title.
        return NewDatedCode(Connection(), uTMedicalRecord::TableName, QStringLiteral("cTitle"), QString(), QString(),
                            -1, QStringLiteral("cID"), QDate::currentDate());
    } catch (const std::exception &) {
        return QString();
    }
}
