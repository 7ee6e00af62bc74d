// Recipe totals and the one-day menu analysis on the embedded database with 8,800 foods: the time
// of one 20-line recipe's per-serving totals (one query) and of one analysis of a 40-line menu
// against 30 nutrients (each line's food looked up by code, then added). Goal: under 5 ms each.
#include "TestSupport.h"
#include "uTFoodElement.h"
#include "uTNutrientAnalysis.h"
#include "uTRecipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TTestDatabase db;
    const QStringList columns = TNutrientAnalysis::FoodColumns();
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
        for (int i = 0; i < 8800; ++i) {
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

    auto manager = db.engine()->NewObject<TRecipeManager>();
    auto recipe = manager->NewRecipe();
    recipe->SetRCode(QStringLiteral("4Z00001"));
    recipe->SetJgfs(4);
    for (int i = 0; i < 20; ++i) {
        TRecipeItems *line = recipe->GetItem(recipe->AddItem());
        line->SetYldm(QStringLiteral("%1").arg(100000 + rng.bounded(8800)));
        line->SetYlzl(0.05 + i * 0.01);
    }
    recipe->Insert();

    constexpr int runs = 200;
    QElapsedTimer t;
    t.start();
    double sink = 0;
    for (int r = 0; r < runs; ++r) {
        auto totals = recipe->OpenNutrientTotals();
        sink += totals->FieldByName(QStringLiteral("cEncal")).AsFloat();
    }
    const double totalsMs = t.nsecsElapsed() / 1e6 / runs;

    QList<QPair<QString, double>> menu;
    const QStringList meals = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")};
    for (int i = 0; i < 40; ++i)
        menu << qMakePair(QStringLiteral("%1").arg(100000 + rng.bounded(8800)), 50.0 + i);
    auto food = db.engine()->NewObject<TFoodElement>();
    t.restart();
    for (int r = 0; r < runs; ++r) {
        TNutrientAnalysis analysis;
        for (int i = 0; i < menu.size(); ++i) {
            food->SetFoodCode(menu[i].first);
            food->LoadByFoodCode();
            QHash<QString, double> values;
            for (const QString &c : columns)
                values.insert(c, food->Value(food->Def().IndexOf(c)).toDouble());
            analysis.AddFood(meals[i % 4], values, menu[i].second);
        }
        sink += analysis.EnergyMJ() + analysis.ProteinEnergyShare().value_or(0);
    }
    const double analysisMs = t.nsecsElapsed() / 1e6 / runs;
    t.restart();
    for (int r = 0; r < runs; ++r)
        for (int i = 0; i < menu.size(); ++i) {
            food->SetFoodCode(menu[i].first);
            food->LoadByFoodCode();
        }
    out << QStringLiteral("  of which look-ups: %1 ms\n").arg(t.nsecsElapsed() / 1e6 / runs, 0, 'f', 3);

    out << "engine: " << TTestDatabase::engineName() << ", 8800 foods\n";
    out << QStringLiteral("20-line recipe totals (one query): %1 ms\n").arg(totalsMs, 0, 'f', 3);
    out << QStringLiteral("40-line menu analysis, 30 nutrients: %1 ms\n").arg(analysisMs, 0, 'f', 3);
    return sink > 0 ? 0 : 1;
}
