/*
 * Stores evaluation items and their judgement ranges through the table-record base, and grades
 * values against those ranges. An item owns its ranges: Connect passes its connection down to
 * them, and LoadDetails replaces them from the database in a fixed order. Insert and Update write
 * the item row and its changed ranges in one transaction and restore the in-memory state if
 * anything fails. Evaluate and GetReferenceText walk the ranges in that loaded order.
 * TExamineItemGrader loads an item by keyword for each grading.
 */
#include "uTExamineItem.h"


const TTdbTableDef &ExamineItem::ItemTable()
{
    // Built once on first use from the column macro and keyed on cID; the detail table below
    // follows the same pattern.
    static const TTdbTableDef def(QStringLiteral("TExamineItem"), {KVS_TDB_EXAMINEITEM(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &ExamineItem::DetailTable()
{
    static const TTdbTableDef def(QStringLiteral("TExamineItem_Details"), {KVS_TDB_EXAMINEITEM_DETAILS(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

QString ExamineItem::DecimalText(double value)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, and 24.0
    // prints as 24.
    return QString::number(value, 'g', 15);
}

// ---------------------------------------------------------------- TExamineItem_Detail

TExamineItem_Detail::TExamineItem_Detail() : TTdbRecord(ExamineItem::DetailTable()) {}

void TExamineItem_Detail::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(Def().Table()));
}

void TExamineItem_Detail::Insert()
{
    InsertRow();
    // Logged after the write, so the message carries the key the insert returned.
    WriteLog(QStringLiteral("评价项目-评判标准明细信息新增 ID(%1)").arg(ID()));
}

void TExamineItem_Detail::Update()
{
    if (!Modified())
        return;
    WriteRow();
    WriteLog(QStringLiteral("评价项目-评判标准明细信息修改 ID(%1)").arg(ID()));
}

void TExamineItem_Detail::Delete()
{
    if (!Stored())
        return;
    DeleteRow();
    WriteLog(QStringLiteral("评价项目-评判标准明细信息删除 ID(%1)").arg(ID()));
}

// ---------------------------------------------------------------- TExamineItem

TExamineItem::TExamineItem() : TTdbRecord(ExamineItem::ItemTable()) {}

void TExamineItem::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(Def().Table()));
    // Each range is given the item's current connection and connected, so a reconnect also reaches
    // ranges already loaded.
    for (const auto &d : m_details) {
        d->SetConnection(Connection());
        d->Connect();
    }
}

void TExamineItem::Clear()
{
    TTdbRecord::Clear();
    m_details.clear();
}

int TExamineItem::AddDetail()
{
    m_details.push_back(NewConnectedObject<TExamineItem_Detail>(Connection()));
    return int(m_details.size()) - 1;
}

TExamineItem_Detail *TExamineItem::GetDetail(int index) const
{
    if (index < 0 || index >= int(m_details.size()))
        return nullptr;
    return m_details[size_t(index)].get();
}

void TExamineItem::Load()
{
    LoadRow();
    if (Stored())
        LoadDetails();
}

void TExamineItem::LoadByKeyword()
{
    if (cKeyword().trimmed().isEmpty())
        throw EDataError(EDataError::Category::Other, QStringLiteral("没有指定关键字。"));
    // Keywords need not be unique: the system item wins, then the oldest, the same on both engines.
    if (LoadFirst(Def().SelectSqlHead() + Connection()->Dialect().CiEquals(QStringLiteral("cKeyword"), QStringLiteral(":keyword"))
                      + QStringLiteral(" ORDER BY CASE WHEN cIsSystem = 1 THEN 0 ELSE 1 END, cID"),
                  {{QStringLiteral(":keyword"), cKeyword()}}))
        LoadDetails();
}

void TExamineItem::LoadFromDataSet(TClientDataSet *ds)
{
    ReadCurrentRow(ds);
    // Past the last row there is no item to load ranges for, so the ranges stay as they are.
    if (!ds->Eof())
        LoadDetails();
}

void TExamineItem::LoadDetails()
{
    // The old ranges are dropped before the query runs, so a failing query leaves the item with
    // none.
    m_details.clear();
    // The grading takes the first range that holds a value, so the order must not depend on the
    // engine: conditions in pinyin order (the same collation on both), then numbers, then keys.
    OpenSql(ExamineItem::DetailTable().SelectSqlHead() + QStringLiteral("cItemID = :item ORDER BY %1, cMinValue, cID")
                                                                 .arg(Connection()->Dialect().PinyinOrder(QStringLiteral("cReferTo"))),
            {{QStringLiteral("item"), ID()}});
    TClientDataSet *ds = DataSet();
    // Each row becomes a new range appended in query order, which is the order Evaluate and
    // GetReferenceText walk.
    for (ds->First(); !ds->Eof(); ds->Next())
        GetDetail(AddDetail())->ReadRow(ds);
    ds->Close();
}

void TExamineItem::SaveDetails()
{
    for (const auto &d : m_details) {
        // A new key marks every range of a new item modified, so all of them are written.
        d->SetItemID(ID());
        // Deletion wins over modification. A modified range with no stored key (ID 0 or below) is
        // inserted, any other modified range is updated, and an untouched one is skipped.
        if (d->DeleteFlag())
            d->Delete();
        else if (d->Modified() && d->ID() <= 0)
            d->Insert();
        else if (d->Modified())
            d->Update();
    }
}

void TExamineItem::DeleteDetails()
{
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cItemID = :item").arg(QualifyTableName(ExamineItem::DetailTable().Table())),
            {{QStringLiteral("item"), ID()}});
    WriteLog(QStringLiteral("评价项目删除明细。评价项目 ID(%1), 名称(%2)").arg(ID()).arg(cItemName()));
}

void TExamineItem::Insert()
{
    const TState before = SaveState();
    const TChildStates details = SaveChildStates(m_details);
    // The item and its ranges are snapshotted before the transaction so that any failure inside it
    // can put them back.
    try {
        TTransactionGuard guard(Connection());
        InsertRow();
        SaveDetails();
        guard.Commit();
        // Ranges marked deleted leave the list only after the commit, so a rollback still finds
        // them in place.
        DropDeletedChildren(m_details);
    } catch (...) {
        // Nothing was kept: the item is new again and its ranges are as they were.
        RestoreState(before);
        RestoreChildStates(m_details, details);
        throw;
    }
    // Logging sits outside the try: once the work is committed, a logging failure does not restore
    // the earlier state.
    WriteLog(QStringLiteral("评价项目信息新增 ID(%1), ItemName(%2)").arg(ID()).arg(cItemName()));
}

void TExamineItem::Update()
{
    const TState before = SaveState();
    const TChildStates details = SaveChildStates(m_details);
    try {
        TTransactionGuard guard(Connection());
        UpdateRow();
        SaveDetails();
        guard.Commit();
        DropDeletedChildren(m_details);
    } catch (...) {
        RestoreState(before);
        RestoreChildStates(m_details, details);
        throw;
    }
    WriteLog(QStringLiteral("评价项目信息修改 ID(%1), ItemName(%2)").arg(ID()).arg(cItemName()));
}

void TExamineItem::Delete()
{
    // The stored flag decides, not the object's: an editor may hold a stale or altered copy.
    Load();
    if (!Stored())
        return;
    if (cIsSystem() == 1)
        throw EDataError(EDataError::Category::Other,
                         QStringLiteral("当前评价项目是标准项目，不能删除！\r\n只有自定义评价项目才能被删除。"));
    TTransactionGuard guard(Connection());
    DeleteDetails();
    DeleteRow();
    guard.Commit();
    WriteLog(QStringLiteral("评价项目信息删除 ID(%1), 评价项目名称(%2)").arg(ID()).arg(cItemName()));
}

QString TExamineItem::Evaluate(const QString &condition, double value) const
{
    for (const auto &d : m_details) {
        // An empty condition lets every range take part; otherwise the match is exact, so "男" does
        // not match " 男".
        if (!condition.isEmpty() && condition != d->cReferTo())
            continue;
        // Example: with ranges [0, 18.5) then [18.5, 24), a value of 18.5 falls in the second,
        // because each upper bound is open.
        if (d->Holds(value))
            return d->cResult();
    }
    return QString();
}

QString TExamineItem::GetReferenceText(const QString &condition) const
{
    for (const auto &d : m_details) {
        // Only ranges marked cIsLevel are reference ranges; the others are skipped even when their
        // condition matches.
        if (!d->cIsLevel())
            continue;
        if (!condition.isEmpty() && condition != d->cReferTo())
            continue;
        // Example: result R with bounds 18.5 and 24 gives "R[18.5, 24)".
        return d->cResult() + QLatin1Char('[') + ExamineItem::DecimalText(d->cMin()) + QStringLiteral(", ")
            + ExamineItem::DecimalText(d->cMax()) + QLatin1Char(')');
    }
    return QString();
}

// ---------------------------------------------------------------- TExamineItems

void TExamineItems::Connect()
{
    TvxContainerObject::Connect();
    SetTableName(QualifyTableName(ExamineItem::ItemTable().Table()));
}

int TExamineItems::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM %1 WHERE 1=1").arg(TableName()));
}

int TExamineItems::Open()
{
    // The CASE has no ELSE, so a cIsPercent other than 0 or 1 shows as NULL.
    return OpenWithFilter(QStringLiteral("SELECT %1.*, CASE cIsPercent WHEN 0 THEN '' WHEN 1 THEN '√' END AS cIsPercentShow "
                                         "FROM %1 WHERE 1=1")
                              .arg(TableName()),
                          QStringLiteral("cID"));
}

// ---------------------------------------------------------------- TExamineItemManager

TExamineItemManager::TExamineItemManager() : m_items(std::make_unique<TExamineItems>()) {}

void TExamineItemManager::Connect()
{
    TvxBaseObject::Connect();
    m_items->SetConnection(Connection());
    m_items->Connect();
}

std::unique_ptr<TExamineItem> TExamineItemManager::NewExamineItem() const
{
    auto item = NewConnectedObject<TExamineItem>(Connection());
    // Cleared so the item starts with ID -1, no ranges and cIsSystem 0.
    item->Clear();
    return item;
}

// ---------------------------------------------------------------- TExamineItemGrader

TExamineGrade TExamineItemGrader::Grade(const QString &keyword, const QString &condition, double value)
{
    const auto item = NewConnectedObject<TExamineItem>(m_connection);
    item->SetKeyword(keyword);
    // An empty keyword raises here rather than grading as empty; an unknown keyword loads no
    // ranges into the fresh item, so both texts come back empty.
    item->LoadByKeyword();
    return TExamineGrade{item->Evaluate(condition, value), item->GetReferenceText(condition)};
}
