// Group catering, 24-hour recalls and customised menus on the program's own windows: 团体膳食管理
// with 10 men and 30 women aged 30 entered in the member editor, the group DRIs view of the saved
// list (40人, 2175 kcal), a group menu of a food with an edible part below 100 % printed for the 40
// persons and evaluated; then in a patient's clinic yesterday's recall of two foods chosen in the
// food picker, saved, listed and previewed, a second recall of the same day refused, and a
// customised menu copied from a one-day menu, evaluated, saved and listed. With KVS_SHOT_DIR set,
// each step leaves a picture there.
#include "ShellFixture.h"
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
    void addGroup(TfmOrganizationMember *list, int sexIndex, int age, int count, const QString &shotName);
    void addLine(Tfm24hDietaryRecall *editor, const QString &meal, const QString &dish, const QString &food, double grams,
                 const QString &shotName);
    static void addMenuLine(TfmBriefnessMenu *editor, const QString &meal, const QString &dish, const QString &food, double grams);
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

void tst_wGroupRecallScenario::addGroup(TfmOrganizationMember *list, int sexIndex, int age, int count, const QString &shotName)
{
    WhenModal<TfmOrgannizationMemberItem>([=](TfmOrgannizationMemberItem *editor) {
        child<QComboBox>(editor, "cbbSex")->setCurrentIndex(sexIndex);
        child<QSpinBox>(editor, "edtAge")->setValue(age);
        child<QComboBox>(editor, "cbbPAL")->setCurrentText(QStringLiteral("轻"));
        child<QSpinBox>(editor, "edtNum")->setValue(count);
        TShellFixture::shot(editor, shotName);
        child<QPushButton>(editor, "btnDetailSave")->click();
    });
    child<QToolButton>(list, "btnAdd")->click();
}

void tst_wGroupRecallScenario::addLine(Tfm24hDietaryRecall *editor, const QString &meal, const QString &dish,
                                       const QString &food, double grams, const QString &shotName)
{
    WhenModal<Tfm24hDietaryRecallItem>([=](Tfm24hDietaryRecallItem *item) {
        child<QComboBox>(item, "cmbCb")->setCurrentText(meal);
        child<QLineEdit>(item, "edtCpmc")->setText(dish);
        AnswerFoodPicker(food);
        child<QToolButton>(item, "btnODProduct")->click();
        child<TvxCurEdit>(item, "edtSwzl")->SetAsFloat(grams);
        TShellFixture::shot(item, shotName);
        child<QPushButton>(item, "btnDetailSave")->click();
    });
    child<QToolButton>(editor, "btnAdd")->click();
}

void tst_wGroupRecallScenario::addMenuLine(TfmBriefnessMenu *editor, const QString &meal, const QString &dish,
                                           const QString &food, double grams)
{
    auto *cb = child<QComboBox>(editor, "cmbCb");
    cb->setCurrentIndex(cb->findText(meal));
    AnswerFoodPicker(food);
    child<QToolButton>(editor, "btnODProduct")->click();
    child<QLineEdit>(editor, "edtCpmc")->setText(dish);
    child<TvxCurEdit>(editor, "edtSwzl")->SetAsFloat(grams);
    child<QPushButton>(editor, "btnDetailSave")->click();
}

// Steps through the wizard to its results as an operator would, taking the first standard the
// search offers where it asks for one, and closes it with 完成. Answers the pages it showed.
QList<int> tst_wGroupRecallScenario::walkWizard(TfmNutritionalAssessmentWizard *wizard, const QString &shotPrefix)
{
    QList<int> pages;
    wizard->resize(1000, 640);
    for (int step = 0; step < 6 && wizard->CurrentPage() != TfmNutritionalAssessmentWizard::pgResult; ++step) {
        pages << wizard->CurrentPage();
        if (wizard->CurrentPage() == TfmNutritionalAssessmentWizard::pgDRIs) {
            child<QPushButton>(wizard, "btnQuery")->click();
            child<TvxStringGrid>(wizard, "GrdDRIsManager")->SetCurrentCell(1, 1);
        }
        if (wizard->CurrentPage() == TfmNutritionalAssessmentWizard::pgSetup)
            TShellFixture::shot(wizard, shotPrefix + QStringLiteral("_setup"));
        child<QPushButton>(wizard, "btnNext")->click();
    }
    pages << wizard->CurrentPage();
    TShellFixture::shot(wizard, shotPrefix + QStringLiteral("_result"));
    child<QTabWidget>(wizard, "PageControl2")->setCurrentIndex(1);
    TShellFixture::shot(wizard, shotPrefix + QStringLiteral("_chart"));
    child<QPushButton>(wizard, "btnFunction")->click();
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
        module->resize(1400, 900);
        TfmOrganizationMember *list = nullptr;
        // A failed check must still close the module window, or the modal loop never ends.
        if (!QTest::qWaitFor([&] { return (list = module->RightPanel()->findChild<TfmOrganizationMember *>()) != nullptr; }, TestModal::kLaterMs)) {
            module->close();
            QFAIL("the member list did not open");
        }
        addGroup(list, 0, 30, 10, QStringLiteral("01_member_men"));
        addGroup(list, 1, 30, 30, QStringLiteral("02_member_women"));
        members = child<QLabel>(list, "lblTotal")->text();
        TShellFixture::shot(module, QStringLiteral("03_member_list"));
        child<QToolButton>(list, "btnSaveAndClose")->click();

        module->FunctionPanel()->GetButton(1)->click();
        auto *view = module->RightPanel()->findChild<TfmOrganizationDRIs *>();
        if (!view || !view->isVisible()) {
            module->close();
            QFAIL("the group DRIs view did not open");
        }
        total = view->MemberCount();
        energy = view->Value(QStringLiteral("edtEncal"));
        TShellFixture::shot(module, QStringLiteral("04_group_dris"));

        module->FunctionPanel()->GetButton(2)->click();
        TfmOrganizationMenuManager *menus = nullptr;
        if (!QTest::qWaitFor([&] { return (menus = module->RightPanel()->findChild<TfmOrganizationMenuManager *>()) != nullptr; }, TestModal::kLaterMs)) {
            module->close();
            QFAIL("the group menu list did not open");
        }
        WhenModal<TfmOrganizationMenu>([&](TfmOrganizationMenu *editor) {
            editor->resize(1300, 820);
            child<QLineEdit>(editor, "edtSpmc")->setText(QStringLiteral("职工午餐"));
            addMenuLine(editor, QStringLiteral("午餐"), QStringLiteral("蒸蛋羹"), QStringLiteral("鸡蛋"), 88);
            raw = child<TvxStringGrid>(editor, "grdODetail")->GetCellByKey(QStringLiteral("#cYljgqz"), 1).toDouble();
            menuEnergy = editor->findChild<TNutrientAnalysisPanel *>()->Value(QStringLiteral("edtEncal"));
            TShellFixture::shot(editor, QStringLiteral("04b_group_menu"));
            child<QToolButton>(editor, "btnSaveAndClose")->click();
            menuCode = child<QLineEdit>(editor, "edtBMCode")->text();
            WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
                ++previews;
                preview->resize(1000, 760);
                TShellFixture::shot(preview, QStringLiteral("04c_group_menu_preview"));
                preview->close();
            });
            child<QToolButton>(editor, "btnPrint")->click();
            WhenModal<TfmNutritionalAssessmentWizard>(
                [&](TfmNutritionalAssessmentWizard *wizard) { pages = walkWizard(wizard, QStringLiteral("04d_group_menu_na")); });
            child<QToolButton>(editor, "btnNA")->click();
            editor->close();
        });
        child<QToolButton>(menus, "btnNew")->click();
        listedMenu = child<TvxStringGrid>(menus, "GrdBriefnessManager")->GetCellByKey(QStringLiteral("cSpmc"), 1);
        TShellFixture::shot(module, QStringLiteral("04e_group_menu_list"));
        module->close();
    });
    f->controller->toState(asStateOrganization);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(members, QStringLiteral("团体人员：40人"));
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
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        window->resize(1400, 900);
        child<TvxStringGrid>(window, "GrdPatientManager")->SetCurrentCell(1, 1);
        window->btnViewClick();
        child<QToolButton>(window, "btnNA")->click();
        auto *clinic = window->findChild<TfmNutritionalAssessmentManager *>();
        child<QTabWidget>(clinic, "pgc1")->setCurrentIndex(0);
        child<QToolButton>(clinic, "btnDietaryRecallAdd")->click();
        auto *editor = child<QWidget>(clinic, "pnlSSHG")->findChild<Tfm24hDietaryRecall *>();
        QVERIFY(editor);
        addLine(editor, QStringLiteral("早餐"), QStringLiteral("煮鸡蛋"), QStringLiteral("鸡蛋"), 50, QStringLiteral("05_recall_line"));
        addLine(editor, QStringLiteral("午餐"), QStringLiteral("米饭"), QStringLiteral("稻米"), 150, QStringLiteral("06_recall_line2"));
        TShellFixture::shot(window, QStringLiteral("07_recall_lines"));
        child<QToolButton>(editor, "btnSaveAndClose")->click();
        listed = child<TvxStringGrid>(clinic, "grdSSHG")->GetCellByKey(QStringLiteral("cDate"), 1);
        child<QTabWidget>(editor, "pgcMain")->setCurrentIndex(1);
        energy = editor->findChild<TNutrientAnalysisPanel *>()->Value(QStringLiteral("edtEncal"));
        TShellFixture::shot(window, QStringLiteral("08_recall_saved_analysis"));
        WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
            ++previews;
            preview->resize(1000, 760);
            TShellFixture::shot(preview, QStringLiteral("09_recall_preview"));
            preview->close();
        });
        child<QToolButton>(editor, "btnPrint")->click();

        // A second recall of the same day.
        child<QToolButton>(clinic, "btnDietaryRecallAdd")->click();
        auto *second = child<QWidget>(clinic, "pnlSSHG")->findChild<Tfm24hDietaryRecall *>();
        addLine(second, QStringLiteral("晚餐"), QStringLiteral("米饭"), QStringLiteral("稻米"), 100, QStringLiteral("10_second_line"));
        f->messages->sink().entries.clear();
        child<QToolButton>(second, "btnSaveAndClose")->click();
        refusal = f->messages->texts();
        TShellFixture::shot(window, QStringLiteral("11_second_refused"));

        // A customised menu copied from the one-day menu, evaluated, saved and listed.
        auto *tabs = child<QTabWidget>(clinic, "pgc1");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("定制食谱"))
                tabs->setCurrentIndex(i);
        WhenModal<TfmBriefnessMenu_patient>([&](TfmBriefnessMenu_patient *menu) {
            menu->resize(1300, 820);
            WhenModal<TfmSelectBriefnessMenu>([](TfmSelectBriefnessMenu *picker) {
                picker->resize(900, 560);
                child<TvxStringGrid>(picker, "grdBriefnessList")->SetCurrentCell(1, 1);
                TShellFixture::shot(picker, QStringLiteral("12_menu_picker"));
                child<QPushButton>(picker, "btnOK")->click();
            });
            menu->findChild<QAction *>(QStringLiteral("actSelectSource"))->trigger();
            copiedName = child<QLineEdit>(menu, "edtSpmc")->text();
            TShellFixture::shot(menu, QStringLiteral("13_menu_copied"));
            WhenModal<TfmNutritionalAssessmentWizard>(
                [&](TfmNutritionalAssessmentWizard *wizard) { pages = walkWizard(wizard, QStringLiteral("14_menu_na")); });
            child<QToolButton>(menu, "btnNA")->click();
            child<QToolButton>(menu, "btnSaveAndClose")->click();
            menu->close();
        });
        child<QToolButton>(clinic, "btnMenuAdd")->click();
        auto *menuList = child<TvxStringGrid>(clinic, "grdMenu");
        listedMenu = menuList->GetCellByKey(QStringLiteral("cMenuName"), 1);
        listedMenuType = menuList->GetCellByKey(QStringLiteral("cMenuTypeName"), 1);
        TShellFixture::shot(window, QStringLiteral("15_menu_listed"));
        window->close();
    });
    f->controller->toState(asStatePatient);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(listed, QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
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
