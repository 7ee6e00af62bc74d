// Standard recipes: codes, one-transaction saves and deletes, per-serving totals, the print query.
#include "TestSupport.h"
#include "uTNutrientAnalysis.h"
#include "uTRecipe.h"
#include "uTdb_FoodElement.h"

#include <QTest>

// Tests standard recipes against a new TTestDatabase for each test. init seeds rice 011201 with an
// amino-acid row and oil 192001 without one, and the recipe helper builds and inserts a recipe
// from a code, a serving count and (food code, quantity) lines. The tests check that codes are
// unique regardless of letter case, that a recipe and its lines are saved or refused together,
// per-serving totals from OpenNutrientTotals against TNutrientAnalysis, that a delete is refused
// while a menu uses the recipe, the next free code, the print query and copying. The last two
// tests show that repeated food codes and TFoodValuesReader give the same values as a fresh
// look-up.
class tst_uTRecipe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { db.reset(); }
    void newRecipeAndDuplicateCode();
    void totalsPerServing();
    void totalsEqualLineByLineAnalysis();
    void removedLineIsGoneAfterSave();
    void failedLineLeavesNoRecipe();
    void deleteRefusedWhileMenuUsesIt();
    void codes();
    void printQueryScalesToServings();
    void copyIsNew();
    void duplicateFoodCodeCountsOnce();
    void readerReadsEachFoodAlone();

private:
    // Names the recipe 米饭 plus its code and adds one line per pair before Insert; quantities are
    // in kg, so 0.25 means 250 g.
    std::unique_ptr<TRecipe> recipe(const QString &code, double servings, QList<QPair<QString, double>> lines);
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TRecipeManager> manager;
};

void tst_uTRecipe::init()
{
    db = std::make_unique<TTestDatabase>();
    manager = db->engine()->NewObject<TRecipeManager>();
    // Two foods: rice with an amino-acid row, oil without one.
    db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cEncal, cPro, cFat, cCHO, cVC) "
                            "VALUES ('011201', '稻米', 100, 100, 10, 1.005, 20, 0)"));
    // Oil: 899 kcal and 99.9 g fat per 100 g, with no amino-acid row, so it adds nothing to the
    // amino columns.
    db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cEncal, cPro, cFat, cCHO, cVC) "
                            "VALUES ('192001', '豆油', 100, 899, 0, 99.9, 0, 0)"));
    // Rice's amino row holds proline 7.5 under cPro and lysine 242; the totals report this proline
    // as cPro1.
    db->exec(QStringLiteral("INSERT INTO TAminoElement (cFoodCode, cPro, cLys) VALUES ('011201', 7.5, 242)"));
}

std::unique_ptr<TRecipe> tst_uTRecipe::recipe(const QString &code, double servings, QList<QPair<QString, double>> lines)
{
    auto r = manager->NewRecipe();
    r->SetRCode(code);
    r->SetSpmc(QStringLiteral("米饭") + code);
    r->SetJgfs(servings);
    for (const auto &l : lines) {
        // AddItem returns the new line's index, and GetItem turns it into the line to fill.
        TRecipeItems *item = r->GetItem(r->AddItem());
        item->SetYldm(l.first);
        item->SetYlzl(l.second);
    }
    r->Insert();
    return r;
}

void tst_uTRecipe::newRecipeAndDuplicateCode()
{
    auto fresh = manager->NewRecipe();
    // A new recipe has no ID yet (-1) and starts at 1 serving.
    QCOMPARE(fresh->ID(), -1);
    QCOMPARE(fresh->cJgfs(), 1.0);
    auto first = recipe(QStringLiteral("4Z00001"), 1, {{QStringLiteral("011201"), 0.1}});
    fresh->SetRCode(QStringLiteral("4Z00001"));
    fresh->GetItem(fresh->AddItem())->SetYlzl(0.2);
    try {
        // The code is already stored, so the save is refused with a message and the ID stays -1.
        fresh->Insert();
        QFAIL("a second recipe 4Z00001 was stored");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("标准食谱信息已经存在！"));
    }
    QCOMPARE(fresh->ID(), -1);
    // Codes compare without regard to letter case.
    fresh->SetRCode(QStringLiteral("4z00001"));
    // The lower-case code is refused too, and neither failed attempt left a recipe or a line
    // behind.
    QVERIFY_THROWS_EXCEPTION(EDataError, fresh->Insert());
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipe")).toInt(), 1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipeItems")).toInt(), 1);
    // Its own code passes the check on update.
    first->SetSpmc(QStringLiteral("白米饭"));
    // Update runs the code check as well but lets a recipe keep its own code.
    first->Update();
    auto again = manager->NewRecipe();
    again->SetID(first->ID());
    // Reloading by ID gives the new name and the single stored line.
    again->Load();
    QCOMPARE(again->cSpmc(), QStringLiteral("白米饭"));
    QCOMPARE(again->GetItemCount(), 1);
}

// 0.25 kg of a food with 100 kcal per 100 g, 2 servings: 100 / 100 x 0.25 x 1000 / 2 = 125 kcal;
// proline (amino cPro) 7.5 / 100 x 250 / 2 = 9.375 as cPro1; oil has no amino row and adds none.
void tst_uTRecipe::totalsPerServing()
{
    // With 2 servings, rice at 0.25 kg gives 125 kcal and oil at 0.01 kg gives 899 / 100 x 10 / 2
    // = 44.95 kcal; protein is 10 / 100 x 250 / 2 = 12.5 and lysine 242 / 100 x 250 / 2 = 302.5.
    auto r = recipe(QStringLiteral("4Z00001"), 2, {{QStringLiteral("011201"), 0.25}, {QStringLiteral("192001"), 0.01}});
    auto totals = r->OpenNutrientTotals();
    QCOMPARE(totals->RecordCount(), 1);
    QCOMPARE(totals->FieldByName(QStringLiteral("cEncal")).AsFloat(), 125.0 + 899.0 / 100 * 10 / 2);
    QCOMPARE(totals->FieldByName(QStringLiteral("cPro")).AsFloat(), 12.5);
    QCOMPARE(totals->FieldByName(QStringLiteral("cPro1")).AsFloat(), 9.375);
    QCOMPARE(totals->FieldByName(QStringLiteral("cLys")).AsFloat(), 302.5);
    // No servings: no sums, and no division by zero.
    r->SetJgfs(0);
    r->Update();
    auto none = r->OpenNutrientTotals();
    QVERIFY(none->FieldByName(QStringLiteral("cEncal")).IsNull());
}

// The one-query totals and the running analysis agree once both are rounded to two decimals;
// fat lands on a half cent: 1.005 / 100 x 100 g = 1.005 -> 1.01.
void tst_uTRecipe::totalsEqualLineByLineAnalysis()
{
    auto r = recipe(QStringLiteral("4Z00001"), 1, {{QStringLiteral("011201"), 0.1}});
    auto totals = r->OpenNutrientTotals();
    TNutrientAnalysis a;
    // The same rice line added by hand as a 100 g portion (0.1 kg, 1 serving); only these three
    // columns are compared.
    a.AddFood(QStringLiteral("午餐"), {{QStringLiteral("cEncal"), 100}, {QStringLiteral("cPro"), 10}, {QStringLiteral("cFat"), 1.005}}, 100);
    for (const QString &c : {QStringLiteral("cEncal"), QStringLiteral("cPro"), QStringLiteral("cFat")})
        QCOMPARE(RoundTo2(totals->FieldByName(c).AsFloat()), a.Total(c));
    QCOMPARE(a.Total(QStringLiteral("cFat")), 1.01);
}

void tst_uTRecipe::removedLineIsGoneAfterSave()
{
    auto r = recipe(QStringLiteral("4Z00001"), 1, {{QStringLiteral("011201"), 0.1}, {QStringLiteral("192001"), 0.005}});
    // The rice line is flagged and an oil line of 0.002 added; Update deletes the flagged line and
    // inserts the new one, leaving 2 lines and no rice.
    r->GetItem(0)->SetDeleteFlag(true);
    TRecipeItems *added = r->GetItem(r->AddItem());
    added->SetYldm(QStringLiteral("192001"));
    added->SetYlzl(0.002);
    r->Update(); // the recipe itself is unchanged: only its lines are written
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipeItems WHERE cRecipeID = %1").arg(r->ID())).toInt(), 2);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipeItems WHERE cYldm = '011201'")).toInt(), 0);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipeItems WHERE cRecipeID = %1 AND cYlzl = 0.002").arg(r->ID())).toInt(), 1);
}

void tst_uTRecipe::failedLineLeavesNoRecipe()
{
    // The trigger refuses any line whose food code is 'bad'; PostgreSQL needs a trigger function,
    // while SQLite uses a WHEN clause with RAISE(ABORT).
    if (db->isPostgres()) {
        db->exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.cYldm = 'bad' THEN "
                                "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        db->exec(QStringLiteral("CREATE TRIGGER t_refuse BEFORE INSERT ON TRecipeItems FOR EACH ROW EXECUTE FUNCTION refuse()"));
    } else {
        db->exec(QStringLiteral("CREATE TRIGGER t_refuse BEFORE INSERT ON TRecipeItems WHEN NEW.cYldm = 'bad' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    auto r = manager->NewRecipe();
    r->SetRCode(QStringLiteral("4Z00001"));
    TRecipeItems *ok = r->GetItem(r->AddItem());
    ok->SetYldm(QStringLiteral("011201"));
    ok->SetYlzl(0.1);
    TRecipeItems *bad = r->GetItem(r->AddItem());
    bad->SetYldm(QStringLiteral("bad"));
    bad->SetYlzl(0.1);
    // The second line fails after the recipe and the first line were sent, yet the whole save is
    // undone: no recipe, no lines, and the ID is still -1.
    QVERIFY_THROWS_EXCEPTION(EDataError, r->Insert());
    QCOMPARE(r->ID(), -1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipe")).toInt(), 0);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipeItems")).toInt(), 0);
    // Once the bad code is corrected the same object can be saved again, which shows the failed
    // attempt left no partial rows or ID.
    bad->SetYldm(QStringLiteral("192001"));
    r->Insert(); // the retry stores the recipe and both lines once
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipeItems WHERE cRecipeID = %1").arg(r->ID())).toInt(), 2);
}

void tst_uTRecipe::deleteRefusedWhileMenuUsesIt()
{
    auto used = recipe(QStringLiteral("4Z00001"), 1, {{QStringLiteral("011201"), 0.1}});
    auto unused = recipe(QStringLiteral("4Z00002"), 1, {{QStringLiteral("011201"), 0.1}});
    db->exec(QStringLiteral("INSERT INTO TMenu (cMenuCode, cSpmc) VALUES ('2A00001', '糖尿病食谱')"));
    // The menu line points at the used recipe through cRecipeID, and the refusal message names
    // that menu.
    db->exec(QStringLiteral("INSERT INTO TMenuItems (cMenuID, cCb, cRecipeID, cMffs) VALUES (1, '午餐', %1, 1)").arg(used->ID()));
    try {
        used->Delete();
        QFAIL("a recipe in use was deleted");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("标准食谱已经被营养食谱“糖尿病食谱”使用，不能删除！"));
    }
    // Deleting the unused recipe also removes its line, so one recipe and one line remain.
    unused->Delete();
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipe")).toInt(), 1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipeItems")).toInt(), 1);
}

void tst_uTRecipe::codes()
{
    // With no recipes stored, the first code is 4Z00001.
    QCOMPARE(manager->GetNewRecipeCode(), QStringLiteral("4Z00001"));
    recipe(QStringLiteral("4Z00009"), 1, {});
    // After 4Z00009 comes 4Z00010: the highest stored number plus one, padded to five digits.
    QCOMPARE(manager->GetNewRecipeCode(), QStringLiteral("4Z00010"));
}

void tst_uTRecipe::printQueryScalesToServings()
{
    auto r = recipe(QStringLiteral("4Z00001"), 4, {{QStringLiteral("011201"), 2}});
    TClientDataSet ds(db->connection());
    // Rescales the 2 kg line from 4 servings to 10: 2 / 4 x 10 = 5.
    ds.SetCommandText(r->GetPrintSQL(10));
    ds.Open();
    QCOMPARE(ds.RecordCount(), 1);
    QCOMPARE(ds.FieldByName(QStringLiteral("cYlzl_Print")).AsFloat(), 5.0);
    QCOMPARE(ds.FieldByName(QStringLiteral("cPrint_Jgfs")).AsFloat(), 10.0);
}

void tst_uTRecipe::copyIsNew()
{
    auto r = recipe(QStringLiteral("4Z00001"), 1, {{QStringLiteral("011201"), 0.1}});
    // PrepareCopy clears the IDs of the recipe and its lines and puts 复件 before the name, so
    // Insert stores a second recipe; it needs a fresh code, since the old one would be refused.
    r->PrepareCopy();
    QCOMPARE(r->ID(), -1);
    QCOMPARE(r->cSpmc(), QStringLiteral("复件 米饭4Z00001"));
    QCOMPARE(r->GetItem(0)->ID(), -1);
    r->SetRCode(manager->GetNewRecipeCode());
    r->Insert();
    // Two line rows now: the original's and the copy's.
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipeItems")).toInt(), 2);
}

// A code imported twice: the one-query totals, the food look-up by code and the line-by-line
// values all take the first row, so the recipe totals and the editor's analysis agree.
void tst_uTRecipe::duplicateFoodCodeCountsOnce()
{
    // Second rows for 011201 in the food and amino tables, and two fat rows whose cSFA are 0.4
    // then 9.9; a value from any later row must never appear.
    db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal, cPro) VALUES ('011201', '稻米(二)', 999, 99)"));
    db->exec(QStringLiteral("INSERT INTO TAminoElement (cFoodCode, cPro, cLys) VALUES ('011201', 99, 999)"));
    db->exec(QStringLiteral("INSERT INTO TFatElement (cFoodCode, cFat, cSFA) VALUES ('011201', 50, 0.4)"));
    db->exec(QStringLiteral("INSERT INTO TFatElement (cFoodCode, cFat, cSFA) VALUES ('011201', 50, 9.9)"));
    auto r = recipe(QStringLiteral("4Z00001"), 1, {{QStringLiteral("011201"), 0.1}});
    auto totals = r->OpenNutrientTotals();
    // 100 kcal from the first food row, not 999; proline 7.5, not 99; cSFA 0.4, not 9.9.
    QCOMPARE(totals->FieldByName(QStringLiteral("cEncal")).AsFloat(), 100.0);
    QCOMPARE(totals->FieldByName(QStringLiteral("cPro1")).AsFloat(), 7.5);
    QCOMPARE(totals->FieldByName(QStringLiteral("cSFA")).AsFloat(), 0.4);

    // The look-up by code also finds the first food row, named 稻米.
    auto food = NewConnectedObject<Tdb_FoodElement>(db->connection());
    food->SetFoodCode(QStringLiteral("011201"));
    food->LoadByFoodCode();
    QCOMPARE(food->cFD_name(), QStringLiteral("稻米"));

    // Protein of the food table and proline of the amino-acid table in one set of values.
    const QHash<QString, double> values = TNutrientAnalysis::FoodValues(db->connection(), QStringLiteral("011201"));
    TNutrientAnalysis a;
    a.AddFood(QString(), values, 100);
    for (const QString &c : {QStringLiteral("cEncal"), QStringLiteral("cPro"), QStringLiteral("cPro1"), QStringLiteral("cLys"),
                             QStringLiteral("cSFA"), QStringLiteral("cFat")})
        QCOMPARE(a.Total(c), RoundTo2(totals->FieldByName(c).AsFloat()));
    // Oil has no amino row, so its values hold no lysine key at all rather than a zero.
    QVERIFY(!TNutrientAnalysis::FoodValues(db->connection(), QStringLiteral("192001")).contains(QStringLiteral("cLys")));
}

// An editor reads its foods one after another through one reader, or all of them at once first:
// each food gets the values a fresh look-up gives (of a code imported twice, the first row's; of a
// code that differs from a food's only in letter case, none), and nothing of the food read before it.
void tst_uTRecipe::readerReadsEachFoodAlone()
{
    // Two fat rows for rice (the first with cSFA 0.2), a second rice food row, and a food coded A1
    // in upper case.
    db->exec(QStringLiteral("INSERT INTO TFatElement (cFoodCode, cFat, cSFA) VALUES ('011201', 0.8, 0.2)"));
    db->exec(QStringLiteral("INSERT INTO TFatElement (cFoodCode, cFat, cSFA) VALUES ('011201', 0.9, 7.7)"));
    db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal, cPro) VALUES ('011201', '稻米(二)', 999, 99)"));
    db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal) VALUES ('A1', '自制', 5)"));
    // The codes repeat and include an unknown code and a case variant, so the reader is checked on
    // revisits, misses and letter case.
    const QStringList codes = {QStringLiteral("011201"), QStringLiteral("192001"), QStringLiteral("011201"),
                               QStringLiteral("999999"), QStringLiteral("192001"), QStringLiteral("a1"),
                               QStringLiteral("A1")};
    // The first pass reads food by food; the second calls Prefetch on the whole list first.
    for (const bool atOnce : {false, true}) {
        TFoodValuesReader reader(db->connection());
        if (atOnce)
            reader.Prefetch(codes);
        for (const QString &code : codes) {
            // Both sources start at the same -2, so equal results mean both calls reported the
            // same source.
            int source = -2, freshSource = -2;
            const QHash<QString, double> values = reader.Read(code, &source);
            QCOMPARE(values, TNutrientAnalysis::FoodValues(db->connection(), code, &freshSource));
            QCOMPARE(source, freshSource);
            QCOMPARE(values.contains(QStringLiteral("cLys")), code == QLatin1String("011201"));
            QCOMPARE(values.value(QStringLiteral("cSFA"), -1), code == QLatin1String("011201") ? 0.2 : -1.0);
            // Only the unknown code and lower-case a1 read empty; A1 itself is found.
            QCOMPARE(values.isEmpty(), code == QLatin1String("999999") || code == QLatin1String("a1"));
        }
    }
    // A fresh reader returns rice's amino proline under cPro1: 7.5.
    QCOMPARE(TFoodValuesReader(db->connection()).Read(QStringLiteral("011201")).value(QStringLiteral("cPro1")), 7.5);
}

QTEST_GUILESS_MAIN(tst_uTRecipe)
#include "tst_uTRecipe.moc"
