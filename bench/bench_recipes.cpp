// Recipe totals and the analyses the editors work out, on the embedded database (or the server
// of the test settings) with 8,800 foods (--foods N), timed on the editors' own path:
//   - a 20-line recipe's per-serving totals (one query; goal: under 5 ms);
//   - the recipe editor's first analysis in a newly made editor, as the operator opens one: a
//     stored 20-line recipe read into a new editor, then shown, every line's food read from the
//     composition tables and the analysis panel filled (goal: under 2 ms);
//   - the one-day menu editor's first analysis of a stored 40-line menu, the same way (goal:
//     under 2 ms);
//   - each editor opened whole from its list, a new editor every time: the list read again and
//     put on the stored record, the editor made for it, shown and painted; beside the same editor
//     opened on a new record, so that what the stored record adds shows as the difference;
// beside the anchor of 40 food look-ups by code through one prepared statement. The openings take
// the two stored records in turn. The sides alternate over the runs (--runs N); min / median / max
// are printed beside the goal.
#include "BenchSupport.h"
#include "TestSupport.h"
#include "uTBriefnessMenu.h"
#include "uTFoodElement.h"
#include "uTNutrientAnalysis.h"
#include "uTRecipe.h"
#include "wBriefnessMenu.h"
#include "wRecipe.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    TTestDatabase db;
    const QStringList columns = TNutrientAnalysis::FoodColumns();
    const int foods = std::max(100, argValue(app.arguments(), QStringLiteral("--foods"), QStringLiteral("8800")).toInt());
    QRandomGenerator rng(42);
    {
        TTransactionGuard guard(db.connection());
        TClientDataSet ds(db.connection());
        QStringList params;
        for (const QString &c : columns)
            params << QLatin1Char(':') + c;
        ds.SetCommandText(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, %1) VALUES (:code, :name, 100, %2)")
                              .arg(columns.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
        TClientDataSet amino(db.connection());
        amino.SetCommandText(QStringLiteral("INSERT INTO TAminoElement (cFoodCode, cPro, cLys) VALUES (:code, :pro, :lys)"));
        for (int i = 0; i < foods; ++i) {
            const QString code = QStringLiteral("%1").arg(100000 + i);
            ds.SetParam(QStringLiteral("code"), code);
            ds.SetParam(QStringLiteral("name"), QStringLiteral("食物%1").arg(i));
            for (const QString &c : columns)
                ds.SetParam(c, rng.bounded(1000) / 10.0);
            ds.Execute();
            if (i % 2 == 0) {
                amino.SetParam(QStringLiteral("code"), code);
                amino.SetParam(QStringLiteral("pro"), rng.bounded(100) / 10.0);
                amino.SetParam(QStringLiteral("lys"), rng.bounded(1000) * 1.0);
                amino.Execute();
            }
        }
        guard.Commit();
    }
    // A food table in use on a server has its statistics (autovacuum gathers them after an
    // import); one filled a moment ago has none, and the planner then reads it whole for a few
    // codes.
    if (db.isPostgres())
        db.exec(QStringLiteral("ANALYZE TFoodElement, TAminoElement, TFatElement"));

    // Two stored recipes of 20 lines, shown in turn, so that every showing changes the panel.
    auto manager = db.engine()->NewObject<TRecipeManager>();
    std::unique_ptr<TRecipe> recipe;
    QList<int> recipeIDs;
    for (int k = 0; k < 2; ++k) {
        recipe = manager->NewRecipe();
        recipe->SetRCode(QStringLiteral("4Z0000%1").arg(k + 1));
        recipe->SetJgfs(4);
        for (int i = 0; i < 20; ++i) {
            TRecipeItems *line = recipe->GetItem(recipe->AddItem());
            line->SetYldm(QStringLiteral("%1").arg(100000 + rng.bounded(foods)));
            line->SetYlzl(0.05 + i * 0.01);
        }
        recipe->Insert();
        recipeIDs << recipe->ID();
    }

    // Two stored one-day menus of 40 lines, ten a meal, shown in turn.
    const QStringList meals = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")};
    auto menus = db.engine()->NewObject<TBriefnessMenuManager>();
    QStringList menuCodes;
    QList<int> menuIDs;
    for (int k = 0; k < 2; ++k) {
        auto menu = menus->NewBriefnessMenu();
        menu->SetBMCode(menus->GetNewMenuCode(bmkGeneral));
        menu->SetSpmc(QStringLiteral("四餐一日"));
        for (int i = 0; i < 40; ++i) {
            TBriefnessMenuItem *line = menu->GetItem(menu->AddItem());
            const QString code = QStringLiteral("%1").arg(100000 + rng.bounded(foods));
            if (k == 0)
                menuCodes << code;
            line->SetCb(meals[i / 10]);
            line->SetCpmc(QStringLiteral("菜品%1").arg(i));
            line->SetFoodCode(code);
            line->SetFoodName(QStringLiteral("食物%1").arg(code));
            line->SetSwzl(50 + i % 5 * 20);
        }
        menu->Insert();
        menuIDs << menu->ID();
    }

    // The editors as the operator opens them from their lists, a new one at every opening: the
    // list read again and put on the record, the editor made for its row (the record, its lines
    // and their foods read, the analysis panel filled), shown and painted. Beside each, the same
    // editor opened for a new record (no lines, no analysis): what the stored record adds is the
    // record's reading and its analysis.
    std::unique_ptr<QWidget> editor;
    const auto openEditor = [&](auto *records, int id, auto make) {
        if (id >= 0) {
            records->List()->Open();
            records->List()->DataSet()->Locate(QStringLiteral("cID"), id);
        }
        editor = make(id >= 0 ? 1 : -1);
        editor->show();
        editor->repaint();
    };
    const auto openRecipe = [&](int id) {
        openEditor(manager.get(), id, [&](int row) { return std::make_unique<TfmRecipe>(nullptr, manager.get(), TEditorCallback(), row); });
    };
    const auto openMenu = [&](int id) {
        openEditor(menus.get(), id, [&](int row) { return std::make_unique<TfmBriefnessMenu>(nullptr, menus.get(), TEditorCallback(), row); });
    };

    // The anchor: the 40 look-ups by code through one prepared statement.
    QSqlQuery lookup(db.connection()->Database());
    lookup.setForwardOnly(true);
    lookup.prepare(QStringLiteral("SELECT * FROM TFoodElement WHERE cFoodCode = :code ORDER BY cID"));

    const int runs = std::max(3, argValue(app.arguments(), QStringLiteral("--runs"), QStringLiteral("60")).toInt());
    const TLoadSpan load;
    TStats totals{{}, 3}, recipeAnalysis{{}, 3}, dayAnalysis{{}, 3}, recipeOpen{{}, 2}, recipeNew{{}, 2}, menuOpen{{}, 2}, menuNew{{}, 2}, lookups{{}, 3};
    double sink = 0;
    // The sides take turns, so that the machine's load falls on all of them alike.
    for (int r = 0; r < runs; ++r) {
        totals.add(timed([&] {
            auto rows = recipe->OpenNutrientTotals();
            sink += rows->FieldByName(QStringLiteral("cEncal")).AsFloat();
        }));
        const bool storedFirst = r % 2 == 0;
        for (const bool stored : {storedFirst, !storedFirst}) {
            (stored ? recipeOpen : recipeNew).add(timed([&] { openRecipe(stored ? recipeIDs[r % 2] : -1); }));
            editor.reset();
            (stored ? menuOpen : menuNew).add(timed([&] { openMenu(stored ? menuIDs[r % 2] : -1); }));
            if (stored)
                sink += static_cast<TfmBriefnessMenu *>(editor.get())->Analysis().EnergyMJ();
            editor.reset();
        }
        // The analysis alone in a newly made editor: the stored record read into it untimed,
        // then shown (its food values read afresh and the panel filled).
        {
            auto fresh = std::make_unique<TfmRecipe>(nullptr, manager.get(), TEditorCallback(), -1);
            fresh->Recipe()->SetID(recipeIDs[r % 2]);
            fresh->Recipe()->Load();
            recipeAnalysis.add(timed([&] { fresh->FillControls(); }));
        }
        {
            auto fresh = std::make_unique<TfmBriefnessMenu>(nullptr, menus.get(), TEditorCallback(), -1);
            fresh->Menu()->SetID(menuIDs[r % 2]);
            fresh->Menu()->Load();
            dayAnalysis.add(timed([&] { fresh->FillControls(); }));
            sink += fresh->Analysis().EnergyMJ();
        }
        lookups.add(timed([&] {
            for (const QString &code : menuCodes) {
                lookup.bindValue(QStringLiteral(":code"), code);
                lookup.exec();
                if (lookup.next())
                    sink += lookup.value(0).toInt();
                lookup.finish();
            }
        }));
    }
    const auto added = [](const TStats &stored, const TStats &empty) {
        return QStringLiteral("%1 ms").arg(stored.median() - empty.median(), 0, 'f', 2);
    };

    out << "engine: " << TTestDatabase::engineName() << ", " << foods << " foods, " << runs << " runs\n";
    out << "20-line recipe totals (one query):                         " << totals.text() << "  goal: under 5 ms\n";
    out << "recipe editor's first analysis in a newly made editor:     " << recipeAnalysis.text() << "  goal: under 2 ms\n";
    out << "one-day menu's first analysis in a newly made editor:      " << dayAnalysis.text() << "  goal: under 2 ms\n";
    out << "recipe editor opened on a stored 20-line recipe, painted:  " << recipeOpen.text() << "\n";
    out << "  the same editor opened on a new recipe:                  " << recipeNew.text() << "\n";
    out << "  what the stored recipe adds (medians):                   " << added(recipeOpen, recipeNew) << "\n";
    out << "one-day menu editor opened on a stored 40-line menu:       " << menuOpen.text() << "\n";
    out << "  the same editor opened on a new menu:                    " << menuNew.text() << "\n";
    out << "  what the stored menu adds (medians):                     " << added(menuOpen, menuNew) << "\n";
    out << "  anchor: 40 food look-ups by code, one prepared statement: " << lookups.text() << "\n";
    out << load.text() << "\n";
    return sink > 0 ? 0 : 1;
}
