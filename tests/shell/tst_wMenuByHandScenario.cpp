// One-day menus made by hand, with mouse and keyboard on the program's own windows: a general
// menu from the one-day menu list, a group menu from 团体膳食管理 and a patient's customised menu
// from the clinic's 定制食谱 page, each of three meals (the meal chosen in its list by keyboard or
// by mouse, the food in the picker, the dish and the weight typed), saved, evaluated in the
// wizard and printed, every window closed with its close button. Weights typed as 0.2 and 44.7
// stay so in the menus, the recipe editor and the patient form; a decimal point typed into the
// assessment's weight is refused with a message. With KVS_SHOT_DIR set, each step leaves a
// picture there.
#include "ShellWithPatient.h"
#include "Hand.h"
#include "TestModal.h"
#include "uTReportPrinting.h"
#include "uTvxSystemSettings.h"
#include "wBriefnessMenuManager.h"
#include "wBriefnessMenu_patient.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wModuleKvs.h"
#include "wNutritionalAssessment.h"
#include "wNutritionalAssessmentManager.h"
#include "wNutritionalAssessmentWizard.h"
#include "wOrganizationMenu.h"
#include "wRecipe.h"
#include "wRecipeManager.h"
#include "wReportPreview.h"
#include "wTvxCurEdit.h"
#include "wTvxInputs.h"
#include "wTvxStringGrid.h"
#include "wqrFuntionPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QWindow>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

//! The meal chosen in the meal list: entered by Tab from the control before it and chosen with
//! the arrow keys and Enter, or opened and chosen with the mouse. The group menu's list does not
//! drop down on entry: the keyboard opens it with F4.
void chooseMeal(TfmBriefnessMenu *editor, const QString &meal, bool byMouse)
{
    chooseInCombo(child<QComboBox>(editor, "cmbCb"), meal, byMouse);
}

struct TLine
{
    QString meal;
    QString food;
    QString dish;
    QString grams;
    bool mealByMouse;
};

const QList<TLine> kLines{{QStringLiteral("早餐"), QStringLiteral("牛奶"), QStringLiteral("热牛奶"), QStringLiteral("250"), false},
                          {QStringLiteral("午餐"), QStringLiteral("稻米"), QStringLiteral("米饭"), QStringLiteral("44.7"), true},
                          {QStringLiteral("晚餐"), QStringLiteral("豆油"), QStringLiteral("清炒时蔬"), QStringLiteral("0.2"), false}};

//! The three lines entered by hand, the menu saved, evaluated in the wizard (walked to its
//! results, closed with 完成), printed from the editor and closed with 关闭; done tells which of
//! the last two happened. Returns the weights the grid shows.
QStringList buildMenu(TShellFixture *f, TfmBriefnessMenu *editor, const QString &kind, QStringList &done)
{
    if (!activate(editor)) {
        editor->close();
        QTest::qFail("the editor is not the active window", __FILE__, __LINE__);
        return {};
    }
    typeInto(child<QLineEdit>(editor, "edtSpmc"), QStringLiteral("低盐一日食谱"));
    for (const TLine &line : kLines) {
        chooseMeal(editor, line.meal, line.mealByMouse);
        if (QTest::currentTestFailed()) {
            editor->close();
            return {};
        }
        AnswerFoodPicker(line.food);
        click(child<QToolButton>(editor, "btnODProduct"));
        activate(editor); // back from the picker
        typeInto(child<QLineEdit>(editor, "edtCpmc"), line.dish);
        typeInto(child<TvxCurEdit>(editor, "edtSwzl"), line.grams);
        click(child<QPushButton>(editor, "btnDetailSave"));
    }
    auto *grid = child<TvxStringGrid>(editor, "grdODetail");
    QStringList weights;
    for (int row = 1; row <= kLines.size(); ++row)
        weights << grid->GetCellByKey(QStringLiteral("#cSwzl"), row);
    f->shot(editor, kind + QStringLiteral("_1_three_meals"));

    click(child<QToolButton>(editor, "btnSaveAndClose"));
    f->shot(editor, kind + QStringLiteral("_2_saved"));
    WhenModal<TfmNutritionalAssessmentWizard>([&](TfmNutritionalAssessmentWizard *wizard) {
        for (int step = 0; step < 6 && wizard->CurrentPage() != TfmNutritionalAssessmentWizard::pgResult; ++step) {
            if (wizard->CurrentPage() == TfmNutritionalAssessmentWizard::pgDRIs) {
                click(child<QPushButton>(wizard, "btnQuery"));
                clickRow(child<TvxStringGrid>(wizard, "GrdDRIsManager"), 1);
            }
            click(child<QPushButton>(wizard, "btnNext"));
        }
        f->shot(wizard, kind + QStringLiteral("_3_evaluated"));
        if (wizard->CurrentPage() == TfmNutritionalAssessmentWizard::pgResult)
            done << QStringLiteral("evaluated");
        click(child<QPushButton>(wizard, "btnFunction"));
    });
    click(child<QToolButton>(editor, "btnNA"));
    WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
        done << QStringLiteral("printed");
        f->shot(preview, kind + QStringLiteral("_4_printed"));
        preview->close();
    });
    // The customised menu's 打印 opens the wizard; its own print is the label.
    click(child<QToolButton>(editor, kind == QStringLiteral("customised") ? "btnPrintLabel" : "btnPrint"));
    click(child<QToolButton>(editor, "btnClose"));
    return weights;
}

} // namespace

class tst_wMenuByHandScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void threeMealsByHand_data();
    void threeMealsByHand();
    void typedWeightsStay_data();
    void typedWeightsStay();
    void assessmentRefusesADecimalWeight();
    void idleLogoutDuringEvaluation();

private:
    //! The patient register, the first patient's clinic; the step runs on it, then 关闭.
    void inClinic(const std::function<void(TfmMedicalPatient *, TfmNutritionalAssessmentManager *)> &step);
    std::unique_ptr<TShellFixture> f;
};

void tst_wMenuByHandScenario::init()
{
    f = std::make_unique<TShellFixture>();
    TfmNutritionalAssessmentManager::ScreenWidthHook = [] { return 1600; };
    InstallReportPreview();
    InstallReportPrinting();
    f->controller->toState(asStateStart);
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    TClientDataSet data(Engine->Connection());
    data.SetCommandText(QStringLiteral(
        "INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cEncal, cEnJ, cPro, cFat, cCHO, cProSource) VALUES "
        "('011201', '稻米', 100, 346, 1.448, 7.4, 0.8, 77.9, 0), ('101101', '牛奶', 100, 54, 0.226, 3.0, 3.2, 3.4, 1), "
        "('192001', '豆油', 100, 899, 3.761, 0, 99.9, 0, 0)"));
    data.Execute();
    // A group standard (kept by the member list) and one for men that the wizard offers.
    data.SetCommandText(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, cEncal, cPro, cRVp, cRVf) VALUES "
                                       "(4, 18, 50, '', '轻', 2175, 70, '', ''), (1, 18, 50, '', '轻', 2400, 75, '', '')"));
    data.Execute();
    Engine->Settings()->SetValue(QStringLiteral("ORGANIZATION_MEMBER"), QStringLiteral("40"));
    AddAssessedPatient();
}

void tst_wMenuByHandScenario::cleanup()
{
    f.reset();
    ReportPrinting::SetPrinter({});
    TfmNutritionalAssessmentManager::ScreenWidthHook = {};
}

void tst_wMenuByHandScenario::inClinic(const std::function<void(TfmMedicalPatient *, TfmNutritionalAssessmentManager *)> &step)
{
    WhenModal<TfmMedicalPatient>([this, step](TfmMedicalPatient *window) {
        window->resize(1366, 768);
        QVERIFY(activate(window));
        clickRow(child<TvxStringGrid>(window, "GrdPatientManager"), 1);
        click(child<QToolButton>(window, "btnNA"));
        auto *clinic = window->findChild<TfmNutritionalAssessmentManager *>();
        if (clinic && clinic->isVisible())
            step(window, clinic);
        click(child<QToolButton>(window, "btnClose"));
        QVERIFY(clinic && !window->isVisible());
    });
    f->controller->toState(asStatePatient);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
}

void tst_wMenuByHandScenario::threeMealsByHand_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("codePrefix");
    QTest::newRow("general, from the one-day menu list") << "general" << "6J";
    QTest::newRow("group, from 团体膳食管理") << "group" << "6J";
    QTest::newRow("customised, from the clinic") << "customised" << "PR";
}

// Would break if the meal list trapped the operator, a weight typed into an edit showing 0 were
// added to the 0, a menu could not be saved, evaluated or printed from its editor, or a window
// could not be closed with its own button.
void tst_wMenuByHandScenario::threeMealsByHand()
{
    QFETCH(QString, kind);
    QFETCH(QString, codePrefix);
    QStringList weights;
    QStringList done;
    const auto inEditor = [&](TfmBriefnessMenu *editor) { weights = buildMenu(f.get(), editor, kind, done); };
    if (kind == QStringLiteral("customised")) {
        inClinic([&](TfmMedicalPatient *, TfmNutritionalAssessmentManager *clinic) {
            auto *tabs = child<QTabWidget>(clinic, "pgc1");
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == QStringLiteral("定制食谱"))
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
            QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("定制食谱"));
            WhenModal<TfmBriefnessMenu_patient>(inEditor);
            click(child<QToolButton>(clinic, "btnMenuAdd"));
            QCOMPARE(child<TvxStringGrid>(clinic, "grdMenu")->GetCellByKey(QStringLiteral("cMenuName"), 1),
                     QStringLiteral("低盐一日食谱"));
        });
    } else {
        const bool group = kind == QStringLiteral("group");
        WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
            module->resize(1366, 768);
            TfmBriefnessMenuManager *list = nullptr;
            if (group) {
                click(module->FunctionPanel()->GetButton(2));
                QTest::qWaitFor([&] { return (list = module->RightPanel()->findChild<TfmOrganizationMenuManager *>()) != nullptr; }, 30000);
            } else {
                QTest::qWaitFor([&] { return (list = module->RightPanel()->findChild<TfmBriefnessMenuManager *>()) != nullptr; }, 30000);
            }
            if (list) {
                if (group)
                    WhenModal<TfmOrganizationMenu>(inEditor);
                else
                    WhenModal<TfmBriefnessMenu>(inEditor);
                click(child<QToolButton>(list, "btnNew"));
            }
            click(moduleClose(module));
            QVERIFY(list);
        });
        f->controller->toState(group ? asStateOrganization : asStateBriefnessMenu);
        QTRY_COMPARE(int(CurrentState), int(asStateHome));
    }
    QCOMPARE(weights, (QStringList{QStringLiteral("250"), QStringLiteral("44.7"), QStringLiteral("0.2")}));
    QCOMPARE(done, (QStringList{QStringLiteral("evaluated"), QStringLiteral("printed")}));
    TClientDataSet saved(Engine->Connection());
    saved.SetCommandText(QStringLiteral("SELECT m.cBMCode, i.cCb, i.cSwzl FROM TBriefnessMenu m JOIN TBriefnessMenuItems i "
                                        "ON i.cMenuID = m.cBM_ID ORDER BY i.cBMI_ID"));
    saved.Open();
    QStringList lines;
    for (; !saved.Eof(); saved.Next()) {
        QVERIFY(saved.FieldByName(QStringLiteral("cBMCode")).AsString().startsWith(codePrefix));
        lines << saved.FieldByName(QStringLiteral("cCb")).AsString() + QLatin1Char(' ')
                     + QString::number(saved.FieldByName(QStringLiteral("cSwzl")).AsFloat());
    }
    QCOMPARE(lines, (QStringList{QStringLiteral("早餐 250"), QStringLiteral("午餐 44.7"), QStringLiteral("晚餐 0.2")}));
}

void tst_wMenuByHandScenario::typedWeightsStay_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::newRow("recipe, raw material 0.2 kg") << "recipe" << "edtYlzl" << "0.2";
    QTest::newRow("recipe, raw material 44.7 kg") << "recipe" << "edtYlzl" << "44.7";
    QTest::newRow("patient, weight 44.7 kg") << "patient" << "edtWeight" << "44.7";
    QTest::newRow("patient, weight 0.2 kg") << "patient" << "edtWeight" << "0.2";
    QTest::newRow("patient, height 76 cm") << "patient" << "edtHeight" << "76";
}

// Would break if a click into an edit showing 0 left the caret beside the 0 (0.2 becoming 2 or
// 00.2, 76 becoming 760) in the recipe editor or the patient form.
void tst_wMenuByHandScenario::typedWeightsStay()
{
    QFETCH(QString, form);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    double shown = -1;
    const auto typeAndRead = [&](QWidget *editor) {
        QVERIFY(activate(editor->window()));
        auto *number = child<TvxCurEdit>(editor, edit.toLatin1().constData());
        typeInto(number, typed);
        shown = number->AsFloat();
    };
    if (form == QStringLiteral("recipe")) {
        WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
            module->resize(1366, 768);
            TfmRecipeManager *list = nullptr;
            QTest::qWaitFor([&] { return (list = module->RightPanel()->findChild<TfmRecipeManager *>()) != nullptr; }, 30000);
            if (list) {
                WhenModal<TfmRecipe>([&](TfmRecipe *editor) {
                    typeAndRead(editor);
                    click(child<QToolButton>(editor, "btnClose"));
                });
                click(child<QToolButton>(list, "btnNew"));
            }
            click(moduleClose(module));
        });
        f->controller->toState(asStateRecipe);
    } else {
        // The patient form is part of the register's window.
        WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
            window->resize(1366, 768);
            click(child<QToolButton>(window, "btnAdd"));
            if (auto *editor = window->findChild<TfmMedicalPatientInfo *>())
                typeAndRead(editor);
            click(child<QToolButton>(window, "btnClose"));
        });
        f->controller->toState(asStatePatient);
    }
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(shown, typed.toDouble());
}

// Would break if "44.7" typed into the assessment's weight became 447 kg without a word, or the
// refused entry left another weight than the patient's behind.
void tst_wMenuByHandScenario::assessmentRefusesADecimalWeight()
{
    int weight = -1;
    QString bmi;
    inClinic([&](TfmMedicalPatient *window, TfmNutritionalAssessmentManager *clinic) {
        click(child<QToolButton>(clinic, "btnNew"));
        auto *sheet = child<QWidget>(clinic, "pnlNA")->findChild<TfmNutritionalAssessment *>();
        auto *spin = child<TvxSpinEdit>(sheet, "edtWeight");
        click(spin);
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QStringLiteral("44."));
        f->shot(window, QStringLiteral("assessment_refused"));
        QTest::keyClick(spin, Qt::Key_Tab);
        weight = spin->value();
        bmi = child<QLineEdit>(sheet, "edtBMI")->text();
    });
    QVERIFY(f->messages->texts().contains(QStringLiteral("体重只能是0到500之间的整数（kg），“44.”不能输入。")));
    QCOMPARE(weight, 65);
    QCOMPARE(bmi, QStringLiteral("22.4913"));
}

// Would break (the program crashing) if the forms of the logged-out operator were deleted while
// a handler that went on after its save message still ran in them, or if the evaluation wizard
// that handler opens stayed open over the login window. The idle timer fires while the save
// message of 营养评价 waits for its answer.
void tst_wMenuByHandScenario::idleLogoutDuringEvaluation()
{
    bool wizardShown = false;
    QPointer<QWidget> wizardLeft;
    const auto standing = WhenEveryModal<TfmNutritionalAssessmentWizard>([&](TfmNutritionalAssessmentWizard *wizard) {
        wizardShown = true;
        wizardLeft = wizard;
    });
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1366, 768);
        TfmBriefnessMenuManager *list = nullptr;
        QTest::qWaitFor([&] { return (list = module->RightPanel()->findChild<TfmBriefnessMenuManager *>()) != nullptr; }, 30000);
        QVERIFY(list);
        WhenModal<TfmBriefnessMenu>([&](TfmBriefnessMenu *editor) {
            QVERIFY(activate(editor));
            typeInto(child<QLineEdit>(editor, "edtSpmc"), QStringLiteral("低盐一日食谱"));
            chooseMeal(editor, kLines[0].meal, true);
            AnswerFoodPicker(kLines[0].food);
            click(child<QToolButton>(editor, "btnODProduct"));
            activate(editor);
            typeInto(child<TvxCurEdit>(editor, "edtSwzl"), kLines[0].grams);
            click(child<QPushButton>(editor, "btnDetailSave"));
            f->messages->sink().whileShown = [this](const TRecordingMessages::Entry &) {
                f->messages->sink().whileShown = {};
                f->local()->Logout(QStringLiteral("5分钟无操作已自动注销，请重新登录"));
            };
            click(child<QToolButton>(editor, "btnNA"));
        });
        click(child<QToolButton>(list, "btnNew"));
    });
    f->controller->toState(asStateBriefnessMenu);
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    QTRY_VERIFY(f->ui()->LoginWindow() && f->ui()->LoginWindow()->isVisible());
    // The forms of the logout go once nothing of them runs; the program lives on.
    QTest::qWait(200);
    QVERIFY(wizardShown);
    QVERIFY(!wizardLeft || !wizardLeft->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

QTEST_MAIN(tst_wMenuByHandScenario)
#include "tst_wMenuByHandScenario.moc"
