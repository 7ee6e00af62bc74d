// A dietitian builds a nutrition menu on the program's own windows and evaluates it: the menu list
// of the recipe module, a new menu of a standard recipe (two portions at breakfast, one at lunch)
// chosen in the recipe picker, save, 营养评价 against the standard of a woman of 18 late in
// pregnancy with light activity found by the search, the coloured table and the chart, the print
// preview; then a one-day menu evaluated the same way. With KVS_SHOT_DIR set, each step leaves a
// picture there.
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTRecipe.h"
#include "uTReportPrinting.h"
#include "uTdb_BriefnessMenu.h"
#include "uTDRIs.h"
#include "wMenu.h"
#include "wMenuManager.h"
#include "wModuleKvs.h"
#include "wNutrientAnalysisPanel.h"
#include "wNutritionalAssessmentWizard.h"
#include "wReportPreview.h"
#include "wSelectRecipe.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"
#include "wqrFuntionPanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

class tst_wMenuScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuEvaluated();

private:
    void shot(QWidget *w, const QString &name);
    void addLine(TfmMenu *editor, const QString &meal, double portions);
    //! From the welcome page to the printed result, choosing the standard by the search.
    void evaluate(TfmNutritionalAssessmentWizard *wizard, const QString &prefix, bool chooseStandard);
    std::unique_ptr<TShellFixture> f;
    QStringList printed;
};

void tst_wMenuScenario::init()
{
    f = std::make_unique<TShellFixture>();
    InstallReportPreview();
    InstallReportPrinting();
    f->controller->toState(asStateStart);
}

void tst_wMenuScenario::cleanup()
{
    f.reset();
    ReportPrinting::SetPrinter({});
}

void tst_wMenuScenario::shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KVS_SHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void tst_wMenuScenario::addLine(TfmMenu *editor, const QString &meal, double portions)
{
    child<QComboBox>(editor, "cmbCb")->setCurrentText(meal);
    WhenModal<TfmSelectRecipe>([this](TfmSelectRecipe *picker) {
        child<QLineEdit>(picker, "edtName")->setText(QStringLiteral("番茄"));
        child<TvxStringGrid>(picker, "grdSelectRecipe")->SetCurrentCell(1, 1);
        shot(picker, QStringLiteral("02_recipe_picker"));
        child<QPushButton>(picker, "btnOK")->click();
    });
    child<QToolButton>(editor, "btnODProduct")->click();
    child<TvxCurEdit>(editor, "edtMffs")->SetAsFloat(portions);
    child<QPushButton>(editor, "btnDetailSave")->click();
}

void tst_wMenuScenario::evaluate(TfmNutritionalAssessmentWizard *wizard, const QString &prefix, bool chooseStandard)
{
    wizard->resize(1000, 640);
    shot(wizard, prefix + QStringLiteral("_1_welcome"));
    child<QPushButton>(wizard, "btnNext")->click();
    if (chooseStandard) {
        QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgDRIs));
        child<QTabBar>(wizard, "pgDRIS")->setCurrentIndex(1); // 女性
        child<QComboBox>(wizard, "edtAge_Min")->setEditText(QStringLiteral("18"));
        child<QComboBox>(wizard, "cboPL")->setCurrentText(QStringLiteral("晚期"));
        child<QComboBox>(wizard, "cboPAL")->setCurrentText(QStringLiteral("轻"));
        child<QPushButton>(wizard, "btnQuery")->click();
        auto *standards = child<TvxStringGrid>(wizard, "GrdDRIsManager");
        standards->SetCurrentCell(2, 1);
        shot(wizard, prefix + QStringLiteral("_2_standard_found"));
        QCOMPARE(standards->GetCellByKey(QStringLiteral("cPL"), 1), QStringLiteral("孕妇(晚期)"));
        QCOMPARE(standards->RowCount() - 2, 1); // one row found (the last row holds the column keys)
        child<QPushButton>(wizard, "btnNext")->click();
    }
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgSetup));
    shot(wizard, prefix + QStringLiteral("_3_setup"));
    child<QPushButton>(wizard, "btnNext")->click();
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgResult));
    shot(wizard, prefix + QStringLiteral("_4_table"));
    child<QTabWidget>(wizard, "PageControl2")->setCurrentIndex(1);
    shot(wizard, prefix + QStringLiteral("_5_chart"));
    WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
        printed << prefix;
        preview->resize(1000, 760);
        shot(preview, prefix + QStringLiteral("_6_print_preview"));
        preview->close();
    });
    child<QPushButton>(wizard, "btnPrint")->click();
    child<QPushButton>(wizard, "btnFunction")->click();
}

// Would break if the module's menu list, the recipe picker, the menu analysis, the save with its
// code, the wizard's pages, search, evaluation, chart or print failed on the program's own windows.
void tst_wMenuScenario::menuEvaluated()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    TClientDataSet setup(Engine->Connection());
    for (const char *sql : {
             "INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cEncal, cEnJ, cPro, cFat, cCHO, cCa, cVC, cCh) VALUES "
             "('111101', '鸡蛋', 88, 144, 0.602, 13.3, 8.8, 2.8, 56, 0, 585), "
             "('045101', '番茄', 97, 20, 0.085, 0.9, 0.2, 4.0, 10, 19, 0), "
             "('192001', '豆油', 100, 899, 3.761, 0, 99.9, 0, 13, 0, 0)",
             "INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, cEncal, cEnJ, cPro, cFat, cCHO, cPCp, cPCf, cPCc, "
             "cCholesterol, cCa, cVC) VALUES "
             "(2, 18, 50, '孕妇(晚期)', '轻', 2300, 9.62, 85, 64, 320, 15, 25, 60, 300, 1000, 130), "
             "(2, 18, 50, '孕妇(早期)', '轻', 2100, 8.78, 70, 58, 300, 13, 25, 62, 300, 800, 100), "
             "(2, 18, 50, '', '轻', 2100, 8.78, 65, 58, 300, 12, 25, 63, 300, 800, 100)"}) {
        setup.SetCommandText(QString::fromUtf8(sql));
        setup.Execute();
    }
    // The recipe of the recipes scenario: egg 100 g, tomato 125 g, oil 5 g a serving.
    auto recipes = Engine->NewObject<TRecipeManager>();
    auto recipe = recipes->NewRecipe();
    recipe->SetRCode(recipes->GetNewRecipeCode());
    recipe->SetSpmc(QStringLiteral("番茄炒蛋"));
    recipe->SetJgfs(4);
    recipe->SetMfzl(230);
    for (const auto &[code, kg] : {std::pair{QStringLiteral("111101"), 0.4}, {QStringLiteral("045101"), 0.5},
                                   {QStringLiteral("192001"), 0.02}}) {
        TRecipeItems *line = recipe->GetItem(recipe->AddItem());
        line->SetYldm(code);
        line->SetYlmc(code);
        line->SetYlzl(kg);
    }
    recipe->Insert();

    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1400, 900);
        module->FunctionPanel()->GetButton(1)->click(); // 营养食谱
        QTRY_VERIFY_WITH_TIMEOUT(module->RightPanel()->findChild<TfmMenuManager *>(), TestModal::kLaterMs);
        auto *list = module->RightPanel()->findChild<TfmMenuManager *>();
        shot(module, QStringLiteral("01_menu_list"));

        WhenModal<TfmMenu>([&](TfmMenu *editor) {
            editor->resize(1400, 860);
            child<QLineEdit>(editor, "edtSpmc")->setText(QStringLiteral("普通膳食"));
            addLine(editor, QStringLiteral("早餐"), 2);
            addLine(editor, QStringLiteral("午餐"), 1);
            auto *analysis = editor->findChild<TNutrientAnalysisPanel *>();
            QCOMPARE(analysis->Value(QStringLiteral("edtEncal")), 3 * (144 + 25 + 44.95));
            QCOMPARE(analysis->Value(QStringLiteral("edtZc_encal")), 66.67);
            QCOMPARE(child<TvxCurEdit>(editor, "edtMfzl")->AsFloat(), 0.0); // the entry is empty again
            shot(editor, QStringLiteral("03_menu_lines"));
            child<QToolButton>(editor, "btnSaveAndClose")->click();
            QCOMPARE(child<QLineEdit>(editor, "edtMenuCode")->text(), QStringLiteral("2A00001"));
            child<QTabWidget>(editor, "pgMain")->setCurrentIndex(1);
            shot(editor, QStringLiteral("04_menu_saved_analysis"));

            WhenModal<TfmNutritionalAssessmentWizard>(
                [&](TfmNutritionalAssessmentWizard *wizard) { evaluate(wizard, QStringLiteral("05_menu"), true); });
            child<QToolButton>(editor, "btnNA")->click();
            editor->close();
        });
        child<QToolButton>(list, "btnNew")->click();
        auto *grid = child<TvxStringGrid>(list, "GrdMenuManager");
        QCOMPARE(grid->GetCellByKey(QStringLiteral("cMenuCode"), 1), QStringLiteral("2A00001"));
        shot(module, QStringLiteral("06_list_after"));
        module->close();
    });
    f->controller->toState(asStateRecipe);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));

    // A one-day menu evaluated the same way, against the standard it was customised for.
    auto oneDay = Engine->NewObject<Tdb_BriefnessMenu>();
    oneDay->Clear();
    oneDay->SetBMCode(QStringLiteral("PR00001"));
    oneDay->SetSpmc(QStringLiteral("孕晚期膳食"));
    oneDay->SetEdit_type(1);
    oneDay->SetEncal(2250);
    oneDay->SetPro(88);
    oneDay->SetFat(60);
    oneDay->SetCHO(330);
    oneDay->SetCa(900);
    oneDay->SetVC(150);
    oneDay->Insert();
    setup.SetCommandText(QStringLiteral("INSERT INTO TBriefnessMenuItems (cMenuID, cCb, cFoodCode, cFoodName, cSwzl) VALUES "
                                        "(%1, '早餐', '111101', '鸡蛋', 60), (%1, '午餐', '045101', '番茄', 200)")
                             .arg(oneDay->ID()));
    setup.Execute();
    auto standard = Engine->NewObject<TDRIs>();
    standard->Clear();
    WhenModal<TfmNutritionalAssessmentWizard>(
        [&](TfmNutritionalAssessmentWizard *wizard) { evaluate(wizard, QStringLiteral("07_oneday"), true); });
    ShowNutritionalAssessmentWizard(nullptr, oneDay.get(), standard.get());
    QCOMPARE(printed, (QStringList{QStringLiteral("05_menu"), QStringLiteral("07_oneday")}));
}

QTEST_MAIN(tst_wMenuScenario)
#include "tst_wMenuScenario.moc"
