/*
 * Defines the four child tables and the behaviour their records share: soft delete through
 * cDeleteFlag, an update that raises when no row matches, load by key, and select statements that
 * join in display names. Each kind passes its table definition, type code and owner column to
 * TBaseLinkRecord, which keeps that column's index for OwnerID and ListSql. The relation kind
 * overrides Stamp, ListSql and LoadSql because it keeps a creator and joins the related person,
 * the operator and the creator.
 */
#include "uTBaseLinkRecords.h"

namespace uTBaseLinkRecords {

const TTdbTableDef &WorkTable()
{
    // Each definition is built once on first use and keyed by cID.
    static const TTdbTableDef def(QStringLiteral("BaseLinkWork"), {KVS_TDB_BASELINKWORK(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &EducationTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseLinkEducation"), {KVS_TDB_BASELINKEDUCATION(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &FamilyTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseLinkFamily"), {KVS_TDB_BASELINKFAMILY(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &RelationTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseLinkRelation"), {KVS_TDB_BASELINKRELATION(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

} // namespace uTBaseLinkRecords

namespace {

//! A write that reached no row: the record was never stored or is gone.
[[noreturn]] void raiseMissing()
{
    throw EDataError(EDataError::Category::Other, QStringLiteral("该记录不存在，可能已被删除。"));
}

//! The select of the records with the last operator's name, for the person's list or one key.
QString withOperator(const QString &table, const QString &linkMan, const QString &ownerColumn, bool oneKey)
{
    // The LEFT JOIN keeps records whose operator has no row. With oneKey false and owner
    // "cLinkmanID" the condition reads "R.cLinkmanID = :owner AND R.cDeleteFlag = 0 ORDER BY
    // R.cID", so entry order follows the key; with oneKey true, deleted records load too.
    return QStringLiteral("SELECT R.*, LM.cShow AS cOperator FROM %1 R LEFT JOIN %2 LM ON R.cOperatorID = LM.cID WHERE %3")
        .arg(table, linkMan,
             oneKey ? QStringLiteral("R.cID = :id")
                    : QStringLiteral("R.%1 = :owner AND R.cDeleteFlag = 0 ORDER BY R.cID").arg(ownerColumn));
}

} // namespace

// ---------------------------------------------------------------- TBaseLinkRecord

TBaseLinkRecord::TBaseLinkRecord(const TTdbTableDef &def, int typeCode, const QString &ownerColumn)
    : TTdbRecord(def), m_owner(def.IndexOf(ownerColumn))
{
    SetTypeCode(typeCode);
    Clear();
}

void TBaseLinkRecord::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(Def().Table()));
}

void TBaseLinkRecord::Update()
{
    // An unmodified record is skipped without touching the database, so no raise happens even if
    // its row is gone.
    if (Modified() && WriteRow() == 0)
        raiseMissing();
}

void TBaseLinkRecord::Delete()
{
    // Only the flag column is written; zero rows affected means no row has this key.
    if (WriteColumns({{Def().IndexOf(QStringLiteral("cDeleteFlag")), true}}) == 0)
        raiseMissing();
}

void TBaseLinkRecord::Load()
{
    // A key without a row sets ID -1; the other fields are whatever LoadFirst left.
    if (!LoadFirst(LoadSql(), {{QStringLiteral("id"), ID()}}))
        SetID(-1);
}

void TBaseLinkRecord::Stamp(int operatorKey, const QString &operatorName)
{
    // The joined name is set as well, so the list shows who saved without a reload.
    SetValue(Def().IndexOf(QStringLiteral("cOperatorID")), operatorKey);
    SetValue(Def().IndexOf(QStringLiteral("cOperator")), operatorName);
    SetValue(Def().IndexOf(QStringLiteral("cOperateDate")), QDate::currentDate());
}

QString TBaseLinkRecord::ListSql() const
{
    // The owner column's name comes from the index taken in the constructor, e.g. cLinkmanID for
    // work, education and family.
    return withOperator(TableName(), QualifyTableName(QStringLiteral("BaseLinkMan")), Def().ColumnName(m_owner), false);
}

QString TBaseLinkRecord::LoadSql() const
{
    return withOperator(TableName(), QualifyTableName(QStringLiteral("BaseLinkMan")), QString(), true);
}

// ---------------------------------------------------------------- the four kinds

TBaseLinkWork::TBaseLinkWork() : TBaseLinkRecord(uTBaseLinkRecords::WorkTable(), 1412, QStringLiteral("cLinkmanID"))
{
}

TBaseLinkEducation::TBaseLinkEducation()
    : TBaseLinkRecord(uTBaseLinkRecords::EducationTable(), 1411, QStringLiteral("cLinkmanID"))
{
}

TBaseLinkFamily::TBaseLinkFamily() : TBaseLinkRecord(uTBaseLinkRecords::FamilyTable(), 1413, QStringLiteral("cLinkmanID"))
{
}

TBaseLinkRelation::TBaseLinkRelation()
    : TBaseLinkRecord(uTBaseLinkRecords::RelationTable(), 1414, QStringLiteral("cLinkID"))
{
}

void TBaseLinkRelation::Stamp(int operatorKey, const QString &operatorName)
{
    SetOperatorID(operatorKey);
    SetOperatorName(operatorName);
    // The creator is set only on a record not yet stored; for a stored one it stays as loaded. No
    // date is set here, since the relation table's times are stamped by the writes.
    if (!Stored()) {
        SetCreatorID(operatorKey);
        SetCreatorName(operatorName);
    }
}

namespace {
// The related person comes in with its code, so that an editor shows the code of a loaded
// relation (leaving that edit unchanged must not look up, and lose, the person). An entry
// whose related person has no row is not listed.
QString relationSelect(const QString &table, const QString &linkMan, const QString &where)
{
    return QStringLiteral("SELECT R.*, LM.cCode AS cLinkmanCode, LM.cShow AS cLinkmanName, OP.cShow AS cOperatorName, "
                          "CR.cShow AS cCreatorName FROM %1 R JOIN %2 LM ON R.cLinkmanid = LM.cID "
                          "LEFT JOIN %2 OP ON R.cOperatorID = OP.cID LEFT JOIN %2 CR ON R.cCreatorID = CR.cID WHERE %3")
        .arg(table, linkMan, where);
}
} // namespace

QString TBaseLinkRelation::ListSql() const
{
    // The owner is cLinkID; cLinkmanid, used in the join, is the related person.
    return relationSelect(TableName(), QualifyTableName(QStringLiteral("BaseLinkMan")),
                          QStringLiteral("R.cLinkID = :owner AND R.cDeleteFlag = 0 ORDER BY R.cID"));
}

QString TBaseLinkRelation::LoadSql() const
{
    return relationSelect(TableName(), QualifyTableName(QStringLiteral("BaseLinkMan")), QStringLiteral("R.cID = :id"));
}
