// Group catering and 24-hour recalls on the program's own windows: 团体膳食管理 with 10 men and 30
// women aged 30 entered in the member editor, the group DRIs view of the saved list (40人, 2175
// kcal); then in a patient's clinic yesterday's recall of two foods chosen in the food picker,
// saved, listed and previewed, and a second recall of the same day refused. With KVS_SHOT_DIR
// set, each step leaves a picture there.
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTPatientInfoManager.h"
#include "uTReportPrinting.h"
#include "uTvxSystemSettings.h"
#include "w24hDietaryRecall.h"
#include "w24hDietaryRecallItem.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wModuleKvs.h"
#include "wNutrientAnalysisPanel.h"
#include "wNutritionalAssessmentManager.h"
#include "wOrganizationDRIs.h"
#include "wOrganizationMember.h"
#include "wOrgannizationMemberItem.h"
#include "wReportPreview.h"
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
    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w ? w->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    void addGroup(TfmOrganizationMember *list, int sexIndex, int age, int count, const QString &shotName);
    void addLine(Tfm24hDietaryRecall *editor, const QString &meal, const QString &dish, const QString &food, double grams,
                 const QString &shotName);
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
        WhenModal<TfmSelectFood>([=](TfmSelectFood *picker) {
            picker->resize(1100, 600);
            picker->tvCategoryClick(child<QTreeWidget>(picker, "tvCategory")->topLevelItem(0));
            child<QLineEdit>(picker, "edtName")->setText(food);
            child<TvxStringGrid>(picker, "GrdSelectBaseItem")->SetCurrentCell(1, 1);
            child<QPushButton>(picker, "btnOK")->click();
        });
        child<QToolButton>(item, "btnODProduct")->click();
        child<TvxCurEdit>(item, "edtSwzl")->SetAsFloat(grams);
        TShellFixture::shot(item, shotName);
        child<QPushButton>(item, "btnDetailSave")->click();
    });
    child<QToolButton>(editor, "btnAdd")->click();
}

// Would break if the member editor or list could not enter the groups, the save did not rebuild
// the group row, or the group DRIs view showed something else than 40 persons at 2175 kcal.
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
    QString total;
    QString members;
    double energy = 0;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1400, 900);
        TfmOrganizationMember *list = nullptr;
        // A failed check must still close the module window, or the modal loop never ends.
        if (!QTest::qWaitFor([&] { return (list = module->RightPanel()->findChild<TfmOrganizationMember *>()) != nullptr; }, 30000)) {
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
        module->close();
    });
    f->controller->toState(asStateOrganization);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(members, QStringLiteral("团体人员：40人"));
    QVERIFY(f->messages->texts().contains(QStringLiteral("团体成员保存成功！")));
    QCOMPARE(total, QStringLiteral("40人"));
    QCOMPARE(energy, 2175.0);
    QCOMPARE(Engine->Settings()->GetInteger(QStringLiteral("ORGANIZATION_MEMBER")), 40);
}

// Would break if the clinic's + did not open a recall of yesterday, the line editor or the food
// picker could not fill a line, the saved recall were not listed by its day, the preview failed,
// or a second recall of the same day were stored.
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

    QString listed;
    double energy = 0;
    int previews = 0;
    QStringList refusal;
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
}

QTEST_MAIN(tst_wGroupRecallScenario)
#include "tst_wGroupRecallScenario.moc"
