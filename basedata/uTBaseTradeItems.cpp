/*
 * Implements three item families, purchase, marketing and stock, with one record, list and manager
 * class each driven by a TTradeItemTraits value. A traits value carries the table definition, the
 * type codes, two behaviour flags, the key a cleared record gets, the join and column SQL, and the
 * audit formats. Join and column texts may hold {COMPANY:...} sections, which resolve keeps only
 * while the BaseCorporation table exists. Records and lists build their SELECT through selectOf
 * and append their own WHERE; deletes only set cDeleteFlag.
 */
#include "uTBaseTradeItems.h"

#include "uTSqlUtils.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

const TTdbTableDef &uTBaseTradeItems::PurchaseTable()
{
    static const TTdbTableDef def(QStringLiteral("BasePurchaseItems"), {KVS_TDB_BASEPURCHASEITEMS(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseTradeItems::MarketingTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseMarketingItems"), {KVS_TDB_BASEMARKETINGITEMS(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseTradeItems::StockTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseStockItems"), {KVS_TDB_BASESTOCKITEMS(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

// The partner companies join in once their table is part of the database.
const TTradeItemTraits &PurchaseItemTraits()
{
    // Text inside {COMPANY: and the closing brace is dropped by resolve when there is no company
    // table.
    static const TTradeItemTraits traits{
        &uTBaseTradeItems::PurchaseTable, 1404, 2405, false, true, 0,
        "LEFT JOIN BaseItems BI ON T.cGoodsID = BI.cID LEFT JOIN BaseLinkMan LM ON T.cOperatorID = LM.cID "
        "{COMPANY:LEFT JOIN BaseCorporation BC ON T.cProviderID = BC.cID }",
        "BI.cItemCode AS cGoodsCode, BI.cGoodsName, BI.cUnit AS cGoodsUnit, LM.cShow AS cOperator"
        "{COMPANY:, BC.cCode AS cProviderCode, BC.cName AS cProviderName}",
        u"采购物料清单新增 ID(%1)", u"采购物料清单修改 ID(%1)", u"采购物料清单删除 ID(%1)"};
    return traits;
}

const TTradeItemTraits &MarketingItemTraits()
{
    static const TTradeItemTraits traits{
        &uTBaseTradeItems::MarketingTable, 1405, 2407, true, false, -1,
        "LEFT JOIN BaseItems BI ON T.cGoodsID = BI.cID LEFT JOIN BaseLinkMan LM ON T.cOperatorID = LM.cID "
        "{COMPANY:LEFT JOIN BaseCorporation BC ON T.cClientID = BC.cID }",
        "BI.cItemCode AS cGoodsCode, BI.cGoodsName, BI.cUnit AS cGoodsUnit, LM.cShow AS cOperator"
        "{COMPANY:, BC.cCode AS cClientCode, BC.cName AS cClientName}",
        u"销售物料清单新增 ID(%1)", u"销售物料清单修改 ID(%1)", u"销售物料清单删除 ID(%1)"};
    return traits;
}

const TTradeItemTraits &StockItemTraits()
{
    static const TTradeItemTraits traits{
        &uTBaseTradeItems::StockTable, 1406, 2409, true, false, -1,
        "LEFT JOIN BaseItems BI ON T.cGoodsID = BI.cID LEFT JOIN BaseLinkMan LM ON T.cOperatorID = LM.cID "
        "LEFT JOIN BaseDepot DBT ON T.cFirstStorageID = DBT.cID LEFT JOIN BaseDepotPart DBP ON T.cFirstPlaceID = DBP.cID ",
        "BI.cItemCode AS cGoodsCode, BI.cGoodsName, BI.cUnit AS cGoodsUnit, LM.cShow AS cOperatorName, "
        "DBT.cCode AS cFirstStorageCode, DBT.cName AS cFirstStorageName, DBP.cCode AS cFirstPlaceCode, "
        "DBP.cName AS cFirstPlaceName",
        u"库存物料清单条目（BaseStockItems）增加，ID为%1", u"库存物料清单条目（BaseStockItems）修改，ID为%1",
        u"库存物料清单条目（BaseStockItems）删去，ID为%1"};
    return traits;
}

namespace {
//! The family's joins and columns, with the company parts kept only while the companies' table
//! exists.
QString resolve(const char *text, TClientConnection *connection)
{
    QString s = QString::fromUtf8(text);
    // The table is looked up only when the text holds a section at all.
    const bool companies = s.contains(QLatin1String("{COMPANY:")) && TableExists(connection, QStringLiteral("BaseCorporation"));
    // Each pass replaces one section and searches again from the start, as the replacement shifts
    // positions. E.g. "a{COMPANY:b}c": at 1, end 11, inner "b", giving "abc" with companies and
    // "ac" without.
    for (qsizetype at = s.indexOf(QLatin1String("{COMPANY:")); at >= 0; at = s.indexOf(QLatin1String("{COMPANY:"))) {
        const qsizetype end = s.indexOf(QLatin1Char('}'), at);
        // 9 is the length of "{COMPANY:".
        const QString inner = s.mid(at + 9, end - at - 9);
        s.replace(at, end - at + 1, companies ? inner : QString());
    }
    return s;
}

QString selectOf(const TTradeItemTraits &traits, TClientConnection *connection)
{
    // The joins text ends in a space, so callers append WHERE directly after it.
    return QStringLiteral("SELECT T.*, %1 FROM %2 T %3")
        .arg(resolve(traits.joinedColumns, connection), traits.table().Table(), resolve(traits.joins, connection));
}
} // namespace

// ---------------------------------------------------------------- TTradeItemRecord

TTradeItemRecord::TTradeItemRecord(const TTradeItemTraits &traits) : TTdbRecordOf<TDataObject>(traits.table()), m_traits(traits)
{
    SetTypeCode(traits.recordTypeCode);
    Clear();
}

void TTradeItemRecord::Clear()
{
    TTdbRecordOf<TDataObject>::Clear();
    // The cleared key comes from the traits; a table with an operate date gets today's date.
    SetID(m_traits.clearedID);
    const int date = Def().IndexOf(QStringLiteral("cOperateDate"));
    if (date >= 0)
        StoreValue(date, QDate::currentDate());
}

template <typename F>
bool TTradeItemRecord::run(F &&steps)
{
    // With error catching off, exceptions reach the caller (for example RunBaseSave) and the
    // result is true only after success.
    if (!m_traits.catchesErrors) {
        steps();
        return true;
    }
    try {
        steps();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << Def().Table() << "row could not be written:" << e.what();
        return false;
    }
}

bool TTradeItemRecord::Load()
{
    try {
        const bool found = LoadFirst(selectOf(m_traits, Connection()) + QStringLiteral("WHERE T.cID = :id"), {{QStringLiteral("id"), ID()}});
        if (!found)
            SetID(-1);
        return found;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << Def().Table() << "row could not be loaded:" << e.what();
        return false;
    }
}

bool TTradeItemRecord::Insert()
{
    // When the traits do not require a change mark, the row is written even when unchanged.
    if (m_traits.needsModified && !Modified())
        return true;
    const int date = Def().IndexOf(QStringLiteral("cOperateDate"));
    return run([&] {
        if (date >= 0)
            StoreValue(date, QDate::currentDate());
        InsertRow();
        SetModified(false);
        WriteLog(QString::fromUtf16(m_traits.inserted).arg(ID()));
    });
}

bool TTradeItemRecord::Update()
{
    if (m_traits.needsModified && !Modified())
        return true;
    const int date = Def().IndexOf(QStringLiteral("cOperateDate"));
    return run([&] {
        if (date >= 0)
            StoreValue(date, QDate::currentDate());
        // Zero rows written means the row is gone; raising lets run log it or pass it on.
        if (WriteRow() == 0)
            throw EDataError(EDataError::Category::Other, QStringLiteral("该记录不存在，可能已被删除。"));
        SetModified(false);
        WriteLog(QString::fromUtf16(m_traits.updated).arg(ID()));
    });
}

bool TTradeItemRecord::Delete()
{
    return run([&] {
        // Soft delete; the in-memory flag is set only after the row write succeeded.
        if (WriteColumns({{Def().IndexOf(QStringLiteral("cDeleteFlag")), true}}) == 0)
            throw EDataError(EDataError::Category::Other, QStringLiteral("该记录不存在，可能已被删除。"));
        StoreValue(Def().IndexOf(QStringLiteral("cDeleteFlag")), true);
        WriteLog(QString::fromUtf16(m_traits.deleted).arg(ID()));
    });
}

// ---------------------------------------------------------------- TTradeItemList

int TTradeItemList::Open()
{
    // Live rows only, ordered by T.cID.
    return OpenWithFilter(selectOf(m_traits, Connection()) + QStringLiteral("WHERE T.cDeleteFlag = 0"), QStringLiteral("T.cID"));
}

int TTradeItemList::GetRecordCount()
{
    // Counts the plain table without joins, under the same delete-flag filter as Open.
    return CountWithFilter(QStringLiteral("SELECT Count(T.cID) AS cRecordCount FROM %1 T WHERE T.cDeleteFlag = 0").arg(m_traits.table().Table()));
}

// ---------------------------------------------------------------- TTradeItemManager

TTradeItemManager::TTradeItemManager(const TTradeItemTraits &traits) : m_list(std::make_unique<TTradeItemList>(traits))
{
    SetTypeCode(traits.managerTypeCode);
}

void TTradeItemManager::Connect()
{
    TBaseObject::Connect();
    // The list uses the manager's connection, set only once the base Connect has run.
    m_list->SetConnection(Connection());
    m_list->Connect();
}
