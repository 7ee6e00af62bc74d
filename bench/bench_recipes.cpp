// Recipe totals and the one-day menu analysis on the embedded database with 8,800 foods: the time
// of one 20-line recipe's per-serving totals (one query; goal: under 5 ms) and of one nutrient
// analysis of a day's 40 menu lines against 30 nutrients (each line's food looked up by code,
// then added; goal: under 2 ms), beside the anchor of the 40 look-ups alone. The sides alternate
// over the runs (--runs N); min / median / max are printed beside the goal.
#include "BenchSupport.h"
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

    QList<QPair<QString, double>> menu;
    const QStringList meals = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")};
    for (int i = 0; i < 40; ++i)
        menu << qMakePair(QStringLiteral("%1").arg(100000 + rng.bounded(8800)), 50.0 + i);
    auto food = db.engine()->NewObject<TFoodElement>();
    QList<int> positions;
    for (const QString &c : columns)
        positions << food->Def().IndexOf(c);

    const int runs = std::max(3, argValue(app.arguments(), QStringLiteral("--runs"), QStringLiteral("200")).toInt());
    TStats totals{{}, 3}, analysis{{}, 3}, lookups{{}, 3};
    double sink = 0;
    // The sides take turns, so that the machine's load falls on all of them alike.
    for (int r = 0; r < runs; ++r) {
        totals.add(timed([&] {
            auto rows = recipe->OpenNutrientTotals();
            sink += rows->FieldByName(QStringLiteral("cEncal")).AsFloat();
        }));
        analysis.add(timed([&] {
            TNutrientAnalysis day;
            for (int i = 0; i < menu.size(); ++i) {
                food->SetFoodCode(menu[i].first);
                food->LoadByFoodCode();
                QHash<QString, double> values;
                for (int c = 0; c < columns.size(); ++c)
                    values.insert(columns[c], food->Value(positions[c]).toDouble());
                day.AddFood(meals[i % 4], values, menu[i].second);
            }
            sink += day.EnergyMJ() + day.ProteinEnergyShare().value_or(0);
        }));
        lookups.add(timed([&] {
            for (int i = 0; i < menu.size(); ++i) {
                food->SetFoodCode(menu[i].first);
                food->LoadByFoodCode();
            }
        }));
    }

    out << "engine: " << TTestDatabase::engineName() << ", 8800 foods, " << runs << " runs\n";
    out << "20-line recipe totals (one query):      " << totals.text() << "  goal: under 5 ms\n";
    out << "one-day analysis, 40 lines x 30 nutrients: " << analysis.text() << "  goal: under 2 ms\n";
    out << "  anchor: the 40 food look-ups alone:   " << lookups.text() << "\n";
    return sink > 0 ? 0 : 1;
}
