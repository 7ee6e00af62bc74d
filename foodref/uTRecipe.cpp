/*
 * Stores standard recipes and their ingredient lines through the table-record framework, with
 * table definitions built from the column macros. Loads read the recipe row with the creator's and
 * operator's names joined in, then replace the in-memory lines (m_items) with the stored ones in
 * key order. A save first checks that the code is free. It then writes the recipe row, stamps the
 * lines with its key and writes them, all inside one transaction, and on any failure puts the
 * object back as it was. OpenNutrientTotals and GetPrintSQL only build and run reporting queries,
 * while TRecipes and TRecipeManager list recipes and create new ones.
 */
#include "uTRecipe.h"

#include "uTFoodElement.h"
#include "uTSqlUtils.h"

#include <QLoggingCategory>

namespace {

// Columns summed from TFoodElement by OpenNutrientTotals; each name is both the source column and
// the result's alias.
const QStringList kFoodSums = {
    QStringLiteral("cEncal"), QStringLiteral("cEnJ"), QStringLiteral("cWater"), QStringLiteral("cPro"), QStringLiteral("cFat"),
    QStringLiteral("cCHO"), QStringLiteral("cDf"), QStringLiteral("cCh"), QStringLiteral("cAsh"), QStringLiteral("cVA"),
    QStringLiteral("cTca"), QStringLiteral("cRe"), QStringLiteral("cVB2"), QStringLiteral("cVB1"), QStringLiteral("cNn"),
    QStringLiteral("cVC"), QStringLiteral("cVE"), QStringLiteral("cAVE"), QStringLiteral("cFa"), QStringLiteral("cCa"),
    QStringLiteral("cP"), QStringLiteral("cK"), QStringLiteral("cNa"), QStringLiteral("cMg"), QStringLiteral("cFe"),
    QStringLiteral("cZn"), QStringLiteral("cSe"), QStringLiteral("cCu"), QStringLiteral("cMn"), QStringLiteral("cI")};

// cPro appears here and in kFoodSums, so OpenNutrientTotals aliases this one as cPro1 to keep the
// result's column names distinct.
const QStringList kAminoSums = {
    QStringLiteral("cIle"), QStringLiteral("cLeu"), QStringLiteral("cLys"), QStringLiteral("cMet"), QStringLiteral("cCys"),
    QStringLiteral("cSAA"), QStringLiteral("cPhe"), QStringLiteral("cTyr"), QStringLiteral("cAAA"), QStringLiteral("cThr"),
    QStringLiteral("cTrp"), QStringLiteral("cVal"), QStringLiteral("cArg"), QStringLiteral("cHis"), QStringLiteral("cAla"),
    QStringLiteral("cAsp"), QStringLiteral("cGlu"), QStringLiteral("cGly"), QStringLiteral("cPro"), QStringLiteral("cSer")};

const QStringList kFatSums = {
    QStringLiteral("cTot_FA"), QStringLiteral("cSFA"), QStringLiteral("cMUFA"), QStringLiteral("cPUFA"), QStringLiteral("cUn_k"),
    QStringLiteral("cFA_sat"), QStringLiteral("cFA6_0"), QStringLiteral("cFA8_0"), QStringLiteral("cFA10_0"), QStringLiteral("cFA11_0"),
    QStringLiteral("cFA12_0"), QStringLiteral("cFA13_0"), QStringLiteral("cFA14_0"), QStringLiteral("cFA15_0"), QStringLiteral("cFA16_0"),
    QStringLiteral("cFA17_0"), QStringLiteral("cFA18_0"), QStringLiteral("cFA19_0"), QStringLiteral("cFA20_0"), QStringLiteral("cFA22_0"),
    QStringLiteral("cFA_mono"), QStringLiteral("cFA14_1"), QStringLiteral("cFA15_1"), QStringLiteral("cFA16_1"), QStringLiteral("cFA17_1"),
    QStringLiteral("cFA18_1"), QStringLiteral("cFA20_1"), QStringLiteral("cFA22_1"), QStringLiteral("cFA_poly"), QStringLiteral("cFA16_2"),
    QStringLiteral("cFA18_2"), QStringLiteral("cFA18_3"), QStringLiteral("cFA20_2"), QStringLiteral("cFA20_3"), QStringLiteral("cFA20_4"),
    QStringLiteral("cFA20_5"), QStringLiteral("cFA22_3"), QStringLiteral("cFA22_4"), QStringLiteral("cFA22_5"), QStringLiteral("cFA22_6"),
    QStringLiteral("cFA_Un")};

// Reads join the person table twice for the creator's and the last operator's names.
const QString kSelect = QStringLiteral(
    "SELECT TRecipe.*, LMCreator.cShow AS cCreator, LMOP.cShow AS cOperator FROM TRecipe "
    "LEFT JOIN BaseLinkMan LMOP ON LMOP.cID = TRecipe.cOperatorID "
    "LEFT JOIN BaseLinkMan LMCreator ON LMCreator.cID = TRecipe.cCreatorID");

} // namespace

const TTdbTableDef &uTRecipe::RecipeTable()
{
    // A function-local static, built on the first call and shared by every record and list of the
    // table; cRID is its key.
    static const TTdbTableDef def(QStringLiteral("TRecipe"), {KVS_TDB_RECIPE(KVS_TDB_COLUMN)}, {QStringLiteral("cRID")});
    return def;
}

const TTdbTableDef &uTRecipe::ItemTable()
{
    static const TTdbTableDef def(QStringLiteral("TRecipeItems"), {KVS_TDB_RECIPEITEMS(KVS_TDB_COLUMN)}, {QStringLiteral("cRI_ID")});
    return def;
}

TRecipeItems::TRecipeItems() : TTdbRecord(uTRecipe::ItemTable()) {}

// ---------------------------------------------------------------- TRecipe

TRecipe::TRecipe() : TTdbRecord(uTRecipe::RecipeTable())
{
    // Clearing here as well gives a fresh recipe the default servings that Clear sets.
    Clear();
}

void TRecipe::Clear()
{
    TTdbRecord::Clear();
    // One serving by default, so a recipe that has never been edited divides its totals and print
    // quantities by 1, not by 0.
    StoreValue(int(Col::cJgfs), 1.0);
    m_items.clear();
}

void TRecipe::Load()
{
    // When no row matches, the lines and the modified flag are left as they were.
    if (!LoadFirst(kSelect + QStringLiteral(" WHERE TRecipe.cRID = :id"), {{QStringLiteral("id"), ID()}}))
        return;
    LoadItems();
    SetModified(false);
}

void TRecipe::LoadFromDataSet(TClientDataSet *dataSet)
{
    // An empty dataset leaves the recipe with ID -1 and its lines untouched.
    if (dataSet->Eof()) {
        SetID(-1);
        return;
    }
    ReadRow(dataSet);
    LoadItems();
    SetModified(false);
}

int TRecipe::AddItem()
{
    // Each line shares the recipe's connection and starts cleared with ID 0. The returned index is
    // its position in m_items, so GetItem(AddItem()) reaches the new line.
    auto item = NewConnectedObject<TRecipeItems>(Connection());
    item->Clear();
    item->SetID(0);
    m_items.push_back(std::move(item));
    return int(m_items.size()) - 1;
}

TRecipeItems *TRecipe::GetItem(int index) const
{
    // An out-of-range index gives nullptr instead of throwing; for example,
    // GetItem(GetItemCount()) is null.
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

void TRecipe::LoadItems()
{
    // Emptied first, so a reload does not append the stored lines to the previous ones.
    m_items.clear();
    TClientDataSet lines(Connection());
    lines.SetCommandText(QStringLiteral("SELECT * FROM TRecipeItems WHERE cRecipeID = :id ORDER BY cRI_ID"));
    lines.SetParam(QStringLiteral("id"), ID());
    lines.Open();
    // Each row gets a fresh line from AddItem, which ReadRow then fills.
    for (; !lines.Eof(); lines.Next())
        m_items[size_t(AddItem())]->ReadRow(&lines);
}

void TRecipe::SaveItems()
{
    // The key is stamped on every line before it is written. For a new recipe, writeUnit calls
    // this only after Insert, so the lines point at the key just assigned.
    for (auto &item : m_items)
        item->SetRecipeID(ID());
    SaveChildren(m_items);
}

void TRecipe::DeleteItems()
{
    // Removes every stored line of the recipe in one statement, whatever m_items holds.
    ExecSql(QStringLiteral("DELETE FROM TRecipeItems WHERE cRecipeID = :id"), {{QStringLiteral("id"), ID()}});
}

namespace {
const QString kCodeTaken = QStringLiteral("标准食谱信息已经存在！");
}

void TRecipe::checkCode()
{
    // Codes compare without regard to letter case: "4z00001" is the recipe 4Z00001.
    OpenSql(QStringLiteral("SELECT cRCode FROM TRecipe WHERE %1 AND cRID <> :id")
                .arg(Connection()->Dialect().CiEquals(QStringLiteral("cRCode"), QStringLiteral(":code"))),
            {{QStringLiteral("code"), cRCode()}, {QStringLiteral("id"), ID()}});
    // Any row means another recipe (cRID differs) holds the code. The dataset is closed before
    // throwing, so it is never left open.
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, kCodeTaken);
}

void TRecipe::writeLine(const QString &action)
{
    WriteLog(QStringLiteral("标准食谱%1 RID(%2), RCode(%3), Spmc(%4), Name(%5)  Zfy (%6), OperatorID(%7), OperatorDatetime (%8)")
                 .arg(action)
                 .arg(ID())
                 .arg(cRCode(), cSpmc(), cName())
                 .arg(cZfy())
                 .arg(cOperatorID())
                 .arg(cOperatorDatetime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

void TRecipe::writeUnit(bool insert)
{
    // A unit that is rolled back leaves the recipe and its lines as they were before it, so that
    // the next save writes all of them again.
    const TState before = SaveState();
    // Taken before the transaction, so the catch below can undo whatever the lines' save changed
    // in memory.
    const TChildStates lineStates = SaveChildStates(m_items);
    try {
        // The order inside the unit is: check the code, write the recipe row, write the lines,
        // refuse lines without a food, then commit. Any throw skips the Commit.
        TTransactionGuard guard(Connection());
        checkCode();
        try {
            if (insert)
                TTdbRecord::Insert();
            else
                TTdbRecord::Update();
        } catch (const EDataError &e) {
            // Another workstation saved the code after the check: the unique index refused it.
            if (e.category() != EDataError::Category::Duplicate)
                throw;
            throw EDataError(e.category(), kCodeTaken, e.driverText(), e.driverCode(), e.statement());
        }
        SaveItems();
        // Runs after the lines are written and before the commit, so a refusal also restores the
        // object in the catch.
        RefuseLinesWithoutFood(Connection(), KeptFoodLines(m_items, &TRecipeItems::cYldm, &TRecipeItems::cYlmc));
        guard.Commit();
    } catch (...) {
        RestoreState(before);
        // A recipe that failed to insert is marked modified again, so it still counts as unsaved
        // after the restore.
        if (insert)
            SetModified(true);
        RestoreChildStates(m_items, lineStates);
        throw;
    }
    // The log is written only after a commit, so a failed save leaves no log line.
    writeLine(insert ? QStringLiteral("新增") : QStringLiteral("修改"));
}

void TRecipe::Insert()
{
    writeUnit(true);
}

void TRecipe::Update()
{
    writeUnit(false);
}

void TRecipe::Delete()
{
    // Any menu line that uses the recipe blocks the delete. The first one by cMI_ID names the menu
    // in the message.
    OpenSql(QStringLiteral("SELECT TMenu.cSpmc AS cMenuName FROM TMenuItems LEFT JOIN TMenu ON TMenuItems.cMenuID = TMenu.cID "
                           "WHERE TMenuItems.cRecipeID = :id ORDER BY TMenuItems.cMI_ID"),
            {{QStringLiteral("id"), ID()}});
    if (!DataSet()->Eof()) {
        const QString menu = DataSet()->FieldByName(QStringLiteral("cMenuName")).AsString().trimmed();
        DataSet()->Close();
        throw EDataError(EDataError::Category::InUse, QStringLiteral("标准食谱已经被营养食谱“") + menu + QStringLiteral("”使用，不能删除！"));
    }
    DataSet()->Close();
    {
        // The lines are deleted before the recipe row, and both happen in one transaction.
        TTransactionGuard guard(Connection());
        DeleteItems();
        TTdbRecord::Delete();
        guard.Commit();
    }
    // The in-memory lines are flagged to match the rows just removed.
    for (auto &item : m_items)
        item->SetDeleteFlag(true);
    WriteLog(QStringLiteral("标准食谱删除明细。食谱 ID(%1), Spmc(%2)").arg(ID()).arg(cSpmc()));
    WriteLog(QStringLiteral("标准食谱删除 RID(%1),Spmc(%2)").arg(ID()).arg(cSpmc()));
}

namespace {
//! The key of a line's food in a composition table: a code imported twice has two rows, and
//! only the first (lowest cID) counts, as it does when an editor looks the food up by its code.
QString firstRow(const QString &table)
{
    // A correlated subquery that depends on OpenNutrientTotals giving TRecipeItems the alias I.
    return QStringLiteral("SELECT MIN(X.cID) FROM %1 X WHERE X.cFoodCode = I.cYldm").arg(table);
}
} // namespace

std::unique_ptr<TClientDataSet> TRecipe::OpenNutrientTotals()
{
    QStringList sums;
    // Each food value counts per 100, times the line weight in kg times 1000, divided by the
    // servings. For example, cPro 20 with a 0.5 kg line in 4 servings gives 20/100*0.5*1000/4 =
    // 25. NULLIF makes zero servings give NULL.
    const QString per = QStringLiteral(" / 100 * I.cYlzl * 1000 / NULLIF(R.cJgfs, 0)) AS ");
    for (const QString &c : kFoodSums)
        sums << QStringLiteral("SUM(F.") + c + per + c;
    for (const QString &c : kAminoSums)
        sums << QStringLiteral("SUM(A.") + c + per + (c == QLatin1String("cPro") ? QStringLiteral("cPro1") : c);
    for (const QString &c : kFatSums)
        sums << QStringLiteral("SUM(T.") + c + per + c;
    // The LEFT JOINs keep a recipe that has no lines, or whose foods are missing from a table; its
    // sums are then NULL.
    auto ds = std::make_unique<TClientDataSet>(Connection());
    ds->SetCommandText(QStringLiteral("SELECT R.cRID, R.cRCode, R.cSpmc, %1 FROM TRecipe R "
                                      "LEFT JOIN TRecipeItems I ON I.cRecipeID = R.cRID "
                                      "LEFT JOIN TFoodElement F ON F.cID = (%2) "
                                      "LEFT JOIN TAminoElement A ON A.cID = (%3) "
                                      "LEFT JOIN TFatElement T ON T.cID = (%4) "
                                      "WHERE R.cRID = :id GROUP BY R.cRID, R.cRCode, R.cSpmc")
                           .arg(sums.join(QStringLiteral(", ")), firstRow(QStringLiteral("TFoodElement")),
                                firstRow(QStringLiteral("TAminoElement")), firstRow(QStringLiteral("TFatElement"))));
    ds->SetParam(QStringLiteral("id"), ID());
    ds->Open();
    return ds;
}

QString TRecipe::GetPrintSQL(double servings) const
{
    // Up to 15 significant digits keep the servings exact in the statement text; for example, 2.5
    // becomes "2.5".
    const QString n = QString::number(servings, 'g', 15);
    const QString id = QString::number(ID());
    // The values are written into the text rather than bound. Each line's printed weight is cYlzl
    // / cJgfs * servings, rounded to 3 places: 1.2 kg for 4 servings printed for 10 gives 3. Zero
    // servings print 0.
    return QStringLiteral(
               "SELECT A.*, B.* FROM (SELECT TRecipe.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator FROM TRecipe "
               "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TRecipe.cOperatorID LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TRecipe.cCreatorID "
               "WHERE TRecipe.cRID = %1) A, (SELECT TRecipeItems.*, CASE WHEN TRecipe.cJgfs = 0 THEN 0 ELSE "
               "ROUND(CAST(TRecipeItems.cYlzl / TRecipe.cJgfs * %2 AS NUMERIC), 3) END AS cYlzl_Print, %2 AS cPrint_Jgfs "
               "FROM TRecipeItems LEFT JOIN TRecipe ON TRecipeItems.cRecipeID = TRecipe.cRID "
               "WHERE TRecipeItems.cRecipeID = %1) B WHERE A.cRID = B.cRecipeID ORDER BY B.cRI_ID")
        .arg(id, n);
}

void TRecipe::PrepareCopy()
{
    // The same -1 that LoadFromDataSet sets when there is no row. Marking every line modified with
    // ID -1 lets the next save write each of them anew.
    SetID(-1);
    SetSpmc(QStringLiteral("复件 ") + cSpmc());
    for (auto &item : m_items) {
        item->SetID(-1);
        item->SetModified(true);
    }
}

// ---------------------------------------------------------------- TRecipes / TRecipeManager

TRecipes::TRecipes() : TTdbList(uTRecipe::RecipeTable()) {}

int TRecipes::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cRID) AS cRecordCount FROM TRecipe WHERE 1=1"));
}

int TRecipes::Open()
{
    // In key order, the order the recipes were written in: the list form reads a first screen on
    // the key and the rest in parts, instead of every recipe before the form shows.
    return OpenWithFilter(kSelect + QStringLiteral(" WHERE 1=1"), QStringLiteral("cRID"));
}

std::unique_ptr<TRecipe> TRecipeManager::NewRecipe()
{
    auto r = NewConnectedObject<TRecipe>(Connection());
    // Cleared so that the new recipe starts with one serving and no lines.
    r->Clear();
    return r;
}

QString TRecipeManager::GetNewRecipeCode()
{
    return NewSerialCode(Connection(), QStringLiteral("TRecipe"), QStringLiteral("cRCode"), QStringLiteral("4Z"), QString(), -1,
                         QStringLiteral("cRID"), 7);
}
