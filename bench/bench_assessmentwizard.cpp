// The assessment wizard as the dietitian waits for it: opened on a patient, a stored 40-line
// one-day menu and a standard, from the wizard's making through 下一步 on each page to the result
// page shown by the event loop, with the 27 compared nutrients computed, stored, in the coloured
// table and in the bar chart (the two take turns on top), at 0, 10,000 and 100,000 patients in
// the register (goal: under 200 ms, flat in the number of patients). The anchor is the database
// work alone: the menu's and the standard's rows read and 27 rows inserted with one prepared
// statement in one transaction. The two sides alternate over the runs; min / median / max are
// printed beside the goal.
//
//   bench_assessmentwizard [--sizes 0,10000,100000] [--runs N]
#include "BenchSupport.h"
#include "TestSupport.h"
#include "uTDRIs.h"
#include "uTMenuAssessmentRun.h"
#include "uTPatientInfo.h"
#include "uTdb_BriefnessMenu.h"
#include "wNutritionalAssessmentWizard.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QTabWidget>
#include <QUuid>
#include <algorithm>
#include <cstdio>

namespace {

//! Adds in-use patients until the register holds count of them.
void fillPatients(TTestDatabase &db, int count)
{
    const int held = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo")).toInt();
    if (count <= held)
        return;
    db.exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender, cIDCard, cCaseNo, cNation, cInUse, "
                           "cCreatorID, cOperatorID, cPinyin) "
                           "WITH RECURSIVE n(i) AS (SELECT CAST(%1 AS INTEGER) UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                           "SELECT 'P' || CAST(i AS VARCHAR(12)), '病员' || CAST(i AS VARCHAR(12)), '男', "
                           "'110105' || CAST(i AS VARCHAR(12)), 'ZY' || CAST(i AS VARCHAR(12)), '汉族', 0, -1, -1, 'BY' FROM n")
                .arg(held + 1)
                .arg(count));
    // A register that grew to this size over months has been vacuumed and analysed long ago; a
    // server that has just taken the rows at once would do it in the middle of the runs.
    if (db.isPostgres())
        db.exec(QStringLiteral("VACUUM ANALYZE TPatientInfo"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("15")).toInt());
    const QStringList sizes = argValue(args, QStringLiteral("--sizes"), QStringLiteral("0,10000,100000")).split(QLatin1Char(','));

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

    const QString valuesSql = QStringLiteral(
        "SELECT cEncal, cEnJ, cPro, cPCp, cFat, cPCf, cCHO, cPCc, cDf, cCh, cVA, cVB1, cVB2, cNn, cVC, cVE, cFA, cCa, cP, cK, cNa, "
        "cMg, cFe, cZn, cSe, cCu, cMn FROM TBriefnessMenu WHERE cBM_ID = :id");
    std::printf("engine: %s, one-day menu of 40 lines\n", qPrintable(TTestDatabase::engineName()));
    for (const QString &size : sizes) {
        const int patients = size.toInt();
        fillPatients(db, patients);
        std::unique_ptr<TPatientInfo> patient;
        if (patients > 0) {
            patient = db.engine()->NewObject<TPatientInfo>();
            patient->SetID(db.scalar(QStringLiteral("SELECT MIN(cID) FROM TPatientInfo")).toInt());
            patient->Load();
        }
        const TLoadSpan load;
        TStats evaluation{{}, 1}, anchor{{}, 2};
        int shownRows = 0;
        bool reached = true;
        for (int i = 0; i < runs; ++i) {
            std::unique_ptr<TfmNutritionalAssessmentWizard> wizard;
            evaluation.add(timed([&] {
                wizard = std::make_unique<TfmNutritionalAssessmentWizard>(nullptr, patient.get(), standard.get(), menu.get());
                wizard->resize(900, 600);
                wizard->show();
                for (int step = 0; step < TfmNutritionalAssessmentWizard::kPageCount
                                   && wizard->CurrentPage() != TfmNutritionalAssessmentWizard::pgResult;
                     ++step)
                    wizard->btnNextClick();
                // The table and the chart take turns on top; the event loop paints the page.
                wizard->findChild<QTabWidget *>(QStringLiteral("PageControl2"))->setCurrentIndex(i % 2);
                QApplication::processEvents();
            }));
            reached = reached && wizard->CurrentPage() == TfmNutritionalAssessmentWizard::pgResult;
            auto *results = wizard->findChild<TvxStringGrid *>(QStringLiteral("grdMenuAssessmentResult"));
            shownRows = 0;
            for (int row = 1; row < results->RowCount() - 1; ++row)
                shownRows += results->GetCellByKey(QStringLiteral("cItemName"), row).isEmpty() ? 0 : 1;
            wizard.reset();
            anchor.add(timed([&] {
                TClientDataSet values(db.connection());
                values.SetCommandText(valuesSql);
                values.SetParam(QStringLiteral("id"), menu->ID());
                values.Open();
                TClientDataSet dris(db.connection());
                dris.SetCommandText(QStringLiteral("SELECT * FROM TDRIs WHERE cID = :id"));
                dris.SetParam(QStringLiteral("id"), standard->ID());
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

        std::printf("%d patients: wizard opened to the result table and chart painted (%d rows shown%s): %s (goal < 200 ms, flat)\n",
                    patients, shownRows, reached ? "" : ", the result page NOT reached", qPrintable(evaluation.text()));
        std::printf("%d patients: anchor, the two rows read and 27 rows inserted in one transaction: %s\n", patients,
                    qPrintable(anchor.text()));
        std::printf("%d patients: %s\n", patients, qPrintable(load.text()));
        std::fflush(stdout);
    }
    return 0;
}
