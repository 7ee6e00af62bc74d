#pragma once

#include "uTdbTable.h"

#include <memory>

// The per-item trade data: which provider supplies an item (purchase), which client buys it
// (sales), and where it is stocked with its limits (stock). One implementation serves the three
// families; their tables, joins, audit wording and rules differ as the traits below say.

#define KVS_TDB_BASEPURCHASEITEMS(X)                                 \
    X(cID, Identity, _, ro)                                          \
    X(cGoodsID, Integer, GoodsID, rw, 0, 0)                          \
    X(cProviderID, Integer, ProviderID, rw, 0, 0)                    \
    X(cProviderGoodsID, Text, ProviderGoodsID, rw)                   \
    X(cAgentLevel, Integer, AgentLevel, rw)                          \
    X(cMoneyType, Text, MoneyType, rw)                               \
    X(cPrice, Float, Price, rw)                                      \
    X(cRemark, Text, Remark, rw)                                     \
    X(cAgio, Float, Agio, rw, 0, 1.0)                                \
    X(cAscriptionCount, Integer, AscriptionCount, rw)                \
    X(cDeleteFlag, Boolean, Deleted, rw)                             \
    X(cOperateDate, Date, OperateDate, rw)                           \
    X(cOperatorID, Integer, OperatorID, rw, 0, 0)                    \
    X(cGoodsCode, Text, GoodsCode, rw, TTdbColumn::Joined)           \
    X(cGoodsName, Text, GoodsName, rw, TTdbColumn::Joined)           \
    X(cGoodsUnit, Text, GoodsUnit, rw, TTdbColumn::Joined)           \
    X(cProviderCode, Text, ProviderCode, rw, TTdbColumn::Joined)     \
    X(cProviderName, Text, ProviderName, rw, TTdbColumn::Joined)     \
    X(cOperator, Text, Operator, rw, TTdbColumn::Joined)

#define KVS_TDB_BASEMARKETINGITEMS(X)                                \
    X(cID, Identity, _, ro)                                          \
    X(cGoodsID, Integer, GoodsID, rw)                                \
    X(cClientID, Integer, ClientID, rw)                              \
    X(cClientGoodsCode, Text, ClientGoodsCode, rw)                   \
    X(cMoneyType, Text, MoneyType, rw)                               \
    X(cPrice, Float, Price, rw)                                      \
    X(cAgio, Float, Agio, rw, 0, 1.0)                                \
    X(cRemark, Text, Remark, rw)                                     \
    X(cDeleteFlag, Boolean, Deleted, rw)                             \
    X(cAscriptionCount, Integer, AscriptionCount, rw)                \
    X(cOperateDate, Date, OperateDate, rw)                           \
    X(cOperatorID, Integer, OperatorID, rw)                          \
    X(cGoodsCode, Text, GoodsCode, rw, TTdbColumn::Joined)           \
    X(cGoodsName, Text, GoodsName, rw, TTdbColumn::Joined)           \
    X(cGoodsUnit, Text, GoodsUnit, rw, TTdbColumn::Joined)           \
    X(cClientCode, Text, ClientCode, rw, TTdbColumn::Joined)         \
    X(cClientName, Text, ClientName, rw, TTdbColumn::Joined)         \
    X(cOperator, Text, Operator, rw, TTdbColumn::Joined)

#define KVS_TDB_BASESTOCKITEMS(X)                                              \
    X(cID, Identity, _, ro)                                                    \
    X(cGoodsID, Integer, GoodsID, rw)                                          \
    X(cFirstStorageID, Integer, FirstStorageID, rw)                            \
    X(cFirstPlaceID, Integer, FirstPlaceID, rw)                                \
    X(cUpperLimit, Float, UpperLimit, rw)                                      \
    X(cLowerLimit, Float, LowerLimit, rw)                                      \
    X(cRemark, Text, Remark, rw)                                               \
    X(cDeleteFlag, Boolean, Deleted, rw)                                       \
    X(cAscriptionCount, Integer, AscriptionCount, rw)                          \
    X(cOperateDateTime, DateTime, OperateDateTime, rw, TTdbColumn::ChangedAt)  \
    X(cOperatorID, Integer, OperatorID, rw)                                    \
    X(cCreateDatetime, DateTime, CreateDatetime, rw, TTdbColumn::CreatedAt)    \
    X(cCreatorID, Integer, CreatorID, rw, TTdbColumn::InsertOnly)              \
    X(cGoodsCode, Text, GoodsCode, rw, TTdbColumn::Joined)                     \
    X(cGoodsName, Text, GoodsName, rw, TTdbColumn::Joined)                     \
    X(cGoodsUnit, Text, GoodsUnit, rw, TTdbColumn::Joined)                     \
    X(cFirstStorageCode, Text, FirstStorageCode, rw, TTdbColumn::Joined)       \
    X(cFirstStorageName, Text, FirstStorageName, rw, TTdbColumn::Joined)       \
    X(cFirstPlaceCode, Text, FirstPlaceCode, rw, TTdbColumn::Joined)           \
    X(cFirstPlaceName, Text, FirstPlaceName, rw, TTdbColumn::Joined)           \
    X(cOperatorName, Text, OperatorName, rw, TTdbColumn::Joined)

namespace uTBaseTradeItems {
const TTdbTableDef &PurchaseTable();
const TTdbTableDef &MarketingTable();
const TTdbTableDef &StockTable();
} // namespace uTBaseTradeItems

//! What tells the three families apart.
struct TTradeItemTraits
{
    const TTdbTableDef &(*table)();
    int recordTypeCode;
    int managerTypeCode;
    //! Insert and Update write only a record marked Modified.
    bool needsModified;
    //! Every operation answers false on a database error instead of raising it.
    bool catchesErrors;
    //! The key of a cleared record (the purchase record's is 0).
    int clearedID;
    //! The joins of Load and of the list, after "FROM <table> T".
    const char *joins;
    //! The extra columns those joins give, after "SELECT T.*, ".
    const char *joinedColumns;
    //! The audit line of each action, with %1 for the key.
    const char16_t *inserted;
    const char16_t *updated;
    const char16_t *deleted;
};

//! One record of a trade list: Load, Insert, Update and Delete (soft) by the family's rules.
//! Load of a key without a row answers false and leaves ID -1. The operate date (or time) is
//! stamped on every write.
class TTradeItemRecord : public TTdbRecordOf<TDataObject>
{
public:
    explicit TTradeItemRecord(const TTradeItemTraits &traits);
    void Clear() override;
    bool Load() override;
    bool Insert() override;
    bool Update() override;
    bool Delete() override;
    const TTradeItemTraits &Traits() const { return m_traits; }

private:
    template <typename F>
    bool run(F &&steps);
    const TTradeItemTraits &m_traits;
};

//! The live rows of a trade list with the joined names; the filter narrows them (T is the
//! table's alias).
class TTradeItemList : public TContainerObject
{
public:
    explicit TTradeItemList(const TTradeItemTraits &traits) : m_traits(traits) {}
    int GetRecordCount() override;
    //! 0 opened (also when empty), -1 on failure.
    int Open() override;

private:
    const TTradeItemTraits &m_traits;
};

//! Owns the family's list and hands out new records.
class TTradeItemManager : public TBaseObject
{
public:
    explicit TTradeItemManager(const TTradeItemTraits &traits);
    void Connect() override;
    TTradeItemList *Items() const { return m_list.get(); }

private:
    std::unique_ptr<TTradeItemList> m_list;
};

const TTradeItemTraits &PurchaseItemTraits();
const TTradeItemTraits &MarketingItemTraits();
const TTradeItemTraits &StockItemTraits();

//! Purchase list (采购物料清单): the provider of an item, its goods code, agent level and price.
class TBasePurchaseItem : public TTradeItemRecord
{
public:
    enum class Col { KVS_TDB_BASEPURCHASEITEMS(KVS_TDB_INDEX) };
    TBasePurchaseItem() : TTradeItemRecord(PurchaseItemTraits()) {}
    KVS_TDB_BASEPURCHASEITEMS(KVS_TDB_ACCESSORS)
};
class TBasePurchaseItems : public TTradeItemList
{
public:
    TBasePurchaseItems() : TTradeItemList(PurchaseItemTraits()) {}
};
class TBasePurchaseItemManager : public TTradeItemManager
{
public:
    TBasePurchaseItemManager() : TTradeItemManager(PurchaseItemTraits()) {}
};

//! Sales list (销售物料清单): the client of an item, its goods code and price.
class TBaseMarketingItem : public TTradeItemRecord
{
public:
    enum class Col { KVS_TDB_BASEMARKETINGITEMS(KVS_TDB_INDEX) };
    TBaseMarketingItem() : TTradeItemRecord(MarketingItemTraits()) {}
    KVS_TDB_BASEMARKETINGITEMS(KVS_TDB_ACCESSORS)
};
class TBaseMarketingItems : public TTradeItemList
{
public:
    TBaseMarketingItems() : TTradeItemList(MarketingItemTraits()) { SetTypeCode(2408); }
};
class TBaseMarketingItemManager : public TTradeItemManager
{
public:
    TBaseMarketingItemManager() : TTradeItemManager(MarketingItemTraits()) {}
};

//! Stock list (库存物料清单): an item's first depot and place and its stock limits.
class TBaseStockItem : public TTradeItemRecord
{
public:
    enum class Col { KVS_TDB_BASESTOCKITEMS(KVS_TDB_INDEX) };
    TBaseStockItem() : TTradeItemRecord(StockItemTraits()) {}
    KVS_TDB_BASESTOCKITEMS(KVS_TDB_ACCESSORS)
};
class TBaseStockItems : public TTradeItemList
{
public:
    TBaseStockItems() : TTradeItemList(StockItemTraits()) {}
};
class TBaseStockItemManager : public TTradeItemManager
{
public:
    TBaseStockItemManager() : TTradeItemManager(StockItemTraits()) {}
};
