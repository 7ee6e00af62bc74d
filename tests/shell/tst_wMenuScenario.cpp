// A dietitian builds a nutrition menu by hand on the program's own windows and evaluates it: the
// menu list of the recipe module, a new menu whose name is typed, a standard recipe chosen in the
// recipe picker by its typed name (two portions at breakfast, the line entered by Tab and Enter
// with the meal chosen by keyboard; one at lunch, by mouse, the recipe taken by a double click),
// save, the analysis tab, 营养评价 against the standard of a woman of 18 late in pregnancy with
// light activity found by the search (tab, age typed, stage and activity chosen in their lists),
// the coloured table and the chart, the print preview; then a one-day menu evaluated the same
// way. Every window is closed with its own button. With KVS_SHOT_DIR set, each step leaves a
// picture there.
#include "ShellFixture.h"
#include "Hand.h"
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
    //! A line of the standard recipe 番茄炒蛋: by keyboard (the meal's list, Tab to the picker,
    //! Space, Tab to the portions, Enter to 保存 and Enter) or by mouse.
    void addLine(TfmMenu *editor, const QString &meal, const QString &portions, bool byKeyboard);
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

void tst_wMenuScenario::addLine(TfmMenu *editor, const QString &meal, const QString &portions, bool byKeyboard)
{
    // The picker answered by hand: the name typed, the row taken by a click and 确定, or by a
    // double click.
    WhenModal<TfmSelectRecipe>([this, byKeyboard](TfmSelectRecipe *picker) {
        QVERIFY(activate(picker));
        typeInto(child<QLineEdit>(picker, "edtName"), QStringLiteral("番茄"));
        auto *recipes = child<TvxStringGrid>(picker, "grdSelectRecipe");
        QCOMPARE(recipes->GetCellByKey(QStringLiteral("cSpmc"), 1), QStringLiteral("番茄炒蛋"));
        f->shot(picker, QStringLiteral("02_recipe_picker"));
        if (byKeyboard) {
            clickRow(recipes, 1);
            click(child<QPushButton>(picker, "btnOK"));
        } else {
            doubleClickRow(recipes, 1, QStringLiteral("cSpmc"));
        }
        if (picker->isVisible()) {
            picker->reject();
            QFAIL("the recipe picker stayed open");
        }
    });
    chooseInCombo(child<QComboBox>(editor, "cmbCb"), meal, !byKeyboard);
    auto *pickButton = child<QToolButton>(editor, "btnODProduct");
    if (byKeyboard) {
        QCOMPARE(press(Qt::Key_Tab), pickButton);
        press(Qt::Key_Space);
        activate(editor);
        // The choice moves the focus on to the portions.
        QCOMPARE(QApplication::focusWidget(), child<TvxCurEdit>(editor, "edtMffs"));
        typeKeys(QApplication::focusWidget(), portions);
        QCOMPARE(press(Qt::Key_Return), child<QPushButton>(editor, "btnDetailSave"));
        press(Qt::Key_Return);
    } else {
        click(pickButton);
        activate(editor);
        typeInto(child<TvxCurEdit>(editor, "edtMffs"), portions);
        click(child<QPushButton>(editor, "btnDetailSave"));
    }
    QVERIFY(child<QLineEdit>(editor, "edtRecipeName")->text().isEmpty()); // stored: the entry row is empty again
}

void tst_wMenuScenario::evaluate(TfmNutritionalAssessmentWizard *wizard, const QString &prefix, bool chooseStandard)
{
    QVERIFY(activate(wizard));
    f->shot(wizard, prefix + QStringLiteral("_1_welcome"));
    click(child<QPushButton>(wizard, "btnNext"));
    if (chooseStandard) {
        QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgDRIs));
        QVERIFY(clickTab(child<QTabBar>(wizard, "pgDRIS"), QStringLiteral("女性")));
        auto *age = child<QComboBox>(wizard, "edtAge_Min");
        typeInto(age->isEditable() ? static_cast<QWidget *>(age->lineEdit()) : age, QStringLiteral("18"));
        QVERIFY(chooseInCombo(child<QComboBox>(wizard, "cboPL"), QStringLiteral("晚期"), true));
        QVERIFY(chooseInCombo(child<QComboBox>(wizard, "cboPAL"), QStringLiteral("轻"), false));
        click(child<QPushButton>(wizard, "btnQuery"));
        auto *standards = child<TvxStringGrid>(wizard, "GrdDRIsManager");
        QCOMPARE(standards->RowCount() - 2, 1); // one row found (the last row holds the column keys)
        QCOMPARE(standards->GetCellByKey(QStringLiteral("cPL"), 1), QStringLiteral("孕妇(晚期)"));
        clickRow(standards, 1);
        f->shot(wizard, prefix + QStringLiteral("_2_standard_found"));
        click(child<QPushButton>(wizard, "btnNext"));
    }
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgSetup));
    f->shot(wizard, prefix + QStringLiteral("_3_setup"));
    click(child<QPushButton>(wizard, "btnNext"));
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgResult));
    f->shot(wizard, prefix + QStringLiteral("_4_table"));
    QVERIFY(clickTab(child<QTabWidget>(wizard, "PageControl2"), QStringLiteral("比较图")));
    f->shot(wizard, prefix + QStringLiteral("_5_chart"));
    WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
        printed << prefix;
        f->shot(preview, prefix + QStringLiteral("_6_print_preview"));
        preview->close();
    });
    click(child<QPushButton>(wizard, "btnPrint"));
    activate(wizard);
    click(child<QPushButton>(wizard, "btnFunction"));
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

    QStringList listed;
    bool closed = false;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1366, 768);
        QVERIFY(activate(module));
        click(module->FunctionPanel()->GetButton(1)); // 营养食谱
        auto *list = moduleForm<TfmMenuManager>(module);
        if (!list) {
            click(moduleClose(module));
            QFAIL("the menu list did not open");
        }
        f->shot(module, QStringLiteral("01_menu_list"));

        WhenModal<TfmMenu>([&](TfmMenu *editor) {
            QVERIFY(activate(editor));
            typeInto(child<QLineEdit>(editor, "edtSpmc"), QStringLiteral("普通膳食"));
            addLine(editor, QStringLiteral("早餐"), QStringLiteral("2"), true);
            addLine(editor, QStringLiteral("午餐"), QStringLiteral("1"), false);
            auto *lines = child<TvxStringGrid>(editor, "grdODetail");
            QCOMPARE(lines->GetCellByKey(QStringLiteral("cCb"), 1), QStringLiteral("早餐"));
            QCOMPARE(lines->GetCellByKey(QStringLiteral("cCb"), 2), QStringLiteral("午餐"));
            auto *analysis = editor->findChild<TNutrientAnalysisPanel *>();
            QCOMPARE(analysis->Value(QStringLiteral("edtEncal")), 3 * (144 + 25 + 44.95));
            QCOMPARE(analysis->Value(QStringLiteral("edtZc_encal")), 66.67);
            QCOMPARE(child<TvxCurEdit>(editor, "edtMffs")->AsFloat(), 0.0); // the entry is empty again
            f->shot(editor, QStringLiteral("03_menu_lines"));
            click(child<QToolButton>(editor, "btnSaveAndClose"));
            QCOMPARE(child<QLineEdit>(editor, "edtMenuCode")->text(), QStringLiteral("2A00001"));
            QVERIFY(clickTab(child<QTabWidget>(editor, "pgMain"), QStringLiteral("营养分析")));
            f->shot(editor, QStringLiteral("04_menu_saved_analysis"));

            WhenModal<TfmNutritionalAssessmentWizard>(
                [&](TfmNutritionalAssessmentWizard *wizard) { evaluate(wizard, QStringLiteral("05_menu"), true); });
            click(child<QToolButton>(editor, "btnNA"));
            activate(editor);
            click(child<QToolButton>(editor, "btnClose"));
            closed = !editor->isVisible();
        });
        click(child<QToolButton>(list, "btnNew"));
        auto *grid = child<TvxStringGrid>(list, "GrdMenuManager");
        listed << grid->GetCellByKey(QStringLiteral("cMenuCode"), 1) << grid->GetCellByKey(QStringLiteral("cSpmc"), 1);
        f->shot(module, QStringLiteral("06_list_after"));
        click(moduleClose(module));
    });
    f->controller->toState(asStateRecipe);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QVERIFY(closed);
    QCOMPARE(listed, (QStringList{QStringLiteral("2A00001"), QStringLiteral("普通膳食")}));
    TClientDataSet stored(Engine->Connection());
    stored.SetCommandText(QStringLiteral("SELECT i.cCb, i.cMffs FROM TMenu m JOIN TMenuItems i ON i.cMenuID = m.cID "
                                         "WHERE m.cSpmc = '普通膳食' ORDER BY i.cMI_ID"));
    stored.Open();
    QStringList lines;
    for (; !stored.Eof(); stored.Next())
        lines << stored.Field(0).AsString() + QLatin1Char(' ') + QString::number(stored.Field(1).AsFloat());
    QCOMPARE(lines, (QStringList{QStringLiteral("早餐 2"), QStringLiteral("午餐 1")}));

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
