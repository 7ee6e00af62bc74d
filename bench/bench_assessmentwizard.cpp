// The assessment wizard as the dietitian waits for it: from 下一步 on the standard setup page of a
// 40-line one-day menu to the result page shown, with the 27 compared nutrients computed, stored,
// in the coloured table and in the bar chart, both painted (goal: under 100 ms). The anchor is
// the database work alone: the menu's and the standard's rows read and 27 rows inserted with one
// prepared statement in one transaction. The two sides alternate over the runs; min / median /
// max are printed beside the goal.
//
//   bench_assessmentwizard [--runs N]
#include "BenchSupport.h"
#include "TestSupport.h"
#include "uTDRIs.h"
#include "uTMenuAssessmentRun.h"
#include "uTdb_BriefnessMenu.h"
#include "wNutritionalAssessmentWizard.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QChartView>
#include <QTabWidget>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("15")).toInt());

    TTestDatabase db;
    auto menu = db.engine()->NewObject<Tdb_BriefnessMenu>();
    menu->Clear();
    menu->SetBMCode(QStringLiteral("PR00001"));
    menu->SetSpmc(QStringLiteral("糖尿病餐"));
    menu->SetEdit_type(1);
    menu->SetEncal(1850);
    menu->SetPro(72);
    menu->SetFat(55);
    menu->SetCHO(260);
    menu->SetCa(650);
    menu->Insert();
    const QStringList meals = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")};
    for (int i = 0; i < 40; ++i)
        db.exec(QStringLiteral("INSERT INTO TBriefnessMenuItems (cMenuID, cCb, cFoodCode, cFoodName, cSwzl) VALUES (%1, '%2', '%3', "
                               "'食物%3', 50)")
                    .arg(menu->ID())
                    .arg(meals[i % 4])
                    .arg(10000 + i));
    db.exec(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, cEncal, cEnJ, cPro, cFat, cCHO, cPCp, cPCf, "
                           "cPCc, cCholesterol, cCa) VALUES (2, 18, 50, '', '轻', 2000, 8.37, 65, 60, 297.5, 13, 27, 60, 300, 800)"));
    auto standard = db.engine()->NewObject<TDRIs>();
    standard->SetID(db.scalar(QStringLiteral("SELECT MAX(cID) FROM TDRIs")).toInt());
    standard->Load();

    TfmNutritionalAssessmentWizard wizard(nullptr, nullptr, standard.get(), menu.get());
    wizard.resize(900, 600);
    wizard.show();
    QTest::qWaitForWindowExposed(&wizard);
    wizard.btnNextClick(); // welcome -> setup
    wizard.btnNextClick(); // the first evaluation stores the custom row of the setup page
    auto *results = wizard.findChild<TvxStringGrid *>(QStringLiteral("grdMenuAssessmentResult"));
    auto *chart = wizard.findChild<QChartView *>(QStringLiteral("DBChart1"));
    auto *tabs = wizard.findChild<QTabWidget *>(QStringLiteral("PageControl2"));

    const QString valuesSql = QStringLiteral(
        "SELECT cEncal, cEnJ, cPro, cPCp, cFat, cPCf, cCHO, cPCc, cDf, cCh, cVA, cVB1, cVB2, cNn, cVC, cVE, cFA, cCa, cP, cK, cNa, "
        "cMg, cFe, cZn, cSe, cCu, cMn FROM TBriefnessMenu WHERE cBM_ID = :id");
    TStats evaluation{{}, 2}, anchor{{}, 2};
    int shownRows = 0;
    for (int i = 0; i < runs; ++i) {
        wizard.btnPreClick(); // back to the setup page, untimed
        tabs->setCurrentIndex(i % 2); // the table and the chart take turns on top
        evaluation.add(timed([&] {
            wizard.btnNextClick();
            results->viewport()->repaint();
            chart->viewport()->repaint();
        }));
        shownRows = 0;
        for (int row = 1; row < results->RowCount() - 1; ++row)
            shownRows += results->GetCellByKey(QStringLiteral("cItemName"), row).isEmpty() ? 0 : 1;
        anchor.add(timed([&] {
            TClientDataSet values(db.connection());
            values.SetCommandText(valuesSql);
            values.SetParam(QStringLiteral("id"), menu->ID());
            values.Open();
            TClientDataSet dris(db.connection());
            dris.SetCommandText(QStringLiteral("SELECT * FROM TDRIs WHERE cID = :id"));
            dris.SetParam(QStringLiteral("id"), wizard.DRIs()->ID());
            dris.Open();
            const QString guid = QUuid::createUuid().toString(QUuid::WithBraces);
            TTransactionGuard guard(db.connection());
            TClientDataSet insert(db.connection());
            insert.SetCommandText(QStringLiteral("INSERT INTO TMenuAssessmentResult (cGUID, cItemName, cStandardValue, cValue, "
                                                 "cPercent, cAdjustValue) VALUES (:g, :n, :s, :v, :p, :a)"));
            for (const auto &item : uTMenuAssessmentRun::Items()) {
                const double s = dris.FieldByName(item.drisColumn).AsFloat();
                const double v = values.FieldByName(item.menuColumn).AsFloat();
                insert.SetParam(QStringLiteral("g"), guid);
                insert.SetParam(QStringLiteral("n"), item.name);
                insert.SetParam(QStringLiteral("s"), s);
                insert.SetParam(QStringLiteral("v"), v);
                insert.SetParam(QStringLiteral("p"), s == 0 ? 0 : v / s * 100);
                insert.SetParam(QStringLiteral("a"), v - s);
                insert.Execute();
            }
            guard.Commit();
        }));
    }

    std::printf("engine: %s, one-day menu of 40 lines, %d result rows shown\n", qPrintable(TTestDatabase::engineName()), shownRows);
    std::printf("wizard, 下一步 on the setup page to the result table and chart painted: %s (goal < 100 ms)\n",
                qPrintable(evaluation.text()));
    std::printf("anchor, the two rows read and 27 rows inserted in one transaction: %s\n", qPrintable(anchor.text()));
    return 0;
}
