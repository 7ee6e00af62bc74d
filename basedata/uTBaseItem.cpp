/*
 * Reads and writes item master data (BaseItems) with its child records: at most one shelf-life
 * row, part lines and assembly lines. It also covers the live item list, a manager that creates
 * and finds items, and the classification tree rows that keep the items' filing counts. Each table
 * definition is built once from its column macro and shared by every record of that kind.
 * TBaseItem's Insert, Update and Delete all go through write. write snapshots the item and its
 * children, runs the steps in one unit on the connection, and restores the snapshots if the unit
 * fails. Children share the item's connection and take the item's ID when saved, so they are
 * written only after the item row exists.
 */
#include "uTBaseItem.h"

#include "uTBaseInfoTree.h"
#include "uTBaseSave.h"
#include "uTSqlUtils.h"

#include <QLoggingCategory>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

const TTdbTableDef &uTBaseItem::Table()
{
    // A function-local static is built on the first call and reused afterwards. The column list
    // comes from expanding the table's column macro once per entry, and cID is the key.
    static const TTdbTableDef def(QStringLiteral("BaseItems"), {KVS_TDB_BASEITEMS(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseItem::LifeTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseProductLife"), {KVS_TDB_BASEPRODUCTLIFE(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseItem::PartTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseProductPart"), {KVS_TDB_BASEPRODUCTPART(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseItem::AssemblyTable()
{
    static const TTdbTableDef def(QStringLiteral("AssemblyAndDisassembly"), {KVS_TDB_ASSEMBLYANDDISASSEMBLY(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cAADID")});
    return def;
}

namespace {
// The older records answer false on errors; the item's save turns that into a failure of the
// whole save instead of going on.
void require(bool ok, const QString &what)
{
    // Turns a false answer into an EDataError. Inside write's unit, that error rolls back
    // everything saved so far in the same save.
    if (!ok)
        throw EDataError(EDataError::Category::Other, QStringLiteral("保存%1时出错。").arg(what));
}

QString partSelect()
{
    // Inner joins: a line whose item or part item row is gone is not read.
    return QStringLiteral(
        "SELECT PP.*, BI.cShortName AS cGoodsName, BI.cItemCode AS cGoodsCode, PI.cShortName AS cPartName, "
        "PI.cItemCode AS cPartCode, LM.cShow AS cOperator FROM BaseProductPart PP "
        "INNER JOIN BaseItems BI ON BI.cID = PP.cGoodsID INNER JOIN BaseItems PI ON PI.cID = PP.cPartID "
        "LEFT JOIN BaseLinkMan LM ON PP.cOperatorID = LM.cID ");
}
} // namespace

// ---------------------------------------------------------------- TBaseItemLife

TBaseItemLife::TBaseItemLife() : TTdbRecordOf<TDataObject>(uTBaseItem::LifeTable())
{
    // The type code is set before Clear, so the new record starts from its cleared default values.
    SetTypeCode(1402);
    Clear();
}

void TBaseItemLife::Connect()
{
    TTdbRecordOf<TDataObject>::Connect();
}

bool TBaseItemLife::HasContent() const
{
    // Only the year and month texts are trimmed before the check, so a year of "  " counts as
    // empty. A company ID of 0 or -1 counts as no company.
    return !cUserfulYear().trimmed().isEmpty() || !cUserfulMonth().trimmed().isEmpty() || cStartDay().isValid()
           || cEndDay().isValid() || cCompanyID() > 0 || !cKeepByelaw().isEmpty() || !cInfoSource().isEmpty()
           || !cMemo().isEmpty();
}

bool TBaseItemLife::Load()
{
    try {
        // The record's own ID fills :id. Any exception is logged under lcBaseData and reported as
        // false, so callers see one answer for both "not found" and "failed".
        return LoadFirst(QStringLiteral("SELECT PL.*, LM.cShow AS cOperator FROM BaseProductLife PL "
                                        "LEFT JOIN BaseLinkMan LM ON PL.cOperatorID = LM.cID WHERE PL.cID = :id"),
                         {{QStringLiteral("id"), ID()}});
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "shelf life could not be loaded:" << e.what();
        return false;
    }
}

bool TBaseItemLife::Insert()
{
    try {
        // InsertRow signals failure only by throwing, so reaching the next line means the row was
        // written.
        InsertRow();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "shelf life could not be added:" << e.what();
        return false;
    }
}

bool TBaseItemLife::Update()
{
    // An unchanged record counts as saved without touching the database.
    if (!Modified())
        return true;
    try {
        // WriteRow answers the number of rows it changed. A result of 0 means no row had this key,
        // and that is reported as false.
        return WriteRow() > 0;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "shelf life could not be changed:" << e.what();
        return false;
    }
}

bool TBaseItemLife::Delete()
{
    try {
        // Soft delete: only cDeleteFlag is written, and the row stays in the table.
        return WriteColumns({{int(Col::cDeleteFlag), true}}) > 0;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "shelf life could not be deleted:" << e.what();
        return false;
    }
}

// ---------------------------------------------------------------- TBaseItemPart

TBaseItemPart::TBaseItemPart() : TTdbRecordOf<TDataObject>(uTBaseItem::PartTable())
{
    SetTypeCode(1403);
    Clear();
}

void TBaseItemPart::Connect()
{
    TTdbRecordOf<TDataObject>::Connect();
}

bool TBaseItemPart::Load()
{
    try {
        // partSelect ends with a blank, so the WHERE clause can be appended directly.
        return LoadFirst(partSelect() + QStringLiteral("WHERE PP.cID = :id"), {{QStringLiteral("id"), ID()}});
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "part line could not be loaded:" << e.what();
        return false;
    }
}

bool TBaseItemPart::Insert()
{
    try {
        InsertRow();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "part line could not be added:" << e.what();
        return false;
    }
}

bool TBaseItemPart::Update()
{
    if (!Modified())
        return true;
    try {
        // A part line records the day of its last change.
        StoreValue(int(Col::cOperateDate), QDate::currentDate());
        return WriteRow() > 0;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "part line could not be changed:" << e.what();
        return false;
    }
}

bool TBaseItemPart::Delete()
{
    try {
        return WriteColumns({{int(Col::cDeleteFlag), true}}) > 0;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "part line could not be deleted:" << e.what();
        return false;
    }
}

// ---------------------------------------------------------------- TAssemblyAndDisassembly

QString AssemblyLineSelect()
{
    // Unlike partSelect, every join here is a LEFT join. A line whose goods or part item row is
    // missing is still read, with empty joined codes and names.
    return QStringLiteral(
        "SELECT AD.*, G.cItemCode AS cAADGoodsCode, G.cGoodsName AS cAADGoodsName, G.cModel AS cAADGoodsModel, "
        "G.cSpec AS cAADGoodsSpec, G.cUnit AS cAADGoodsUnit, P.cItemCode AS cAADPartCode, P.cGoodsName AS cAADPartName, "
        "P.cModel AS cAADPartModel, P.cSpec AS cAADPartSpec, P.cUnit AS cAADPartUnit, OP.cShow AS cOperateName, "
        "OP.cCode AS cOperateCode, CR.cShow AS cCreatorName FROM AssemblyAndDisassembly AD "
        "LEFT JOIN BaseItems G ON G.cID = AD.cAADGoodsID LEFT JOIN BaseItems P ON P.cID = AD.cAADPartID "
        "LEFT JOIN BaseLinkMan OP ON AD.cOperatorID = OP.cID LEFT JOIN BaseLinkMan CR ON AD.cCreatorID = CR.cID ");
}

TAssemblyAndDisassembly::TAssemblyAndDisassembly() : TTdbRecord(uTBaseItem::AssemblyTable())
{
    Clear();
}

void TAssemblyAndDisassembly::Connect()
{
    TTdbRecord::Connect();
    // After the base Connect, the table name is set again from this record's definition.
    SetTableName(Def().Table());
}

void TAssemblyAndDisassembly::Load()
{
    LoadFirst(AssemblyLineSelect() + QStringLiteral("WHERE AD.cAADID = :id"), {{QStringLiteral("id"), ID()}});
}

// ---------------------------------------------------------------- TBaseItem

TBaseItem::TBaseItem() : TTdbRecordOf<TDataObject>(uTBaseItem::Table()), m_life(std::make_unique<TBaseItemLife>())
{
    // The base Clear is called directly because there are no earlier values to keep yet.
    // TBaseItem::Clear would also reset the life record and the parts.
    SetTypeCode(1401);
    TTdbRecordOf<TDataObject>::Clear();
    StoreValue(int(Col::cOperateDate), QDate::currentDate());
}

TBaseItem::~TBaseItem() = default;

void TBaseItem::Connect()
{
    // Every child gets the item's connection. Lines added later get it through NewConnectedObject
    // in AddPart and AddAssemblyLine.
    TTdbRecordOf<TDataObject>::Connect();
    m_life->SetConnection(Connection());
    m_life->Connect();
    for (auto &p : m_parts) {
        p->SetConnection(Connection());
        p->Connect();
    }
    for (auto &l : m_lines) {
        l->SetConnection(Connection());
        l->Connect();
    }
}

void TBaseItem::Clear()
{
    // The drawing numbers, the assembly flag and the price stay, as the lines do.
    const QVariant map = Value(int(Col::cMapMark));
    // The kept values are read before the base Clear wipes them and stored back afterwards. For
    // example, a price of 12.5 is still 12.5 after Clear. m_lines is left untouched.
    const QVariant scatter = Value(int(Col::cScatterMapMark));
    const QVariant assembly = Value(int(Col::cAssemblyAndDisassembly));
    const QVariant price = Value(int(Col::cPrice));
    TTdbRecordOf<TDataObject>::Clear();
    StoreValue(int(Col::cMapMark), map);
    StoreValue(int(Col::cScatterMapMark), scatter);
    StoreValue(int(Col::cAssemblyAndDisassembly), assembly);
    StoreValue(int(Col::cPrice), price);
    StoreValue(int(Col::cOperateDate), QDate::currentDate());
    m_life->Clear();
    m_parts.clear();
}

bool TBaseItem::Load()
{
    // cPrice is joined from GoodPrice, and the column definition marks it read-only, so it is
    // never written back.
    const bool found = LoadFirst(
        QStringLiteral("SELECT BI.*, LM.cShow AS cOperator, GP.cPrice FROM BaseItems BI "
                       "LEFT JOIN BaseLinkMan LM ON BI.cOperatorID = LM.cID "
                       "LEFT JOIN GoodPrice GP ON BI.cID = GP.cGoodsID WHERE BI.cID = :id"),
        {{QStringLiteral("id"), ID()}});
    if (!found) {
        // The ID is reset so the object no longer carries a key that has no row.
        SetID(-1);
        return false;
    }
    // Parts and assembly lines are not read here; LoadParts and LoadAssemblyLines do that.
    LoadLife();
    return true;
}

void TBaseItem::LoadLife()
{
    m_life->Clear();
    // An unsaved item has no life row, so the record stays cleared.
    if (!Stored())
        return;
    TClientDataSet *ds = m_life->DataSet();
    ds->Close();
    // Only the lowest-keyed live row is taken; any further live rows for the item are ignored.
    ds->SetCommandText(QStringLiteral("SELECT PL.*, LM.cShow AS cOperator FROM BaseProductLife PL "
                                      "LEFT JOIN BaseLinkMan LM ON PL.cOperatorID = LM.cID "
                                      "WHERE PL.cDeleteFlag = 0 AND PL.cGoodsID = :item ORDER BY PL.cID"));
    ds->SetParam(QStringLiteral("item"), ID());
    ds->Open();
    // With no row, the record keeps the cleared state set above.
    if (!ds->Eof())
        m_life->ReadRow(ds);
    ds->Close();
}

int TBaseItem::AddPart()
{
    // The line gets the item's connection, key, code and name. Its change mark is then reset,
    // because these setters mark it changed. A stored line therefore stays unwritten until the
    // user edits it.
    auto part = NewConnectedObject<TBaseItemPart>(Connection());
    part->SetGoodsID(ID());
    part->SetGoodsCode(cItemCode());
    part->SetGoodsName(cShortName());
    part->SetModified(false);
    m_parts.push_back(std::move(part));
    // The index lets LoadParts read a row into the line it just appended, overwriting the
    // prefilled values.
    return int(m_parts.size()) - 1;
}

void TBaseItem::LoadParts()
{
    m_parts.clear();
    if (!Stored())
        return;
    TClientDataSet ds(Connection());
    // Only live lines are read, in key order, and the ORDER BY keeps the vector order stable
    // across loads.
    ds.SetCommandText(partSelect() + QStringLiteral("WHERE PP.cDeleteFlag = 0 AND PP.cGoodsID = :item ORDER BY PP.cID"));
    ds.SetParam(QStringLiteral("item"), ID());
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        m_parts[AddPart()]->ReadRow(&ds);
    }
}

int TBaseItem::AddAssemblyLine()
{
    auto line = NewConnectedObject<TAssemblyAndDisassembly>(Connection());
    line->SetAADGoodsID(ID());
    line->SetAADGoodsCode(cItemCode());
    line->SetAADGoodsName(cShortName());
    line->SetModified(false);
    m_lines.push_back(std::move(line));
    return int(m_lines.size()) - 1;
}

void TBaseItem::LoadAssemblyLines()
{
    m_lines.clear();
    if (!Stored())
        return;
    TClientDataSet ds(Connection());
    // There is no delete-flag filter here: every assembly row for the item is read.
    ds.SetCommandText(AssemblyLineSelect() + QStringLiteral("WHERE AD.cAADGoodsID = :item ORDER BY AD.cAADID"));
    ds.SetParam(QStringLiteral("item"), ID());
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next())
        m_lines[AddAssemblyLine()]->ReadRow(&ds);
}

void TBaseItem::checkDuplicates()
{
    const TSqlDialect &d = Connection()->Dialect();
    // Each comparison is built by the connection's dialect on the trimmed column. The parameters
    // are trimmed on the client, so stray blanks on either side do not hide a match.
    const auto same = [&d](const char *column, const char *param) {
        return d.CiEquals(QStringLiteral("trim(%1)").arg(QLatin1String(column)), QLatin1String(param));
    };
    {
        TClientDataSet ds(Connection());
        // cID <> :id keeps the item from matching itself. Example: another live row with model
        // "A1", spec "10mm" and the same short name is a duplicate even when its goods name
        // differs.
        ds.SetCommandText(QStringLiteral("SELECT cID FROM BaseItems WHERE cDeleteFlag = 0 AND cID <> :id AND %1 AND %2 "
                                         "AND (%3 OR %4)")
                              .arg(same("cModel", ":model"), same("cSpec", ":spec"), same("cGoodsName", ":goods"),
                                   same("cShortName", ":short")));
        ds.SetParam(QStringLiteral("id"), ID());
        ds.SetParam(QStringLiteral("model"), cModel().trimmed());
        ds.SetParam(QStringLiteral("spec"), cSpec().trimmed());
        ds.SetParam(QStringLiteral("goods"), cGoodsName().trimmed());
        ds.SetParam(QStringLiteral("short"), cShortName().trimmed());
        ds.Open();
        if (!ds.Eof())
            throw EDataError(EDataError::Category::Duplicate, DuplicateArticleText());
    }
    // The code check runs after the article check, so a record that clashes on both is reported
    // with the article text.
    TClientDataSet ds(Connection());
    ds.SetCommandText(QStringLiteral("SELECT cID FROM BaseItems WHERE cDeleteFlag = 0 AND cID <> :id AND %1")
                          .arg(same("cItemCode", ":code")));
    ds.SetParam(QStringLiteral("id"), ID());
    ds.SetParam(QStringLiteral("code"), cItemCode().trimmed());
    ds.Open();
    if (!ds.Eof())
        throw EDataError(EDataError::Category::Duplicate, DuplicateCodeText());
}

void TBaseItem::saveChildren()
{
    // The life record is written once something was entered (or it is stored already).
    m_life->SetGoodsID(ID());
    // A stored life row is always passed to Update, and Update writes only when something changed.
    if (m_life->Stored())
        require(m_life->Update(), QStringLiteral("物料的生命周期"));
    else if (m_life->HasContent())
        require(m_life->Insert(), QStringLiteral("物料的生命周期"));
    for (auto &p : m_parts) {
        // A marked part that was never stored is just skipped; dropDeletedChildren removes it from
        // the vector after the save.
        if (p->DeleteFlag()) {
            if (p->Stored())
                require(p->Delete(), QStringLiteral("物料的附配件"));
            continue;
        }
        // The goods ID is set on every save, because a new item's ID exists only after its
        // InsertRow.
        p->SetGoodsID(ID());
        if (!p->Stored())
            require(p->Insert(), QStringLiteral("物料的附配件"));
        else
            require(p->Update(), QStringLiteral("物料的附配件"));
    }
    for (auto &l : m_lines) {
        // Assembly lines follow the same pattern as the parts: marked stored lines are deleted,
        // and new ones are inserted.
        if (l->DeleteFlag()) {
            if (l->Stored())
                l->Delete();
            continue;
        }
        l->SetAADGoodsID(ID());
        if (!l->Stored())
            l->Insert();
        else
            l->Update();
    }
}

void TBaseItem::write(bool insert, const std::function<void()> &steps)
{
    // The snapshots are taken before the unit starts, so the rollback callback can undo keys and
    // change marks set during a failed attempt.
    const auto before = SaveState();
    const auto lifeBefore = m_life->SaveState();
    const TChildStates partsBefore = SaveChildStates(m_parts);
    const TChildStates linesBefore = SaveChildStates(m_lines);
    RunUnit(Connection(),
            [&] {
                try {
                    steps();
                } catch (const EDataError &e) {
                    // The unique index met a code another workstation took after the check.
                    if (e.category() == EDataError::Category::Duplicate && e.Message() != DuplicateArticleText()
                        && e.Message() != DuplicateCodeText())
                        throw EDataError(e.category(), DuplicateCodeText(), e.driverText(), e.driverCode(), e.statement());
                    throw;
                }
            },
            [&] {
                RestoreState(before);
                // A failed insert leaves the item marked changed, so a later save writes it again.
                if (insert)
                    SetModified(true);
                m_life->RestoreState(lifeBefore);
                RestoreChildStates(m_parts, partsBefore);
                RestoreChildStates(m_lines, linesBefore);
            },
            this);
    // Runs once RunUnit has returned, so marked parts and lines leave the vectors only after the
    // unit ends.
    dropDeletedChildren();
}

void TBaseItem::dropDeletedChildren()
{
    // std::erase_if removes every child marked for deletion, whether it was stored or not.
    std::erase_if(m_parts, [](const auto &p) { return p->DeleteFlag(); });
    std::erase_if(m_lines, [](const auto &l) { return l->DeleteFlag(); });
}

bool TBaseItem::Insert()
{
    write(true, [this] {
        // The order matters: the duplicate checks run first, then InsertRow assigns the ID, and
        // only then do the children get that ID.
        checkDuplicates();
        InsertRow();
        saveChildren();
    });
    // The log entry is written after write returns, with the ID the insert assigned.
    WriteLog(QStringLiteral("物料新增 ID(%1)").arg(ID()));
    return true;
}

bool TBaseItem::Update()
{
    write(false, [this] {
        // An unchanged item skips the checks and its row write, but its children are still saved.
        if (Modified()) {
            checkDuplicates();
            // Zero changed rows means another session removed the row. The error rolls back the
            // whole unit.
            if (WriteRow() == 0)
                throw EDataError(EDataError::Category::Other, QStringLiteral("该物料不存在，可能已被删除。"));
        }
        saveChildren();
    });
    WriteLog(QStringLiteral("物料修改 ID(%1)").arg(ID()));
    return true;
}

bool TBaseItem::Delete()
{
    write(false, [this] {
        if (m_life->Stored())
            require(m_life->Delete(), QStringLiteral("物料的生命周期"));
        for (auto &p : m_parts) {
            if (p->Stored())
                require(p->Delete(), QStringLiteral("物料的附配件"));
            // Marking every part removes all of them from m_parts once dropDeletedChildren runs.
            p->SetDeleteFlag(true);
        }
        // Only lines already marked go; a pending line of an item being deleted is not written.
        for (auto &l : m_lines) {
            if (l->DeleteFlag() && l->Stored())
                l->Delete();
        }
        // Replacing the code frees it for new items while the deleted row stays in the table.
        const QString deletedCode = MakeDeletedCode(Connection(), QStringLiteral("cItemCode"), QStringLiteral("BaseItems"),
                                                    cItemCode().trimmed());
        // The code and the flag are written in one statement. The same values are then stored in
        // memory, so the object matches the row without a reload.
        if (WriteColumns({{int(Col::cItemCode), deletedCode}, {int(Col::cDeleteFlag), true}}) == 0)
            throw EDataError(EDataError::Category::Other, QStringLiteral("该物料不存在，可能已被删除。"));
        StoreValue(int(Col::cItemCode), deletedCode);
        StoreValue(int(Col::cDeleteFlag), true);
    });
    SetDeleteFlag(true);
    WriteLog(QStringLiteral("物料删除 ID(%1)").arg(ID()));
    return true;
}

// ---------------------------------------------------------------- TBaseItems

TBaseItems::TBaseItems() = default;

int TBaseItems::Open()
{
    // The base statement keeps deleted items out, and BI.cItemCode sets the order used with the
    // filter.
    return OpenWithFilter(
        QStringLiteral("SELECT BI.*, BSD.cCode, BSD.cName, LM.cShow AS cOperator FROM BaseItems BI "
                       "LEFT JOIN BaseSystemDictionary BSD ON BI.cGoodSortID = BSD.cID "
                       "LEFT JOIN BaseLinkMan LM ON BI.cOperatorID = LM.cID WHERE BI.cDeleteFlag = 0"),
        QStringLiteral("BI.cItemCode"));
}

int TBaseItems::GetRecordCount()
{
    // The count uses the same delete-flag condition as Open, but without the joins.
    return CountWithFilter(QStringLiteral("SELECT Count(BI.cID) AS cRecordCount FROM BaseItems BI WHERE BI.cDeleteFlag = 0"));
}

// ---------------------------------------------------------------- TBaseItemManager

TBaseItemManager::TBaseItemManager() : m_items(std::make_unique<TBaseItems>())
{
    SetTypeCode(2424);
}

void TBaseItemManager::Connect()
{
    TBaseObject::Connect();
    // The list shares the manager's connection.
    m_items->SetConnection(Connection());
    m_items->Connect();
}

std::unique_ptr<TBaseItem> TBaseItemManager::NewItem()
{
    try {
        // Any exception while making the item is answered with nullptr.
        return NewConnectedObject<TBaseItem>(Connection());
    } catch (const std::exception &) {
        return nullptr;
    }
}

QString TBaseItemManager::GetNewCode()
{
    return NewFreeCode(Connection(), QStringLiteral("BaseItems"), QStringLiteral("cItemCode"));
}

bool TBaseItemManager::IsCodeUsed(const QString &code, int id)
{
    // Passing id leaves the asking item's own row out of the check.
    return ValueExists(Connection(), QStringLiteral("BaseItems"), QStringLiteral("cItemCode"), code, -1, id, QString(),
                       QStringLiteral("cID"));
}

std::unique_ptr<TBaseItem> TBaseItemManager::FindByCode(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return nullptr;
    try {
        // Sorting by cDeleteFlag puts live rows first, then by key. Example: code "0012" held by
        // deleted item 5 and live item 9 gives item 9. The match is on the trimmed code, exactly
        // as stored.
        OpenSql(QStringLiteral("SELECT cID FROM BaseItems WHERE trim(cItemCode) = :code ORDER BY cDeleteFlag, cID"),
                {{QStringLiteral("code"), c}});
        const int id = DataSet()->Eof() ? -1 : DataSet()->Field(0).AsInteger();
        // The shared data set is closed before FindByID opens its own load.
        DataSet()->Close();
        return id > 0 ? FindByID(id) : nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}

std::unique_ptr<TBaseItem> TBaseItemManager::FindByID(int id)
{
    // A key of 0 or below never reaches the database.
    if (id <= 0)
        return nullptr;
    try {
        auto item = NewItem();
        if (!item)
            return nullptr;
        item->SetID(id);
        // A failed Load gives nullptr instead of a half-filled item.
        return item->Load() ? std::move(item) : nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}

// ---------------------------------------------------------------- TItemTreeRows

TItemTreeRows::TItemTreeRows(TClientConnection *connection) : TBaseInfoTreeRows(connection, ittItems)
{
}

int TItemTreeRows::InsertRow(int parentID, const QString &name, int infoID, int combinedTypeID)
{
    int id = -1;
    // The node insert and the count update run in one unit, so a missing item also undoes the new
    // node. The rollback callback restores nothing.
    RunUnit(Connection(),
            [&] {
                id = TBaseInfoTreeRows::InsertRow(parentID, name, infoID, combinedTypeID);
                // Only item nodes change a count. A category node is inserted without touching
                // BaseItems.
                if (combinedTypeID == inkItem) {
                    const int n = ExecSql(QStringLiteral("UPDATE BaseItems SET cAscriptionCount = cAscriptionCount + 1 "
                                                         "WHERE cID = :id"),
                                          {{QStringLiteral("id"), infoID}});
                    if (n == 0)
                        throw EDataError(EDataError::Category::Other, QStringLiteral("该物料不存在，可能已被删除。"));
                }
            },
            [] {});
    return id;
}

bool TItemTreeRows::DeleteWithChildren(int id)
{
    if (id <= 0)
        return false;
    bool deleted = false;
    RunUnit(Connection(),
            [&] {
                // The item nodes among the node and its descendants, each counted once per node.
                OpenRows();
                // All tree rows are read into one list. The pointers stored below point into that
                // list, and it is not changed afterwards.
                const QList<TNodeData> rows = ReadTreeRows(DataSet(), TTreeFields());
                DataSet()->Close();
                QMultiHash<int, const TNodeData *> children;
                const TNodeData *self = nullptr;
                for (const TNodeData &r : rows) {
                    children.insert(r.ParentID, &r);
                    if (r.ID == id)
                        self = &r;
                }
                // An unknown node ends the unit with nothing changed, and the method answers
                // false.
                if (!self)
                    return;
                QList<const TNodeData *> walk{self};
                QSet<int> seen{id};
                // A breadth-first walk: walk grows while it is read. seen stops a node from being
                // taken twice, even if the parent links form a cycle.
                for (int i = 0; i < walk.size(); ++i) {
                    const auto kids = children.values(walk[i]->ID);
                    for (const TNodeData *k : kids) {
                        if (!seen.contains(k->ID)) {
                            seen.insert(k->ID);
                            walk.append(k);
                        }
                    }
                }
                for (const TNodeData *n : walk) {
                    // The guard cAscriptionCount > 0 keeps a count from going below zero.
                    if (n->CombinedTypeID == inkItem && n->InfoID > 0)
                        ExecSql(QStringLiteral("UPDATE BaseItems SET cAscriptionCount = cAscriptionCount - 1 "
                                               "WHERE cID = :id AND cAscriptionCount > 0"),
                                {{QStringLiteral("id"), n->InfoID}});
                }
                // If the node rows cannot be deleted, the error rolls back the count decrements
                // made above.
                deleted = TBaseInfoTreeRows::DeleteWithChildren(id);
                if (!deleted)
                    throw EDataError(EDataError::Category::Other, QStringLiteral("该节点不存在，可能已被删除。"));
            },
            [] {});
    return deleted;
}

QString ItemNodeCaption(const TBaseItem &item)
{
    QStringList parts;
    // Example: short name "Bolt", model " M6 " and empty spec give "Bolt M6".
    for (const QString &p : {item.cShortName(), item.cModel(), item.cSpec()}) {
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    }
    return parts.join(QLatin1Char(' '));
}
