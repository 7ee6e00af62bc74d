// A dietitian's day in the nutrition clinic, on the program's own windows: from the patient
// register to the patient's clinic, a visit record and an assessment with two screenings, each
// saved and previewed; back to the register; then a changed BMI range in the evaluation items,
// which the next new sheet grades with. With KVS_SHOT_DIR set, each step leaves a picture there.
#include "../clinical/QuestionnaireDriver.h"
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTPatientInfoManager.h"
#include "uTReportPrinting.h"
#include "wExamineItem.h"
#include "wExamineItemManager.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wModuleKvs.h"
#include "wNutritionalAssessment.h"
#include "wNutritionalAssessmentManager.h"
#include "wReportPreview.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"
#include "wfmMNA_SF.h"
#include "wfmNRS2002.h"
#include "wqrFuntionPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace Driver;

class tst_wClinicScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void clinicDay();

private:
    void shot(QWidget *w, const QString &name);
    //! Opens the patient register, the first patient's clinic, runs the step on it and leaves.
    void inClinic(const std::function<void(TfmMedicalPatient *, TfmNutritionalAssessmentManager *)> &step);
    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w ? w->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    std::unique_ptr<TShellFixture> f;
    QStringList previews;
};

void tst_wClinicScenario::init()
{
    f = std::make_unique<TShellFixture>();
    // A desk screen: the clinic embeds its editors.
    TfmNutritionalAssessmentManager::ScreenWidthHook = [] { return 1600; };
    InstallReportPreview();
    InstallReportPrinting();
    f->controller->toState(asStateStart);
    previews.clear();
}

void tst_wClinicScenario::cleanup()
{
    f.reset();
    ReportPrinting::SetPrinter({});
    TfmNutritionalAssessmentManager::ScreenWidthHook = {};
}

void tst_wClinicScenario::shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KVS_SHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void tst_wClinicScenario::inClinic(const std::function<void(TfmMedicalPatient *, TfmNutritionalAssessmentManager *)> &step)
{
    WhenModal<TfmMedicalPatient>([this, step](TfmMedicalPatient *window) {
        window->resize(1400, 900);
        child<TvxStringGrid>(window, "GrdPatientManager")->SetCurrentCell(1, 1);
        window->btnViewClick();
        child<QToolButton>(window, "btnNA")->click();
        step(window, window->findChild<TfmNutritionalAssessmentManager *>());
        window->close();
    });
    f->controller->toState(asStatePatient);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
}

// Would break if 医嘱 led nowhere, a visit record or a sheet could not be saved and previewed
// from the clinic, a screening's result were lost, 返回 left the clinic over the register, or
// a changed evaluation range did not grade the next sheet.
void tst_wClinicScenario::clinicDay()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    auto patients = Engine->NewObject<TPatientInfoManager>();
    auto patient = patients->NewPatientInfo();
    patient->SetName(QStringLiteral("陈明"));
    patient->SetGender(QStringLiteral("男"));
    patient->SetBirth(QDate(1956, 5, 12));
    patient->SetCaseNo(QStringLiteral("ZY20240518"));
    patient->SetHeight(170);
    patient->SetWeight(65);
    patient->Insert();

    QString firstGrade;
    bool backOnTheList = false;
    inClinic([&](TfmMedicalPatient *window, TfmNutritionalAssessmentManager *clinic) {
        QVERIFY(clinic && clinic->isVisible());
        shot(window, QStringLiteral("01_clinic"));

        // A visit record, saved and previewed.
        child<QToolButton>(clinic, "btnNewMedicalRecord")->click();
        auto *visit = child<QWidget>(clinic, "pnlMedicalRecord")->findChild<TBaseForm *>();
        QVERIFY(visit);
        child<QPlainTextEdit>(visit, "mmoContent")->appendPlainText(QStringLiteral("主诉：近三月食欲下降，体重减轻约4kg。"));
        child<QToolButton>(visit, "btnSaveAndClose")->click();
        shot(window, QStringLiteral("02_visit_record"));
        WhenModal<TfmReportPreview>([this](TfmReportPreview *preview) {
            previews << QStringLiteral("MedicalRecord");
            preview->resize(1000, 760);
            shot(preview, QStringLiteral("03_visit_record_preview"));
            preview->close();
        });
        child<QToolButton>(visit, "btnPrint")->click();

        // An assessment: BMI graded at once, NRS 2002 and MNA-SF, saved and previewed.
        child<QToolButton>(clinic, "btnNew")->click();
        auto *sheet = child<QWidget>(clinic, "pnlNA")->findChild<TfmNutritionalAssessment *>();
        QVERIFY(sheet);
        QCOMPARE(child<QLineEdit>(sheet, "edtBMI")->text(), QStringLiteral("22.4913"));
        firstGrade = child<QLineEdit>(sheet, "edtBMIResult")->text();
        shot(window, QStringLiteral("04_new_sheet"));
        child<QTabWidget>(sheet, "PageControl1")->setCurrentIndex(1);
        shot(window, QStringLiteral("04b_biochemistry"));
        child<QTabWidget>(sheet, "PageControl1")->setCurrentIndex(2);
        WhenModal<TfmNRS2002>([this](TfmNRS2002 *form) {
            Tick(form, QStringLiteral("chk5"));
            Choose(form, QStringLiteral("rg2_2"), 1);
            Choose(form, QStringLiteral("rg2_3"), 1);
            form->resize(900, 800);
            shot(form, QStringLiteral("05_nrs2002"));
            ClickOK(form);
        });
        child<QToolButton>(sheet, "btnNRS2002")->click();
        WhenModal<TfmMNA_SF>([this](TfmMNA_SF *form) {
            for (const char *group : {"rgA", "rgB", "rgC", "rgD", "rgE", "rgF1"})
                Choose(form, QLatin1String(group), 1);
            form->resize(900, 800);
            shot(form, QStringLiteral("06_mna_sf"));
            ClickOK(form);
        });
        child<QToolButton>(sheet, "btnMNA_SF")->click();
        QVERIFY(!child<QLineEdit>(sheet, "edtNRS2002Result")->text().isEmpty());
        QVERIFY(!child<QLineEdit>(sheet, "edtMNA_SFResult")->text().isEmpty());
        child<QLineEdit>(sheet, "edtYypjjg")->setText(QStringLiteral("有营养风险，建议营养支持"));
        child<QToolButton>(sheet, "btnSaveAndClose")->click();
        shot(window, QStringLiteral("07_sheet_saved"));
        WhenModal<TfmReportPreview>([this](TfmReportPreview *preview) {
            previews << QStringLiteral("NutritionalAssessment");
            preview->resize(1000, 760);
            shot(preview, QStringLiteral("08_sheet_preview"));
            preview->close();
        });
        child<QToolButton>(sheet, "btnPrint")->click();

        // Back to the patient list.
        child<QToolButton>(clinic, "btnClose")->click();
        backOnTheList = !clinic->isVisible() && child<TvxStringGrid>(window, "GrdPatientManager")->isVisible();
        shot(window, QStringLiteral("09_back_to_the_list"));
    });
    QCOMPARE(previews, (QStringList{QStringLiteral("MedicalRecord"), QStringLiteral("NutritionalAssessment")}));
    QVERIFY(backOnTheList);
    QCOMPARE(firstGrade, QStringLiteral("体重正常"));

    // 基础信息 → 评价项目: the normal BMI range ends at 22, the overweight one starts there.
    WhenModal<TfmModuleKvs>([this](TfmModuleKvs *module) {
        module->resize(1400, 900);
        TqrFuntionPanel *panel = module->FunctionPanel();
        for (int i = 0; i < panel->GetButtonCount(); ++i)
            if (panel->GetButton(i)->text().contains(QStringLiteral("评 价 项 目")))
                panel->GetButton(i)->click();
        auto *list = module->RightPanel()->findChild<TfmExamineItemManager *>();
        QVERIFY(list);
        auto *items = child<TvxStringGrid>(list, "grdItems");
        for (int row = 1; row < items->RowCount() - 1; ++row)
            if (items->GetCellByKey(QStringLiteral("cItemName"), row).startsWith(QStringLiteral("体质指数")))
                items->SetCurrentCell(2, row);
        list->btnModifieClick();
        auto *editor = list->findChild<TfmExamineItem *>();
        QVERIFY(editor);
        auto *ranges = child<TvxStringGrid>(editor, "grdDetails");
        for (int row = 1; row < ranges->RowCount() - 1; ++row) {
            const QString result = ranges->GetCellByKey(QStringLiteral("cResult"), row);
            if (result != QStringLiteral("体重正常") && result != QStringLiteral("超重"))
                continue;
            ranges->SetCurrentCell(1, row);
            child<QToolButton>(editor, "btnDetailEdit")->click();
            child<TvxCurEdit>(editor, result == QStringLiteral("超重") ? "edtMin" : "edtMax")->setText(QStringLiteral("22"));
            child<QToolButton>(editor, "btnDetailSave")->click();
        }
        child<QToolButton>(editor, "btnSaveAndClose")->click();
        shot(module, QStringLiteral("10_bmi_ranges"));
        module->close();
    });
    f->controller->toState(asStateBaseInfo);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));

    QString secondGrade;
    inClinic([&](TfmMedicalPatient *window, TfmNutritionalAssessmentManager *clinic) {
        child<QToolButton>(clinic, "btnNew")->click();
        auto *sheet = child<QWidget>(clinic, "pnlNA")->findChild<TfmNutritionalAssessment *>();
        secondGrade = child<QLineEdit>(sheet, "edtBMIResult")->text();
        shot(window, QStringLiteral("11_new_grade"));
    });
    QCOMPARE(secondGrade, QStringLiteral("超重"));
}

QTEST_MAIN(tst_wClinicScenario)
#include "tst_wClinicScenario.moc"
