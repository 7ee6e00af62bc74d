// Group catering, 24-hour recalls and customised menus by hand on the program's own windows:
// 团体膳食管理 with 10 men and 30 women aged 30 entered in the member editor (sex and activity
// chosen in their lists, age and head count typed; one group by keyboard, one by mouse), the
// group DRIs view of the saved list (40人, 2175 kcal), a group menu of a food with an edible part
// below 100 % printed for the 40 persons and evaluated; then in a patient's clinic yesterday's
// recall of two foods (meal chosen, dish typed, food chosen in the food picker, weight typed; one
// line by Tab and Enter, one by mouse), saved, listed and previewed, a second recall of the same
// day refused, and a customised menu copied from a one-day menu through the 食谱来源 menu,
// evaluated, saved and listed. Every window is closed with its own button. With KVS_SHOT_DIR set,
// each step leaves a picture there.
#include "ShellFixture.h"
#include "Hand.h"
#include "TestModal.h"
#include "uTBriefnessMenu.h"
#include "uTPatientInfoManager.h"
#include "uTReportPrinting.h"
#include "uTvxSystemSettings.h"
#include "w24hDietaryRecall.h"
#include "w24hDietaryRecallItem.h"
#include "wBriefnessMenuManager.h"
#include "wBriefnessMenu_patient.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wModuleKvs.h"
#include "wNutrientAnalysisPanel.h"
#include "wNutritionalAssessmentManager.h"
#include "wNutritionalAssessmentWizard.h"
#include "wOrganizationDRIs.h"
#include "wOrganizationMenu.h"
#include "wOrganizationMember.h"
#include "wOrgannizationMemberItem.h"
#include "wReportPreview.h"
#include "wSelectBriefnessMenu.h"
#include "wSelectFood.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"
#include "wqrFuntionPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

class tst_wGroupRecallScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void groupOfFortyAndTheirDRIs();
    void yesterdaysRecall();

private:
    void addGroup(TfmOrganizationMember *list, const QString &sex, const QString &age, const QString &count, bool byKeyboard,
                  const QString &shotName);
    void addLine(Tfm24hDietaryRecall *editor, const QString &meal, const QString &dish, const QString &food,
                 const QString &grams, bool byKeyboard, const QString &shotName);
    //! The dish each line editor showed as it opened.
    QStringList dishesShown;
    static void addMenuLine(TfmBriefnessMenu *editor, const QString &meal, const QString &dish, const QString &food,
                            const QString &grams);
    static QList<int> walkWizard(TfmNutritionalAssessmentWizard *wizard, const QString &shotPrefix);
    std::unique_ptr<TShellFixture> f;
};

void tst_wGroupRecallScenario::init()
{
    f = std::make_unique<TShellFixture>();
    TfmNutritionalAssessmentManager::ScreenWidthHook = [] { return 1600; };
    InstallReportPreview();
    InstallReportPrinting();
    f->controller->toState(asStateStart);
}

void tst_wGroupRecallScenario::cleanup()
{
    f.reset();
    ReportPrinting::SetPrinter({});
    TfmNutritionalAssessmentManager::ScreenWidthHook = {};
}

void tst_wGroupRecallScenario::addGroup(TfmOrganizationMember *list, const QString &sex, const QString &age,
                                        const QString &count, bool byKeyboard, const QString &shotName)
{
    WhenModal<TfmOrgannizationMemberItem>([=](TfmOrgannizationMemberItem *editor) {
        QVERIFY(activate(editor));
        auto *sexBox = child<QComboBox>(editor, "cbbSex");
        auto *ageBox = child<QSpinBox>(editor, "edtAge");
        if (byKeyboard) {
            // The sex first in the Tab order: its list opened with F4; then Tab on through the
            // age, the activity's list, the head count, and Enter on 保存.
            QVERIFY(chooseInCombo(sexBox, sex, false));
            QVERIFY(tabAndType(ageBox, age));
            QVERIFY(chooseInCombo(child<QComboBox>(editor, "cbbPAL"), QStringLiteral("轻"), false));
            QVERIFY(tabAndType(child<QSpinBox>(editor, "edtNum"), count));
            TShellFixture::shot(editor, shotName);
            QCOMPARE(press(Qt::Key_Return), child<QPushButton>(editor, "btnDetailSave"));
            press(Qt::Key_Return);
        } else {
            QVERIFY(chooseInCombo(sexBox, sex, true));
            // The click lands on the 0 the age shows.
            auto *ageText = ageBox->findChild<QLineEdit *>();
            QTest::mouseClick(ageText, Qt::LeftButton, {}, QPoint(3, ageText->height() / 2));
            typeKeys(ageBox, age);
            QVERIFY(chooseInCombo(child<QComboBox>(editor, "cbbPAL"), QStringLiteral("轻"), true));
            typeInto(child<QSpinBox>(editor, "edtNum"), count);
            TShellFixture::shot(editor, shotName);
            click(child<QPushButton>(editor, "btnDetailSave"));
        }
        if (editor->isVisible()) {
            editor->reject();
            QFAIL("the member editor did not store the group");
        }
    });
    click(child<QToolButton>(list, "btnAdd"));
}

void tst_wGroupRecallScenario::addLine(Tfm24hDietaryRecall *editor, const QString &meal, const QString &dish,
                                       const QString &food, const QString &grams, bool byKeyboard, const QString &shotName)
{
    WhenModal<Tfm24hDietaryRecallItem>([=, this](Tfm24hDietaryRecallItem *item) {
        QVERIFY(activate(item));
        dishesShown << child<QLineEdit>(item, "edtCpmc")->text();
        AnswerFoodPicker(food);
        if (byKeyboard) {
            // Meal, dish, the food button (Space opens the picker), weight, Enter on 保存.
            QVERIFY(chooseInCombo(child<QComboBox>(item, "cmbCb"), meal, false));
            QVERIFY(tabAndType(child<QLineEdit>(item, "edtCpmc"), dish));
            // Tab goes past the food's code and name, shown read-only, to the button.
            QCOMPARE(press(Qt::Key_Tab), child<QToolButton>(item, "btnODProduct"));
            press(Qt::Key_Space);
            activate(item);
            // The choice moves the focus on to the weight.
            QCOMPARE(QApplication::focusWidget(), child<TvxCurEdit>(item, "edtSwzl"));
            typeKeys(QApplication::focusWidget(), grams);
            TShellFixture::shot(item, shotName);
            QCOMPARE(press(Qt::Key_Return), child<QPushButton>(item, "btnDetailSave"));
            press(Qt::Key_Return);
        } else {
            QVERIFY(chooseInCombo(child<QComboBox>(item, "cmbCb"), meal, true));
            // A new line keeps the dish of the line before: clicked into, selected, typed over.
            auto *dishBox = child<QLineEdit>(item, "edtCpmc");
            click(dishBox);
            QTest::keyClick(dishBox, Qt::Key_A, Qt::ControlModifier);
            typeKeys(dishBox, dish);
            click(child<QToolButton>(item, "btnODProduct"));
            activate(item);
            typeInto(child<TvxCurEdit>(item, "edtSwzl"), grams);
            TShellFixture::shot(item, shotName);
            click(child<QPushButton>(item, "btnDetailSave"));
        }
        if (item->isVisible()) {
            item->reject();
            QFAIL("the line editor did not store the line");
        }
    });
    click(child<QToolButton>(editor, "btnAdd"));
}

void tst_wGroupRecallScenario::addMenuLine(TfmBriefnessMenu *editor, const QString &meal, const QString &dish,
                                           const QString &food, const QString &grams)
{
    QVERIFY(chooseInCombo(child<QComboBox>(editor, "cmbCb"), meal, true));
    AnswerFoodPicker(food);
    click(child<QToolButton>(editor, "btnODProduct"));
    activate(editor);
    typeInto(child<QLineEdit>(editor, "edtCpmc"), dish);
    typeInto(child<TvxCurEdit>(editor, "edtSwzl"), grams);
    click(child<QPushButton>(editor, "btnDetailSave"));
}

// Steps through the wizard to its results as an operator would, taking the first standard the
// search offers where it asks for one, and closes it with 完成. Answers the pages it showed.
QList<int> tst_wGroupRecallScenario::walkWizard(TfmNutritionalAssessmentWizard *wizard, const QString &shotPrefix)
{
    QList<int> pages;
    activate(wizard);
    for (int step = 0; step < 6 && wizard->CurrentPage() != TfmNutritionalAssessmentWizard::pgResult; ++step) {
        pages << wizard->CurrentPage();
        if (wizard->CurrentPage() == TfmNutritionalAssessmentWizard::pgDRIs) {
            click(child<QPushButton>(wizard, "btnQuery"));
            clickRow(child<TvxStringGrid>(wizard, "GrdDRIsManager"), 1);
        }
        if (wizard->CurrentPage() == TfmNutritionalAssessmentWizard::pgSetup)
            TShellFixture::shot(wizard, shotPrefix + QStringLiteral("_setup"));
        click(child<QPushButton>(wizard, "btnNext"));
    }
    pages << wizard->CurrentPage();
    TShellFixture::shot(wizard, shotPrefix + QStringLiteral("_result"));
    clickTab(child<QTabWidget>(wizard, "PageControl2"), QStringLiteral("比较图"));
    TShellFixture::shot(wizard, shotPrefix + QStringLiteral("_chart"));
    click(child<QPushButton>(wizard, "btnFunction"));
    return pages;
}

// Would break if the member editor or list could not enter the groups, the save did not rebuild
// the group row, the group DRIs view showed something else than 40 persons at 2175 kcal, the group
// menu did not buy the edible part's raw weight, its print did not preview, or its evaluation did
// not reach its results against the group's standard.
void tst_wGroupRecallScenario::groupOfFortyAndTheirDRIs()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    TClientDataSet dris(Engine->Connection());
    dris.SetCommandText(QStringLiteral(
        "INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, cEncal, cPro, cVC, cRVp, cRVf) VALUES "
        "(1, 18, 50, '', '轻', 2400, 75, 100, '', ''), (1, 18, 50, '', '中', 2700, 80, 100, '', ''), "
        "(2, 18, 50, '', '轻', 2100, 65, 100, '', ''), (2, 18, 50, '', '中', 2300, 70, 100, '', '')"));
    dris.Execute();
    dris.SetCommandText(QStringLiteral("DELETE FROM TDRIs WHERE cAge_min = 18 AND cEncal NOT IN (2400, 2700, 2100, 2300)"));
    dris.Execute();
    dris.SetCommandText(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cEncal, cPro, cFat, cCHO, cProSource) "
                                       "VALUES ('111101', '鸡蛋', 88, 144, 13.3, 8.8, 2.8, 1)"));
    dris.Execute();
    QString total;
    QString members;
    double energy = 0;
    double raw = 0;
    double menuEnergy = 0;
    QString menuCode;
    QString listedMenu;
    int previews = 0;
    QList<int> pages;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1366, 768);
        QVERIFY(activate(module));
        // A failed check must still close the module window, or the modal loop never ends.
        auto *list = moduleForm<TfmOrganizationMember>(module);
        if (!list) {
            click(moduleClose(module));
            QFAIL("the member list did not open");
        }
        addGroup(list, QStringLiteral("男"), QStringLiteral("30"), QStringLiteral("10"), true, QStringLiteral("01_member_men"));
        addGroup(list, QStringLiteral("女"), QStringLiteral("30"), QStringLiteral("30"), false, QStringLiteral("02_member_women"));
        members = child<QLabel>(list, "lblTotal")->text();
        TShellFixture::shot(module, QStringLiteral("03_member_list"));
        click(child<QToolButton>(list, "btnSaveAndClose"));

        click(module->FunctionPanel()->GetButton(1));
        auto *view = moduleForm<TfmOrganizationDRIs>(module);
        if (!view) {
            click(moduleClose(module));
            QFAIL("the group DRIs view did not open");
        }
        total = view->MemberCount();
        energy = view->Value(QStringLiteral("edtEncal"));
        TShellFixture::shot(module, QStringLiteral("04_group_dris"));

        click(module->FunctionPanel()->GetButton(2));
        auto *menus = moduleForm<TfmOrganizationMenuManager>(module);
        if (!menus) {
            click(moduleClose(module));
            QFAIL("the group menu list did not open");
        }
        WhenModal<TfmOrganizationMenu>([&](TfmOrganizationMenu *editor) {
            QVERIFY(activate(editor));
            typeInto(child<QLineEdit>(editor, "edtSpmc"), QStringLiteral("职工午餐"));
            addMenuLine(editor, QStringLiteral("午餐"), QStringLiteral("蒸蛋羹"), QStringLiteral("鸡蛋"), QStringLiteral("88"));
            raw = child<TvxStringGrid>(editor, "grdODetail")->GetCellByKey(QStringLiteral("#cYljgqz"), 1).toDouble();
            menuEnergy = editor->findChild<TNutrientAnalysisPanel *>()->Value(QStringLiteral("edtEncal"));
            TShellFixture::shot(editor, QStringLiteral("04b_group_menu"));
            click(child<QToolButton>(editor, "btnSaveAndClose"));
            menuCode = child<QLineEdit>(editor, "edtBMCode")->text();
            WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
                ++previews;
                TShellFixture::shot(preview, QStringLiteral("04c_group_menu_preview"));
                preview->close();
            });
            click(child<QToolButton>(editor, "btnPrint"));
            WhenModal<TfmNutritionalAssessmentWizard>(
                [&](TfmNutritionalAssessmentWizard *wizard) { pages = walkWizard(wizard, QStringLiteral("04d_group_menu_na")); });
            click(child<QToolButton>(editor, "btnNA"));
            activate(editor);
            click(child<QToolButton>(editor, "btnClose"));
        });
        click(child<QToolButton>(menus, "btnNew"));
        listedMenu = child<TvxStringGrid>(menus, "GrdBriefnessManager")->GetCellByKey(QStringLiteral("cSpmc"), 1);
        TShellFixture::shot(module, QStringLiteral("04e_group_menu_list"));
        click(moduleClose(module));
    });
    f->controller->toState(asStateOrganization);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(members, QStringLiteral("团体人员：40人"));
    TClientDataSet groups(Engine->Connection());
    groups.SetCommandText(QStringLiteral("SELECT cSex, cAge, cPAL, cNum FROM TOrganzitionMember ORDER BY cSex"));
    groups.Open();
    QStringList stored;
    for (; !groups.Eof(); groups.Next())
        stored << QStringLiteral("%1 %2 %3 %4").arg(groups.Field(0).AsString(), groups.Field(1).AsString(),
                                                    groups.Field(2).AsString().trimmed(), groups.Field(3).AsString());
    QCOMPARE(stored, (QStringList{QStringLiteral("1 30 轻 10"), QStringLiteral("2 30 轻 30")}));
    QVERIFY(f->messages->texts().contains(QStringLiteral("团体成员保存成功！")));
    QCOMPARE(total, QStringLiteral("40人"));
    QCOMPARE(energy, 2175.0);
    QCOMPARE(Engine->Settings()->GetInteger(QStringLiteral("ORGANIZATION_MEMBER")), 40);
    // 88 g eaten of an egg that is 88 % edible: 100 g bought; the analysis counts what is eaten.
    QCOMPARE(raw, 100.0);
    QCOMPARE(menuEnergy, 126.72);
    QVERIFY(!menuCode.isEmpty());
    QCOMPARE(listedMenu, QStringLiteral("职工午餐"));
    QCOMPARE(previews, 1);
    // The group's own standard is used: no patient, menu or standard is asked for.
    QCOMPARE(pages, (QList<int>{TfmNutritionalAssessmentWizard::pgWelcome, TfmNutritionalAssessmentWizard::pgSetup,
                                TfmNutritionalAssessmentWizard::pgResult}));
}

// Would break if the clinic's + did not open a recall of yesterday, the line editor or the food
// picker could not fill a line, the saved recall were not listed by its day, the preview failed,
// a second recall of the same day were stored, or a customised menu could not be copied from a
// one-day menu, evaluated against a standard chosen in the wizard, saved and listed in the clinic.
void tst_wGroupRecallScenario::yesterdaysRecall()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    TClientDataSet foods(Engine->Connection());
    foods.SetCommandText(QStringLiteral(
        "INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cWater, cEncal, cEnJ, cPro, cFat, cCHO, cCa, cVC) VALUES "
        "('111101', '鸡蛋', 88, 74.1, 144, 0.602, 13.3, 8.8, 2.8, 56, 0), "
        "('011201', '稻米', 100, 13.3, 346, 1.448, 7.4, 0.8, 77.9, 13, 0)"));
    foods.Execute();
    auto patients = Engine->NewObject<TPatientInfoManager>();
    auto patient = patients->NewPatientInfo();
    patient->SetName(QStringLiteral("陈明"));
    patient->SetGender(QStringLiteral("男"));
    patient->SetBirth(QDate(1956, 5, 12));
    patient->SetCaseNo(QStringLiteral("ZY20240518"));
    patient->Insert();
    TClientDataSet standards(Engine->Connection());
    standards.SetCommandText(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, cEncal, cPro, cFat, cCHO, cVC, cRVp, cRVf) "
                                            "VALUES (1, 65, 80, '', '轻', 2050, 65, 57, 300, 100, '', '')"));
    standards.Execute();
    auto menus = Engine->NewObject<TBriefnessMenuManager>();
    auto oneDay = menus->NewBriefnessMenu();
    oneDay->Clear();
    oneDay->SetBMCode(menus->GetNewMenuCode(bmkGeneral));
    oneDay->SetSpmc(QStringLiteral("低盐膳食"));
    for (const auto &[meal, code, name, grams] : {std::tuple{QStringLiteral("早餐"), QStringLiteral("111101"), QStringLiteral("鸡蛋"), 50.0},
                                                  {QStringLiteral("午餐"), QStringLiteral("011201"), QStringLiteral("稻米"), 150.0}}) {
        auto *line = oneDay->GetItem(oneDay->AddItem());
        line->SetCb(meal);
        line->SetCpmc(name);
        line->SetFoodCode(code);
        line->SetFoodName(name);
        line->SetSwzl(grams);
    }
    oneDay->Insert();

    QString listed;
    double energy = 0;
    int previews = 0;
    QStringList refusal;
    QString copiedName;
    QList<int> pages;
    QString listedMenu;
    QString listedMenuType;
    QStringList lines;
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        window->resize(1366, 768);
        QVERIFY(activate(window));
        clickRow(child<TvxStringGrid>(window, "GrdPatientManager"), 1);
        click(child<QToolButton>(window, "btnNA"));
        auto *clinic = window->findChild<TfmNutritionalAssessmentManager *>();
        if (!clinic || !clinic->isVisible()) {
            click(child<QToolButton>(window, "btnClose"));
            QFAIL("the clinic did not open");
        }
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("24h膳食回顾")));
        click(child<QToolButton>(clinic, "btnDietaryRecallAdd"));
        auto *editor = child<QWidget>(clinic, "pnlSSHG")->findChild<Tfm24hDietaryRecall *>();
        QVERIFY(editor);
        addLine(editor, QStringLiteral("早餐"), QStringLiteral("煮鸡蛋"), QStringLiteral("鸡蛋"), QStringLiteral("50"), true,
                QStringLiteral("05_recall_line"));
        addLine(editor, QStringLiteral("午餐"), QStringLiteral("米饭"), QStringLiteral("稻米"), QStringLiteral("150"), false,
                QStringLiteral("06_recall_line2"));
        auto *recallLines = editor->findChild<TvxStringGrid *>();
        for (int row = 1; row <= 2; ++row)
            lines << recallLines->GetCellByKey(QStringLiteral("cCb"), row) + QLatin1Char(' ')
                         + recallLines->GetCellByKey(QStringLiteral("cCpmc"), row) + QLatin1Char(' ')
                         + recallLines->GetCellByKey(QStringLiteral("#cSwzl"), row);
        TShellFixture::shot(window, QStringLiteral("07_recall_lines"));
        click(child<QToolButton>(editor, "btnSaveAndClose"));
        listed = child<TvxStringGrid>(clinic, "grdSSHG")->GetCellByKey(QStringLiteral("cDate"), 1);
        QVERIFY(clickTab(child<QTabWidget>(editor, "pgcMain"), QStringLiteral("营养分析")));
        energy = editor->findChild<TNutrientAnalysisPanel *>()->Value(QStringLiteral("edtEncal"));
        TShellFixture::shot(window, QStringLiteral("08_recall_saved_analysis"));
        WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
            ++previews;
            TShellFixture::shot(preview, QStringLiteral("09_recall_preview"));
            preview->close();
        });
        click(child<QToolButton>(editor, "btnPrint"));
        activate(window);

        // A second recall of the same day.
        click(child<QToolButton>(clinic, "btnDietaryRecallAdd"));
        auto *second = child<QWidget>(clinic, "pnlSSHG")->findChild<Tfm24hDietaryRecall *>();
        addLine(second, QStringLiteral("晚餐"), QStringLiteral("米饭"), QStringLiteral("稻米"), QStringLiteral("100"), false,
                QStringLiteral("10_second_line"));
        f->messages->sink().entries.clear();
        click(child<QToolButton>(second, "btnSaveAndClose"));
        refusal = f->messages->texts();
        TShellFixture::shot(window, QStringLiteral("11_second_refused"));

        // A customised menu copied from the one-day menu, evaluated, saved and listed.
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("定制食谱")));
        WhenModal<TfmBriefnessMenu_patient>([&](TfmBriefnessMenu_patient *menu) {
            QVERIFY(activate(menu));
            WhenModal<TfmSelectBriefnessMenu>([](TfmSelectBriefnessMenu *picker) {
                QVERIFY(activate(picker));
                clickRow(child<TvxStringGrid>(picker, "grdBriefnessList"), 1);
                TShellFixture::shot(picker, QStringLiteral("12_menu_picker"));
                click(child<QPushButton>(picker, "btnOK"));
            });
            // 食谱来源 drops its menu; 从食谱复制 is clicked in it.
            click(child<QToolButton>(menu, "btnTree"));
            auto *sources = child<QMenu>(menu, "pmMenu");
            QVERIFY(QTest::qWaitFor([sources] { return sources->isVisible(); }));
            settle();
            QTest::mouseClick(sources, Qt::LeftButton, {},
                              sources->actionGeometry(menu->findChild<QAction *>(QStringLiteral("actSelectSource"))).center());
            activate(menu);
            copiedName = child<QLineEdit>(menu, "edtSpmc")->text();
            TShellFixture::shot(menu, QStringLiteral("13_menu_copied"));
            WhenModal<TfmNutritionalAssessmentWizard>(
                [&](TfmNutritionalAssessmentWizard *wizard) { pages = walkWizard(wizard, QStringLiteral("14_menu_na")); });
            click(child<QToolButton>(menu, "btnNA"));
            activate(menu);
            click(child<QToolButton>(menu, "btnSaveAndClose"));
            click(child<QToolButton>(menu, "btnClose"));
        });
        click(child<QToolButton>(clinic, "btnMenuAdd"));
        auto *menuList = child<TvxStringGrid>(clinic, "grdMenu");
        listedMenu = menuList->GetCellByKey(QStringLiteral("cMenuName"), 1);
        listedMenuType = menuList->GetCellByKey(QStringLiteral("cMenuTypeName"), 1);
        TShellFixture::shot(window, QStringLiteral("15_menu_listed"));
        click(child<QToolButton>(window, "btnClose"));
    });
    f->controller->toState(asStatePatient);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(listed, QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(lines, (QStringList{QStringLiteral("早餐 煮鸡蛋 50"), QStringLiteral("午餐 米饭 150")}));
    // A new line starts from the dish of the line entered before it.
    QCOMPARE(dishesShown, (QStringList{QString(), QStringLiteral("煮鸡蛋"), QString()}));
    QCOMPARE(energy, 72.0 + 519.0);
    QCOMPARE(previews, 1);
    QCOMPARE(refusal, QStringList{QStringLiteral("24h膳食回顾保存失败！24h膳食回顾信息已经存在！")});
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM T24hDietaryRecall")), 1);
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems")), 2);

    QCOMPARE(copiedName, QStringLiteral("低盐膳食 - 陈明"));
    // The patient is known and the menu is the editor's: only the standard is asked for.
    QCOMPARE(pages, (QList<int>{TfmNutritionalAssessmentWizard::pgWelcome, TfmNutritionalAssessmentWizard::pgDRIs,
                                TfmNutritionalAssessmentWizard::pgSetup, TfmNutritionalAssessmentWizard::pgResult}));
    QCOMPARE(listedMenu, copiedName);
    QCOMPARE(listedMenuType, QStringLiteral("定制食谱"));
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM TMenuAssessment WHERE cMenuType = 2")), 1);
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems")), 4);
}

QTEST_MAIN(tst_wGroupRecallScenario)
#include "tst_wGroupRecallScenario.moc"
