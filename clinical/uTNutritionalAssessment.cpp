/*
 * Stores nutritional-assessment sheets, each a TTdbRecord row of TNutritionalAssessment owning its
 * item rows, together with the list and the manager around them. LoadItems reads the items after
 * the sheet, and SaveItems writes them after the sheet's own row. Insert and Update wrap both in
 * one transaction that first checks the sheet code is free, and they restore the snapshot of sheet
 * and items when any step fails. Delete removes the items and the sheet together. GetPrintSQL
 * joins the sheet with its reported items for the report layer.
 */
#include "uTNutritionalAssessment.h"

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
        // A bare throw rethrows the exception being handled, so this helper may only be called
        // from inside a catch block. Exceptions other than EDataError pass through it unchanged.
        throw;
    } catch (const EDataError &e) {
        // A duplicate that already carries the text is rethrown as it is; otherwise the new error
        // keeps the driver's text, code and statement.
        if (e.category() == EDataError::Category::Duplicate && e.Message() != text)
            throw EDataError(EDataError::Category::Duplicate, text, e.driverText(), e.driverCode(), e.statement());
        throw;
    }
}

//! The item columns as the sheet report prints them. The unit of a count per litre is stored as
//! "×109/L" (the superscript lost in a plain text column); printed so it would read as 109 per
//! litre, so the report shows "×10⁹/L".
QString printedItemColumns()
{
    QStringList columns;
    // Columns follow the item table's order, and the CASE keeps the alias cUnit so the report
    // still finds the column under its name.
    for (const TTdbColumn &c : uTdb_NutritionalAssessment_Item::Table().Columns())
        columns << (c.name == QLatin1String("cUnit")
                        ? QStringLiteral("CASE WHEN cUnit = '×109/L' THEN '×10⁹/L' ELSE cUnit END AS cUnit")
                        : c.name);
    return columns.join(QStringLiteral(", "));
}

QString timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// ---------------------------------------------------------------- TNutritionalAssessment

const TTdbTableDef &uTNutritionalAssessment::Table()
{
    static const TTdbTableDef def(kSheetTable, {KVS_TDB_NUTRITIONALASSESSMENT(KVS_TDB_COLUMN)}, {QStringLiteral("cNA_ID")});
    return def;
}

TNutritionalAssessment::TNutritionalAssessment() : TTdbRecord(uTNutritionalAssessment::Table()) {}

void TNutritionalAssessment::Connect()
{
    TTdbRecord::Connect();
    // The table name is qualified only after the base Connect, and every item already held gets
    // the sheet's connection.
    SetTableName(QualifyTableName(kSheetTable));
    for (const auto &item : m_items) {
        item->SetConnection(Connection());
        item->Connect();
    }
}

void TNutritionalAssessment::Clear()
{
    TTdbRecord::Clear();
    // Clearing the sheet also drops its items, so a cleared sheet has none.
    m_items.clear();
}

int TNutritionalAssessment::AddItem()
{
    m_items.push_back(NewConnectedObject<TNutritionalAssessment_Item>(Connection()));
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
        // The first item with the keyword wins; no match gives nullptr.
        if (item->ckeyword() == keyword)
            return item.get();
    }
    return nullptr;
}

void TNutritionalAssessment::LoadItems()
{
    // Items are cleared first so that loading twice does not duplicate them; they arrive in key
    // order.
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
        // Every item takes the sheet's key, which after InsertRow is the new one; this is why
        // SaveItems runs after the sheet row is written.
        item->SetNutritionalAssessment_ID(ID());
        if (item->DeleteFlag()) {
            // A flagged item that was never stored needs no statement.
            if (item->Stored())
                item->Delete();
        } else if (item->Modified() && item->ID() <= 0) {
            // Unmodified items are left alone. A modified item without a key (0 or less) is
            // inserted, and one with a key is updated.
            item->Insert();
        } else if (item->Modified()) {
            item->Update();
        }
    }
}

void TNutritionalAssessment::Load()
{
    // When no row matches, only the code is blanked and the items are not read; the other fields
    // keep their values.
    if (LoadFirst(sheetSelect() + QStringLiteral(" WHERE TNutritionalAssessment.cNA_ID = :id"), {{QStringLiteral("id"), ID()}}))
        LoadItems();
    else
        StoreValue(int(Col::cNACode), QString());
}

void TNutritionalAssessment::LoadFromDataSet(TClientDataSet *ds)
{
    if (ds->Eof()) {
        StoreValue(int(Col::cNACode), QString());
        return;
    }
    ReadRow(ds);
    LoadItems();
}

void TNutritionalAssessment::requireFreeCode(const QString &message)
{
    // The row's own key is excluded, so an update that keeps its code passes the check.
    OpenSql(QStringLiteral("SELECT cNACode FROM %1 WHERE cNACode = :code AND cNA_ID <> :id").arg(TableName()),
            {{QStringLiteral("code"), cNACode()}, {QStringLiteral("id"), ID()}});
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, message);
}

QString TNutritionalAssessment::auditFields() const
{
    // The three-argument arg fills %2, %3 and %4 with code, name and gender in one pass.
    return QStringLiteral("ID(%1), NACode(%2), Name(%3), Gender(%4), OperatorID(%5), OperatorDatetime(%6)")
        .arg(ID())
        .arg(cNACode(), cName(), cGender())
        .arg(cOperatorID())
        .arg(timeText(cOperatorDatetime()));
}

void TNutritionalAssessment::Insert()
{
    const QString duplicate = QStringLiteral("营养评价单已经存在！");
    // The sheet and its items are snapshotted before any write, so a failure at any step, the code
    // check included, puts them back as they were before the call.
    const TState before = SaveState();
    const TChildStates items = SaveChildStates(m_items);
    try {
        TTransactionGuard guard(Connection());
        requireFreeCode(duplicate);
        InsertRow();
        SaveItems();
        guard.Commit();
    } catch (...) {
        RestoreState(before);
        RestoreChildStates(m_items, items);
        rethrowWithDuplicateText(duplicate);
    }
    // The log is written only after the commit, so a failed insert leaves no entry.
    WriteLog(QStringLiteral("营养评价信息新增 ") + auditFields());
}

void TNutritionalAssessment::Update()
{
    const QString duplicate = QStringLiteral("营养评价信息已经存在！");
    const TState before = SaveState();
    const TChildStates items = SaveChildStates(m_items);
    try {
        TTransactionGuard guard(Connection());
        requireFreeCode(duplicate);
        // The code is written too: a code changed on a stored sheet is kept, not just checked.
        UpdateRow();
        SaveItems();
        guard.Commit();
    } catch (...) {
        RestoreState(before);
        RestoreChildStates(m_items, items);
        rethrowWithDuplicateText(duplicate);
    }
    WriteLog(QStringLiteral("营养评价信息修改 ") + auditFields());
}

void TNutritionalAssessment::Delete()
{
    // The items go with their sheet: left behind they would be orphans no screen shows.
    TTransactionGuard guard(Connection());
    // Items are deleted by their sheet key before the sheet row, inside the same transaction.
    // Unlike Insert and Update, no snapshot is restored here.
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cNutritionalAssessment_ID = :id").arg(uTdb_NutritionalAssessment_Item::TableName),
            {{QStringLiteral("id"), ID()}});
    DeleteRow();
    guard.Commit();
    WriteLog(QStringLiteral("营养评价信息删除 ID(%1), Name(%2)").arg(ID()).arg(cName()));
}

QString TNutritionalAssessment::GetPrintSQL() const
{
    // The key is the sheet's own integer, so it can stand in the text the report layer runs.
    const QString id = QString::number(ID());
    // A and B are joined by the WHERE, so a sheet with no item marked cShowInReport gives no rows
    // at all. Each row repeats the sheet's columns beside one item, ordered by cShowOrder and then
    // cNAI_ID.
    return QStringLiteral("SELECT A.*, B.* FROM (") + sheetSelect() + QStringLiteral(" WHERE TNutritionalAssessment.cNA_ID = ")
        + id + QStringLiteral(") A, (SELECT ") + printedItemColumns()
        + QStringLiteral(" FROM TNutritionalAssessment_Items WHERE cNutritionalAssessment_ID = ")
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
    // The count runs on the qualified table name without the person joins.
    return CountWithFilter(QStringLiteral("SELECT Count(cNA_ID) AS cRecordCount FROM %1 WHERE 1=1").arg(TableName()));
}

int TNutritionalAssessments::Open()
{
    // The list is sorted by cNA_ID, and " WHERE 1=1" lets filter conditions follow.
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
    // The list shares the manager's connection once the manager has connected.
    m_assessments->SetConnection(Connection());
    m_assessments->Connect();
}

std::unique_ptr<TNutritionalAssessment> TNutritionalAssessmentManager::NewNutritionalAssessment() const
{
    auto sheet = NewConnectedObject<TNutritionalAssessment>(Connection());
    sheet->Clear();
    return sheet;
}

QString TNutritionalAssessmentManager::GetNewNACode() const
{
    // Errors from NewDatedCode reach the caller; no empty code is returned on failure.
    return NewDatedCode(Connection(), kSheetTable, QStringLiteral("cNACode"), QString(), QString(), -1,
                        QStringLiteral("cNA_ID"), QDate::currentDate());
}
