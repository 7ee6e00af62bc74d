#pragma once

#include "uTTreeRows.h"
#include "uTdbTable.h"

#include <QDate>
#include <memory>
#include <vector>

// Columns in the table's order, then the names the loads join in.
#define KVS_TDB_BASEITEMS(X)                                        \
    X(cID, Identity, _, ro)                                         \
    X(cItemCode, Text, ItemCode, rw)                                \
    X(cShortName, Text, ShortName, rw)                              \
    X(cMnemonicCode, Text, MnemonicCode, rw, TTdbColumn::Untrimmed) \
    X(cBarCode, Text, BarCode, rw)                                  \
    X(cGoodsName, Text, GoodsName, rw)                              \
    X(cModel, Text, Model, rw)                                      \
    X(cSpec, Text, Spec, rw)                                        \
    X(cProducingArea, Text, ProducingArea, rw)                      \
    X(cColor, Text, Color, rw)                                      \
    X(cUnit, Text, Unit, rw)                                        \
    X(cItemDesc, Text, ItemDesc, rw)                                \
    X(cPackWeight, Float, PackWeight, rw)                           \
    X(cPackCubage, Float, PackCubage, rw)                           \
    X(cPackType, Text, PackType, rw)                                \
    X(cPackQty, Integer, PackQty, rw)                               \
    X(cInforSource, Text, InforSource, rw)                          \
    X(cForwardDay, Integer, ForwardDay, rw)                         \
    X(cSellFlag, Boolean, SellFlag, rw)                             \
    X(cRemark, Text, Remark, rw)                                    \
    X(cAscriptionCount, Integer, AscriptionCount, rw)               \
    X(cDeleteFlag, Boolean, Deleted, rw)                            \
    X(cOperateDate, Date, OperateDate, rw)                          \
    X(cOperatorID, Integer, OperatorID, rw)                         \
    X(cOther1, Text, Other1, rw)                                    \
    X(cOther2, Text, Other2, rw)                                    \
    X(cOther3, Text, Other3, rw)                                    \
    X(cGoodSortID, Integer, GoodSortID, rw)                         \
    X(cMapMark, Text, MapMark, rw, TTdbColumn::Untrimmed)           \
    X(cScatterMapMark, Text, ScatterMapMark, rw, TTdbColumn::Untrimmed) \
    X(cAssemblyAndDisassembly, Boolean, AssemblyAndDisassembly, rw) \
    X(cOperator, Text, Operator, rw, TTdbColumn::Joined)            \
    X(cPrice, Float, Price, ro, TTdbColumn::Joined)

#define KVS_TDB_BASEPRODUCTLIFE(X)                                  \
    X(cID, Identity, _, ro)                                         \
    X(cGoodsID, Integer, GoodsID, rw)                               \
    X(cUserfulYear, Text, UserfulYear, rw, TTdbColumn::Untrimmed)   \
    X(cUserfulMonth, Text, UserfulMonth, rw, TTdbColumn::Untrimmed) \
    X(cStartDay, Date, StartDay, rw)                                \
    X(cEndDay, Date, EndDay, rw)                                    \
    X(cCompanyID, Integer, CompanyID, rw)                           \
    X(cKeepByelaw, Text, KeepByelaw, rw)                            \
    X(cInfoSource, Text, InfoSource, rw)                            \
    X(cMemo, Text, Memo, rw)                                        \
    X(cDeleteFlag, Boolean, Deleted, rw)                            \
    X(cOperatorID, Integer, OperatorID, rw)                         \
    X(cOperateDate, Date, OperateDate, rw)                          \
    X(cCompanyCode, Text, CompanyCode, rw, TTdbColumn::Joined)      \
    X(cCompanyName, Text, CompanyName, rw, TTdbColumn::Joined)      \
    X(cOperator, Text, Operator, rw, TTdbColumn::Joined)

#define KVS_TDB_BASEPRODUCTPART(X)                              \
    X(cID, Identity, _, ro)                                     \
    X(cGoodsID, Integer, GoodsID, rw)                           \
    X(cPartID, Integer, PartID, rw)                             \
    X(cInfoSource, Text, InfoSource, rw)                        \
    X(cMemo, Text, Memo, rw)                                    \
    X(cDeleteFlag, Boolean, Deleted, rw)                        \
    X(cOperatorID, Integer, OperatorID, rw)                     \
    X(cOperateDate, Date, OperateDate, rw)                      \
    X(cGoodsCode, Text, GoodsCode, rw, TTdbColumn::Joined)      \
    X(cGoodsName, Text, GoodsName, rw, TTdbColumn::Joined)      \
    X(cPartCode, Text, PartCode, rw, TTdbColumn::Joined)        \
    X(cPartName, Text, PartName, rw, TTdbColumn::Joined)        \
    X(cOperator, Text, Operator, rw, TTdbColumn::Joined)

#define KVS_TDB_ASSEMBLYANDDISASSEMBLY(X)                                     \
    X(cAADID, Identity, _, ro)                                                \
    X(cAADGoodsID, Integer, AADGoodsID, rw)                                   \
    X(cAADPartID, Integer, AADPartID, rw)                                     \
    X(cAADQry, Integer, AADQry, rw)                                           \
    X(cAADMemo, Text, AADMemo, rw, TTdbColumn::Untrimmed)                     \
    X(cOperateDatetime, DateTime, OperateDatetime, rw)                        \
    X(cOperatorID, Integer, OperatorID, rw)                                   \
    X(cCreateDatetime, DateTime, CreateDatetime, rw, TTdbColumn::InsertOnly)  \
    X(cCreatorID, Integer, CreatorID, rw, TTdbColumn::InsertOnly)             \
    X(cAADGoodsCode, Text, AADGoodsCode, rw, TTdbColumn::Joined)              \
    X(cAADGoodsName, Text, AADGoodsName, rw, TTdbColumn::Joined)              \
    X(cAADGoodsModel, Text, AADGoodsModel, rw, TTdbColumn::Joined)            \
    X(cAADGoodsSpec, Text, AADGoodsSpec, rw, TTdbColumn::Joined)              \
    X(cAADGoodsUnit, Text, AADGoodsUnit, rw, TTdbColumn::Joined)              \
    X(cAADPartCode, Text, AADPartCode, rw, TTdbColumn::Joined)                \
    X(cAADPartName, Text, AADPartName, rw, TTdbColumn::Joined)                \
    X(cAADPartModel, Text, AADPartModel, rw, TTdbColumn::Joined)              \
    X(cAADPartSpec, Text, AADPartSpec, rw, TTdbColumn::Joined)                \
    X(cAADPartUnit, Text, AADPartUnit, rw, TTdbColumn::Joined)                \
    X(cOperateName, Text, OperateName, rw, TTdbColumn::Joined)                \
    X(cOperateCode, Text, OperateCode, rw, TTdbColumn::Joined)                \
    X(cCreatorName, Text, CreatorName, rw, TTdbColumn::Joined)

namespace uTBaseItem {
const TTdbTableDef &Table();
const TTdbTableDef &LifeTable();
const TTdbTableDef &PartTable();
const TTdbTableDef &AssemblyTable();
} // namespace uTBaseItem

//! The node kinds of the item classification tree (BaseInfoTree.cCombinedTypeID of tree 1).
enum TItemNodeKind { inkCategory = 1, inkItem = 2 };

//! An item's shelf-life and guarantee record (BaseProductLife): at most one live row per item.
//! A cleared record has no dates; it is written only once something was entered.
class TBaseItemLife : public TTdbRecordOf<TDataObject>
{
public:
    enum class Col { KVS_TDB_BASEPRODUCTLIFE(KVS_TDB_INDEX) };
    TBaseItemLife();
    void Connect() override;
    bool Load() override;
    bool Insert() override;
    //! Writes only when Modified.
    bool Update() override;
    //! Soft delete.
    bool Delete() override;
    //! True when something was entered: a text, a date or a guarantee company.
    bool HasContent() const;

    KVS_TDB_BASEPRODUCTLIFE(KVS_TDB_ACCESSORS)
};

//! One accessory or part of an item (BaseProductPart): another item that belongs to it.
class TBaseItemPart : public TTdbRecordOf<TDataObject>
{
public:
    enum class Col { KVS_TDB_BASEPRODUCTPART(KVS_TDB_INDEX) };
    TBaseItemPart();
    void Connect() override;
    //! Loads the line with its items' codes and names; a line whose part item row is gone is
    //! not found.
    bool Load() override;
    bool Insert() override;
    //! Writes only when Modified, with today as the operate date.
    bool Update() override;
    //! Soft delete.
    bool Delete() override;

    KVS_TDB_BASEPRODUCTPART(KVS_TDB_ACCESSORS)
};

//! One line of an item's assembly list (AssemblyAndDisassembly): a component item and how many
//! of it make up the item. Lines are deleted outright; the delete flag marks a line for deletion
//! at the item's next save. The operations raise EDataError.
class TAssemblyAndDisassembly : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_ASSEMBLYANDDISASSEMBLY(KVS_TDB_INDEX) };
    TAssemblyAndDisassembly();
    void Connect() override;
    //! A key without a row leaves ID -1.
    void Load() override;

    KVS_TDB_ASSEMBLYANDDISASSEMBLY(KVS_TDB_ACCESSORS)
};

//! The statement that reads assembly lines with their items' and persons' names; the caller
//! appends its WHERE clause.
QString AssemblyLineSelect();

//! One item (BaseItems) with its shelf-life record, parts and assembly lines. A save writes the
//! item and all its child records in one transaction: any failure undoes all of it and gives
//! every record back its key and change mark. Live item codes are unique; an article (model and
//! specification with the goods or the short name) is not entered twice. A delete marks the item
//! and gives its code a deletion prefix, so the code is free again. Insert, Update and Delete
//! answer true or raise EDataError with the text for the operator.
class TBaseItem : public TTdbRecordOf<TDataObject>
{
public:
    enum class Col { KVS_TDB_BASEITEMS(KVS_TDB_INDEX) };
    TBaseItem();
    ~TBaseItem() override;
    void Connect() override;
    //! Texts empty, numbers 0, no goods sort (-1), today as operate date, the life record
    //! cleared and the parts emptied; the drawing numbers, the assembly flag and lines stay.
    void Clear() override;
    //! Loads by key with the operator's name, the price and the life record; false (ID -1) when
    //! no row has the key. Deleted items load too.
    bool Load() override;
    bool Insert() override;
    //! Writes the item's row when Modified, and the child records that changed.
    bool Update() override;
    bool Delete() override;

    //! "商品已经存在！", "编码重复，请重新输入编码。"
    static QString DuplicateArticleText() { return QStringLiteral("商品已经存在！"); }
    static QString DuplicateCodeText() { return QStringLiteral("编码重复，请重新输入编码。"); }

    //! The item's own change mark or its life record's.
    bool pModified() const { return Modified() || m_life->Modified(); }

    TBaseItemLife *Life() const { return m_life.get(); }
    std::vector<std::unique_ptr<TBaseItemPart>> &Parts() { return m_parts; }
    std::vector<std::unique_ptr<TAssemblyAndDisassembly>> &AssemblyLines() { return m_lines; }

    //! A new part line for this item, appended; its index.
    int AddPart();
    //! Refills Parts with the live part lines; raises.
    void LoadParts();
    //! A new assembly line for this item, appended; its index.
    int AddAssemblyLine();
    //! Refills AssemblyLines; raises.
    void LoadAssemblyLines();
    //! Refills the life record (cleared when the item has none); raises.
    void LoadLife();

    KVS_TDB_BASEITEMS(KVS_TDB_ACCESSORS)

private:
    void checkDuplicates();
    void saveChildren();
    void write(bool insert, const std::function<void()> &steps);
    void dropDeletedChildren();

    std::unique_ptr<TBaseItemLife> m_life;
    std::vector<std::unique_ptr<TBaseItemPart>> m_parts;
    std::vector<std::unique_ptr<TAssemblyAndDisassembly>> m_lines;
};

//! The live items with their goods sort's code and name and the operator's name, in code order;
//! the filter narrows them (BI is the items' alias).
class TBaseItems : public TContainerObject
{
public:
    TBaseItems();
    int GetRecordCount() override;
    //! 0 opened (also when empty), -1 on failure.
    int Open() override;
};

//! Hands out items, proposes and checks codes and finds an item by its code.
class TBaseItemManager : public TBaseObject
{
public:
    TBaseItemManager();
    void Connect() override;
    TBaseItems *Items() const { return m_items.get(); }

    //! A new item on the manager's connection (not cleared); nullptr when it cannot be made.
    std::unique_ptr<TBaseItem> NewItem();
    //! The next free four-digit item code; "-1" when none is left.
    QString GetNewCode();
    //! True when an item other than id holds exactly this code (deleted ones included).
    bool IsCodeUsed(const QString &code, int id);
    //! The item with that code (blanks around it ignored; a live item before a deleted one with
    //! the same code), loaded; nullptr for an empty code or when none has it.
    std::unique_ptr<TBaseItem> FindByCode(const QString &code);
    //! The item with that key, loaded; nullptr when no row has it.
    std::unique_ptr<TBaseItem> FindByID(int id);

private:
    std::unique_ptr<TBaseItems> m_items;
};

//! The rows of the item classification tree (tree 1) with the items' filing counts kept in step:
//! filing an item (a node of kind 2) raises its count, and deleting nodes lowers the count of
//! every item node among them (never below 0), each in one transaction with the node rows. An
//! item that no longer exists cannot be filed.
class TItemTreeRows : public TBaseInfoTreeRows
{
public:
    explicit TItemTreeRows(TClientConnection *connection);
    int InsertRow(int parentID, const QString &name, int infoID, int combinedTypeID) override;
    bool DeleteWithChildren(int id) override;
};

//! The caption of an item's node in the classification window: short name, model and
//! specification, trimmed and joined by single blanks.
QString ItemNodeCaption(const TBaseItem &item);
