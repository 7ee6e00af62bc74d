/*
 * Stores nutrition menus and their lines, each read with joined names: the creator and operator
 * from BaseLinkMan, and the recipe code and name from TRecipe. Saves go through writeUnit. The
 * lines' audit lines are collected in a list while the code check, the row and the lines run
 * inside WriteSaveUnit, and they are written only after it succeeds. Delete refuses a menu that a
 * type-1 assessment names, then removes the lines and the row in one transaction. TMenus lists
 * menus by key, and TMenuManager hands out connected menus and codes.
 */
#include "uTMenu.h"

#include "uTSqlUtils.h"
#include "uTSystemLog.h"

namespace {

// Thrown by checkCode when another menu holds the code, and also handed to WriteSaveUnit as its
// duplicate message.
const QString kCodeTaken = QStringLiteral("营养食谱信息已经存在！");

// Reads join the person table twice for the creator's and the last operator's names.
const QString kSelect = QStringLiteral(
    "SELECT TMenu.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator FROM TMenu "
    "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TMenu.cOperatorID "
    "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TMenu.cCreatorID");
// A line whose recipe row is gone still loads, with an empty code and name.
const QString kItemSelect = QStringLiteral(
    "SELECT TMenuItems.*, TRecipe.cRCode AS cRecipeCode, TRecipe.cSpmc AS cRecipeName FROM TMenuItems "
    "LEFT JOIN TRecipe ON TMenuItems.cRecipeID = TRecipe.cRID");

QString stamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

const TTdbTableDef &uTMenu::MenuTable()
{
    // Built once on first use from the same column macro that numbers TMenu::Col, so a column's
    // index and its place in the table agree; cID is the key.
    static const TTdbTableDef def(QStringLiteral("TMenu"), {KVS_TDB_MENU(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTMenu::ItemTable()
{
    static const TTdbTableDef def(QStringLiteral("TMenuItems"), {KVS_TDB_MENUITEMS(KVS_TDB_COLUMN)}, {QStringLiteral("cMI_ID")});
    return def;
}

const std::vector<uTMenu::TStoredTotal> &uTMenu::StoredTotals()
{
    using C = TMenu::Col;
    // Thirty-one pairs with the four meal shares last; every analysis key equals its column's name
    // except cFa, which maps to cFA.
    static const std::vector<TStoredTotal> totals = {
        {"cCa", int(C::cCa)},          {"cCh", int(C::cCh)},          {"cCHO", int(C::cCHO)},
        {"cCu", int(C::cCu)},          {"cDf", int(C::cDf)},          {"cEncal", int(C::cEncal)},
        {"cEnJ", int(C::cEnJ)},        {"cFa", int(C::cFA)},          {"cFat", int(C::cFat)},
        {"cFe", int(C::cFe)},          {"cK", int(C::cK)},            {"cMg", int(C::cMg)},
        {"cMn", int(C::cMn)},          {"cNa", int(C::cNa)},          {"cNn", int(C::cNn)},
        {"cP", int(C::cP)},            {"cPCc", int(C::cPCc)},        {"cPCf", int(C::cPCf)},
        {"cPCp", int(C::cPCp)},        {"cPro", int(C::cPro)},        {"cSe", int(C::cSe)},
        {"cVA", int(C::cVA)},          {"cVB1", int(C::cVB1)},        {"cVB2", int(C::cVB2)},
        {"cVC", int(C::cVC)},          {"cVE", int(C::cVE)},          {"cZn", int(C::cZn)},
        {"cZc_encal", int(C::cZc_encal)}, {"cWuc_encal", int(C::cWuc_encal)}, {"cJc_encal", int(C::cJc_encal)},
        {"cWanc_encal", int(C::cWanc_encal)}};
    return totals;
}

// ---------------------------------------------------------------- TMenuItems

TMenuItems::TMenuItems() : TTdbRecord(uTMenu::ItemTable())
{
    Clear();
}

void TMenuItems::log(const QString &text)
{
    // While a list is set, the text is only collected, so the caller decides whether it is ever
    // written.
    if (m_deferred)
        m_deferred->append(text);
    else
        WriteLog(text);
}

void TMenuItems::Insert()
{
    InsertRow();
    // Clearing Modified right after the write keeps the next SaveItems from writing the same line
    // again.
    SetModified(false);
    log(QStringLiteral("营养食谱项目信息新增 MenuID(%1), MI_ID(%2), RecipeID(%3), OperatorID(%4), OperatorDatetime(%5)")
            .arg(cMenuID())
            .arg(ID())
            .arg(cRecipeID())
            .arg(cOperatorID())
            .arg(stamp(cOperatorDatetime())));
}

void TMenuItems::Update()
{
    // An unchanged line is neither written nor logged.
    if (!Modified())
        return;
    WriteRow();
    SetModified(false);
    log(QStringLiteral("营养食谱项目信息修改 MenuID(%1), MI_ID(%2), RecipeID(%3), OperatorID(%4), OperatorDatetime(%5)")
            .arg(cMenuID())
            .arg(ID())
            .arg(cRecipeID())
            .arg(cOperatorID())
            .arg(stamp(cOperatorDatetime())));
}

void TMenuItems::Delete()
{
    DeleteRow();
    log(QStringLiteral("营养食谱项目信息删除  MI_ID(%1), MenuID(%2)").arg(ID()).arg(cMenuID()));
}

void TMenuItems::Load()
{
    LoadFirst(kItemSelect + QStringLiteral(" WHERE TMenuItems.cMI_ID = :id"), {{QStringLiteral("id"), ID()}});
}

// ---------------------------------------------------------------- TMenu

TMenu::TMenu() : TTdbRecord(uTMenu::MenuTable())
{
    Clear();
}

TMenu::~TMenu() = default;

void TMenu::Clear()
{
    TTdbRecord::Clear();
    m_items.clear();
}

void TMenu::Load()
{
    const int id = ID();
    // The key is kept aside so it can be put back when no row matches; the lines are not read
    // here, LoadItems does that.
    if (!LoadFirst(kSelect + QStringLiteral(" WHERE TMenu.cID = :id"), {{QStringLiteral("id"), id}})) {
        // No such menu: only the code goes; the key and the rest stay as they were.
        SetID(id);
        StoreValue(int(Col::cMenuCode), QString());
    }
}

void TMenu::LoadFromDataSet(TClientDataSet *dataSet)
{
    // At the end of the data only the key and the code change; the other fields and the loaded
    // lines stay as they were.
    if (dataSet->Eof()) {
        SetID(-1);
        StoreValue(int(Col::cMenuCode), QString());
        return;
    }
    ReadRow(dataSet);
    // The lines are read with the key ReadRow just set, and Modified is cleared only after them.
    LoadItems();
    SetModified(false);
}

int TMenu::AddItem()
{
    // Each line shares the menu's connection and starts cleared; the return is its index, 0 for
    // the first line added.
    auto item = NewConnectedObject<TMenuItems>(Connection());
    item->Clear();
    m_items.push_back(std::move(item));
    return int(m_items.size()) - 1;
}

TMenuItems *TMenu::GetItem(int index) const
{
    // With three lines, index 3 or -1 yields nullptr instead of failing.
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

void TMenu::LoadItems()
{
    m_items.clear();
    TClientDataSet lines(Connection());
    // Meals in the order of the day: pinyin order, descending (早 zao, 午 wu, 晚 wan, 加 jia),
    // then the order the lines were entered.
    lines.SetCommandText(kItemSelect + QStringLiteral(" WHERE TMenuItems.cMenuID = :id ORDER BY %1 DESC, TMenuItems.cMI_ID")
                                           .arg(Connection()->Dialect().PinyinOrder(QStringLiteral("TMenuItems.cCb"))));
    lines.SetParam(QStringLiteral("id"), ID());
    lines.Open();
    // Each row fills a new line appended through AddItem, so the list keeps the query's meal
    // order.
    for (; !lines.Eof(); lines.Next())
        m_items[size_t(AddItem())]->ReadRow(&lines);
}

void TMenu::SaveItems()
{
    // Every line takes the menu's key first, so the lines of a just-inserted menu point at its new
    // key.
    for (auto &item : m_items)
        item->SetMenuID(ID());
    SaveChildren(m_items);
}

void TMenu::DeleteItems()
{
    // One statement by SQL: no per-line audit lines, and the loaded lines stay in the list.
    ExecSql(QStringLiteral("DELETE FROM TMenuItems WHERE cMenuID = :id"), {{QStringLiteral("id"), ID()}});
}

void TMenu::checkCode()
{
    // Excluding the own key lets an update keep its code; a menu with key -1, such as a copy,
    // matches every stored menu with that code.
    OpenSql(QStringLiteral("SELECT cMenuCode FROM TMenu WHERE cMenuCode = :code AND cID <> :id"),
            {{QStringLiteral("code"), cMenuCode()}, {QStringLiteral("id"), ID()}});
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, kCodeTaken);
}

void TMenu::deferLines(QStringList *lines)
{
    for (auto &item : m_items)
        item->DeferLog(lines);
}

void TMenu::writeUnit(bool insert)
{
    // The lines' audit lines wait for the commit: a rolled back save wrote nothing.
    QStringList lineLog;
    deferLines(&lineLog);
    try {
        WriteSaveUnit(*this, m_items, insert, kCodeTaken, [&] {
            // The check comes first in the unit, so a refused code throws before any row or line
            // is written.
            checkCode();
            if (insert) {
                InsertRow();
            } else if (Modified()) {
                WriteRow();
            }
            SaveItems();
        });
    } catch (...) {
        // On failure the lines stop collecting before the rethrow, and the collected text is
        // dropped.
        deferLines(nullptr);
        throw;
    }
    deferLines(nullptr);
    // Reached only after the unit succeeded; the menu's own line follows its lines' lines, so a
    // new menu with two lines writes three audit lines.
    SetModified(false);
    lineLog << QStringLiteral("营养食谱%1 ID(%2), MenuCode(%3), Spmc(%4), OperatorID(%5), OperatorDatetime(%6)")
                   .arg(insert ? QStringLiteral("新增") : QStringLiteral("修改"))
                   .arg(ID())
                   .arg(cMenuCode(), cSpmc())
                   .arg(cOperatorID())
                   .arg(stamp(cOperatorDatetime()));
    WriteAuditLines(lineLog);
}

void TMenu::Insert()
{
    writeUnit(true);
}

void TMenu::Update()
{
    writeUnit(false);
}

void TMenu::Delete()
{
    // Only nutrition-menu assessments (type 1) can name this menu; the first by key gives the
    // patient in the message, which is empty when the patient row is gone.
    OpenSql(QStringLiteral("SELECT TMenuAssessment.cID, TPatientInfo.cName FROM TMenuAssessment "
                           "LEFT JOIN TPatientInfo ON TMenuAssessment.cPatientID = TPatientInfo.cID "
                           "WHERE TMenuAssessment.cMenuType = 1 AND TMenuAssessment.cMenuID = :id ORDER BY TMenuAssessment.cID"),
            {{QStringLiteral("id"), ID()}});
    if (!DataSet()->Eof()) {
        const QString patient = DataSet()->FieldByName(QStringLiteral("cName")).AsString().trimmed();
        DataSet()->Close();
        throw EDataError(EDataError::Category::InUse,
                         QStringLiteral("营养食谱已经分配给病员“") + patient + QStringLiteral("”使用，不能删除！"));
    }
    DataSet()->Close();
    {
        // Lines first, then the row, under one guard; both audit lines are written only after the
        // commit.
        TTransactionGuard guard(Connection());
        DeleteItems();
        DeleteRow();
        guard.Commit();
    }
    WriteLog(QStringLiteral("营养食谱删除明细。食谱 ID(%1), Spmc(%2)").arg(ID()).arg(cSpmc()));
    WriteLog(QStringLiteral("营养食谱删除 ID(%1), Spmc(%2)").arg(ID()).arg(cSpmc()));
}

void TMenu::Clone()
{
    // Key -1 makes the next save an insert; the code is kept, so Insert refuses the copy until the
    // code changes, because the original still holds it.
    SetID(-1);
    SetSpmc(QStringLiteral("复件 ") + cSpmc());
    for (auto &item : m_items) {
        // Each line loses its key and is flagged, so SaveItems inserts it under the copy's new
        // key.
        item->SetID(-1);
        item->SetModified(true);
    }
}

void TMenu::GetPrintSQL(QString &sql) const
{
    // Keys are the only values written into the text; the lines come in meal order.
    sql = QStringLiteral("SELECT A.*, B.* FROM (%1 WHERE TMenu.cID = %2) A, (%3 WHERE TMenuItems.cMenuID = %2) B "
                         "WHERE A.cID = B.cMenuID ORDER BY %4 DESC, B.cMI_ID")
              .arg(kSelect)
              .arg(ID())
              .arg(kItemSelect, Connection() ? Connection()->Dialect().PinyinOrder(QStringLiteral("B.cCb"))
                                             : QStringLiteral("B.cCb"));
}

// ---------------------------------------------------------------- TMenus / TMenuManager

TMenus::TMenus() : TTdbList(uTMenu::MenuTable()) {}

int TMenus::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM TMenu WHERE 1=1"));
}

int TMenus::Open()
{
    // Stepping in the editor walks this list: an order both engines keep.
    return OpenWithFilter(kSelect + QStringLiteral(" WHERE 1=1"), QStringLiteral("TMenu.cID"));
}

std::unique_ptr<TMenu> TMenuManager::NewMenu()
{
    auto m = NewConnectedObject<TMenu>(Connection());
    m->Clear();
    return m;
}

QString TMenuManager::GetNewMenuCode()
{
    return NewSerialCode(Connection(), QStringLiteral("TMenu"), QStringLiteral("cMenuCode"), QStringLiteral("2A"), QString(), -1,
                         QStringLiteral("cMenuCode"), 7);
}
