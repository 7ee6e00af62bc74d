// The clinic's editors used by hand, with mouse and keyboard on the program's own windows: a
// patient entered in the register (name and age typed, gender and nation chosen in their lists,
// a tag picked in the tag dialog), a visit record and the screenings written from the patient's
// clinic, an evaluation item's range changed, an article written in the knowledge base and tags
// kept in the tag manager. Each is saved, checked in the database and in its list, and its window
// closed with its close button; each editor's Tab order is walked. With KVS_SHOT_DIR set, each
// step leaves a picture there.
#include "../clinical/QuestionnaireDriver.h"
#include "ShellWithPatient.h"
#include "Hand.h"
#include "TestModal.h"
#include "uTKnowledge.h"
#include "uTTagCacheManager.h"
#include "wReportPreview.h"
#include "uTPatientInfoManager.h"
#include "uTReportPrinting.h"
#include "wBaseInfoTree.h"
#include "wExamineItem.h"
#include "wExamineItemManager.h"
#include "wKnowledge.h"
#include "wKnowledgeManage.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wModuleKvs.h"
#include "wNutritionalAssessment.h"
#include "wNutritionalAssessmentManager.h"
#include "wTagInput.h"
#include "wTagManage.h"
#include "wTvxCurEdit.h"
#include "wTvxRichEdit.h"
#include "wTvxStringGrid.h"
#include "wfmMNA_SF.h"
#include "wfmMUST.h"
#include "wfmNRS2002.h"
#include "wfmPG_SGA.h"
#include "wfmSGA.h"
#include "wqrCtrls.h"
#include "wqrFuntionPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QTextCursor>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

using namespace Driver;

namespace {

//! The grid's (1-based) row whose cell under the key starts with the text; 0 for none.
int rowStarting(TvxStringGrid *grid, const QString &key, const QString &text)
{
    for (int row = 1; row < grid->RowCount(); ++row)
        if (grid->GetCellByKey(key, row).startsWith(text))
            return row;
    return 0;
}

QStringList column(const QString &sql)
{
    TClientDataSet ds(Engine->Connection());
    ds.SetCommandText(sql);
    ds.Open();
    QStringList values;
    for (; !ds.Eof(); ds.Next())
        values << ds.Field(0).AsString();
    return values;
}

} // namespace

class tst_wClinicByHandScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newPatientByHand();
    void visitRecordByHand();
    void visitRecordByEnter();
    void clinicStaysUnderEnter();
    void screeningsByHand_data();
    void screeningsByHand();
    void evaluationRangeByHand();
    void newEvaluationItemByHand();
    void articleByHand();
    void tagsByHand();
    void tagPromptFollowsEntry_data();
    void tagPromptFollowsEntry();
    void tabReachesEveryField_data();
    void tabReachesEveryField();

private:
    //! The patient register, sized to the screen and active; the step runs on it, then 返回.
    void inRegister(const std::function<void(TfmMedicalPatient *)> &step);
    //! The register, the first patient's clinic (医嘱); the step runs on it.
    void inClinic(const std::function<void(TfmMedicalPatient *, TfmNutritionalAssessmentManager *)> &step);
    //! A module window of the state, sized to the screen and active; the step runs on it, then 关闭.
    void inModule(int state, const std::function<void(TfmModuleKvs *)> &step);
    //! The tag manager from 基础信息 → 标签管理; the step runs on it, then 关闭(&W).
    void inTagManager(const std::function<void(TfmTagManage *)> &step);
    void addPatient();
    std::unique_ptr<TShellFixture> f;
};

void tst_wClinicByHandScenario::init()
{
    f = std::make_unique<TShellFixture>();
    TfmNutritionalAssessmentManager::ScreenWidthHook = [] { return 1600; };
    InstallReportPreview();
    InstallReportPrinting();
    f->controller->toState(asStateStart);
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
}

void tst_wClinicByHandScenario::cleanup()
{
    f.reset();
    ReportPrinting::SetPrinter({});
    TfmNutritionalAssessmentManager::ScreenWidthHook = {};
}

void tst_wClinicByHandScenario::addPatient()
{
    AddAssessedPatient();
}

void tst_wClinicByHandScenario::inRegister(const std::function<void(TfmMedicalPatient *)> &step)
{
    bool closed = false;
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        window->resize(1366, 768);
        if (activate(window))
            step(window);
        else
            QTest::qFail("the register is not the active window", __FILE__, __LINE__);
        click(child<QToolButton>(window, "btnClose"));
        closed = !window->isVisible();
    });
    f->controller->toState(asStatePatient);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QVERIFY2(closed, "返回 left the register open");
}

void tst_wClinicByHandScenario::inClinic(const std::function<void(TfmMedicalPatient *, TfmNutritionalAssessmentManager *)> &step)
{
    inRegister([&](TfmMedicalPatient *window) {
        clickRow(child<TvxStringGrid>(window, "GrdPatientManager"), 1);
        click(child<QToolButton>(window, "btnNA"));
        auto *clinic = window->findChild<TfmNutritionalAssessmentManager *>();
        QVERIFY(clinic && clinic->isVisible());
        step(window, clinic);
    });
}

void tst_wClinicByHandScenario::inModule(int state, const std::function<void(TfmModuleKvs *)> &step)
{
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1366, 768);
        if (activate(module))
            step(module);
        else
            QTest::qFail("the module window is not the active window", __FILE__, __LINE__);
        click(moduleClose(module));
    });
    f->controller->toState(state);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
}

void tst_wClinicByHandScenario::inTagManager(const std::function<void(TfmTagManage *)> &step)
{
    inModule(asStateBaseInfo, [&](TfmModuleKvs *module) {
        WhenModal<TfmTagManage>([&](TfmTagManage *manager) {
            if (activate(manager))
                step(manager);
            else
                QTest::qFail("the tag manager is not the active window", __FILE__, __LINE__);
            click(child<QToolButton>(manager, "btnClose"));
        });
        click(functionButton(module, QStringLiteral("标签管理")));
    });
}

// Would break if a field of the patient form could not be reached or typed into by hand, a list
// could not be chosen by keyboard or mouse, the typed age did not give the birth year, a tag
// picked in the tag dialog were not stored, or the saved patient were missing from the list.
void tst_wClinicByHandScenario::newPatientByHand()
{
    TClientDataSet ds(Engine->Connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO TTagList (cName, cDesc) VALUES ('高血压', ''), ('糖尿病', '')"));
    ds.Execute();

    QString shownName;
    inRegister([&](TfmMedicalPatient *window) {
        click(child<QToolButton>(window, "btnAdd"));
        auto *form = window->findChild<TfmMedicalPatientInfo *>();
        QVERIFY(form && form->isVisible());
        typeInto(child<QLineEdit>(form, "edtName"), QStringLiteral("李华"));
        // 性别 by keyboard: Tab from the name, the list opened and chosen with the keys.
        QVERIFY(chooseInCombo(child<QComboBox>(form, "cmbGender"), QStringLiteral("女"), false));
        auto *age = child<TvxCurEdit>(form, "edtAge");
        typeInto(age, QStringLiteral("45"));
        QTest::keyClick(age, Qt::Key_Tab);
        QCOMPARE(child<QDateEdit>(form, "DtpBirth")->date().year(), QDate::currentDate().year() - 45);
        typeInto(child<QLineEdit>(form, "edtCaseNo"), QStringLiteral("ZY20261213"));
        // 民族 by mouse.
        QVERIFY(chooseInCombo(child<QComboBox>(form, "cmbNation"), QStringLiteral("蒙古族"), true));
        typeInto(child<QLineEdit>(form, "edtAdd"), QStringLiteral("北京市海淀区"));
        typeInto(child<TvxCurEdit>(form, "edtWeight"), QStringLiteral("44.7"));
        tabInto(child<TvxCurEdit>(form, "edtHeight"));
        QCOMPARE(QApplication::focusWidget(), child<TvxCurEdit>(form, "edtHeight"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("158"));
        // The tag dialog: a click in the list takes the name, OK hands it to the form.
        WhenModal<TfmTagInput>([](TfmTagInput *input) {
            auto *names = child<QListWidget>(input, "lstTag");
            const auto found = names->findItems(QStringLiteral("糖尿病"), Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(found.first()).center());
            QCOMPARE(child<QLineEdit>(input, "edtTag")->text(), QStringLiteral("糖尿病"));
            click(child<QPushButton>(input, "btnOK"));
        });
        click(child<TqrTagBox>(form, "tagBoxDisease")->AddButton());
        f->shot(window, QStringLiteral("p01_patient_typed"));
        click(child<QPushButton>(form, "btnSave1"));
        f->shot(window, QStringLiteral("p02_patient_saved"));
        auto *grid = child<TvxStringGrid>(window, "GrdPatientManager");
        shownName = grid->GetCellByKey(QStringLiteral("cName"), grid->Row());
    });
    QVERIFY2(f->messages->texts().contains(QStringLiteral("病员信息保存成功！")), qPrintable(f->messages->texts().join(u'|')));
    QCOMPARE(shownName, QStringLiteral("李华"));
    QCOMPARE(column(QStringLiteral("SELECT cName || ' ' || cGender || ' ' || cNation || ' ' || cCaseNo || ' ' || cAdd FROM TPatientInfo")),
             QStringList{QStringLiteral("李华 女 蒙古族 ZY20261213 北京市海淀区")});
    QCOMPARE(column(QStringLiteral("SELECT cWeight FROM TPatientInfo")).value(0).toDouble(), 44.7);
    QCOMPARE(column(QStringLiteral("SELECT cHeight FROM TPatientInfo")).value(0).toDouble(), 158.0);
    auto patients = Engine->NewObject<TPatientInfoManager>();
    auto stored = patients->NewPatientInfo();
    stored->SetID(f->scalar(QStringLiteral("SELECT cID FROM TPatientInfo")));
    stored->Load();
    stored->LoadTags();
    QCOMPARE(stored->Tags()->GetTagsText(), QStringLiteral("糖尿病"));
}

// Would break if the visit record could not be reached from the clinic's 就诊记录 page, its title
// and memo could not be typed into (Shift+Enter breaking the line), or the saved record were not
// stored for the patient and listed.
void tst_wClinicByHandScenario::visitRecordByHand()
{
    addPatient();
    QString listed;
    inClinic([&](TfmMedicalPatient *window, TfmNutritionalAssessmentManager *clinic) {
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("就诊记录")));
        click(child<QToolButton>(clinic, "btnNewMedicalRecord"));
        auto *visit = child<QWidget>(clinic, "pnlMedicalRecord")->findChild<TBaseForm *>();
        QVERIFY(visit && visit->isVisible());
        typeOver(child<QLineEdit>(visit, "edtTitle"), QStringLiteral("初诊"));
        auto *memo = child<QPlainTextEdit>(visit, "mmoContent");
        click(memo);
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        CommitText(memo, QStringLiteral("主诉：近三月食欲下降。"));
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        CommitText(memo, QStringLiteral("体重减轻约4kg。"));
        QCOMPARE(QApplication::focusWidget(), memo);
        f->shot(window, QStringLiteral("v01_visit_typed"));
        click(child<QToolButton>(visit, "btnSaveAndClose"));
        listed = child<TvxStringGrid>(clinic, "grdMedicalRecord")->GetCellByKey(QStringLiteral("cTitle"), 1);
        click(child<QToolButton>(clinic, "btnClose"));
    });
    QVERIFY2(f->messages->texts().contains(QStringLiteral("就诊记录信息保存成功！")), qPrintable(f->messages->texts().join(u'|')));
    QCOMPARE(listed, QStringLiteral("初诊"));
    QCOMPARE(column(QStringLiteral("SELECT cTitle FROM TMedicalRecord")), QStringList{QStringLiteral("初诊")});
    const QString content = column(QStringLiteral("SELECT cContent FROM TMedicalRecord")).value(0);
    QVERIFY2(content.endsWith(QStringLiteral("\n主诉：近三月食欲下降。\n体重减轻约4kg。")), qPrintable(content));
    QCOMPARE(f->scalar(QStringLiteral("SELECT cPatientID FROM TMedicalRecord")), f->scalar(QStringLiteral("SELECT cID FROM TPatientInfo")));
}

// Would break if Enter's walk through a visit record left it past its last button for the clinic
// view's 返回, where the next Enter closed the view and dropped the record unsaved, or if 新建
// left the keyboard outside the new record.
void tst_wClinicByHandScenario::visitRecordByEnter()
{
    addPatient();
    inClinic([&](TfmMedicalPatient *, TfmNutritionalAssessmentManager *clinic) {
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("就诊记录")));
        press(Qt::Key_N, Qt::AltModifier);
        // The key clicks 新建 a moment later, as the button shows its press.
        TBaseForm *visit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((visit = child<QWidget>(clinic, "pnlMedicalRecord")->findChild<TBaseForm *>()) && visit->isVisible(),
                                 TestModal::kLaterMs);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(visit, "edtTitle"));
        typeKeys(QApplication::focusWidget(), QStringLiteral("复诊"));
        auto *memo = child<QPlainTextEdit>(visit, "mmoContent");
        QCOMPARE(press(Qt::Key_Return), memo);
        CommitText(memo, QStringLiteral("食欲好转。"));
        // Shift+Enter breaks the note's line; Enter moves on and adds nothing to it.
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), memo);
        // 插入时间 writes the time into the note: Enter's move-on passes over it (Tab reaches it),
        // and goes on round the record to its 保存.
        QVERIFY(press(Qt::Key_Return) != child<QAbstractButton>(visit, "btnCurrentDatetime"));
        auto *save = child<QAbstractButton>(visit, "btnSaveAndClose");
        for (int i = 0; i < 12 && QApplication::focusWidget() != save; ++i) {
            QWidget *now = press(Qt::Key_Return);
            QVERIFY2(clinic->isVisible(), "Enter closed the clinic view");
            QVERIFY2(visit->isAncestorOf(now), qPrintable(QStringLiteral("Enter left the visit record for ") +
                                                          (now ? now->objectName() : QStringLiteral("nothing"))));
        }
        QCOMPARE(QApplication::focusWidget(), save);
        press(Qt::Key_Return);
        QVERIFY(clinic->isVisible());
        click(child<QToolButton>(clinic, "btnClose"));
    });
    QVERIFY2(f->messages->texts().contains(QStringLiteral("就诊记录信息保存成功！")), qPrintable(f->messages->texts().join(u'|')));
    QCOMPARE(column(QStringLiteral("SELECT cTitle FROM TMedicalRecord")), QStringList{QStringLiteral("复诊")});
    const QString content = column(QStringLiteral("SELECT cContent FROM TMedicalRecord")).value(0);
    QVERIFY2(content.contains(QStringLiteral("食欲好转。\n")), qPrintable(content));
    QVERIFY2(!content.contains(QStringLiteral("\n\n")), qPrintable(content));
}

// Would break if the clinic view opened with the focus on its 返回, or if Enter's move-on from a
// tab's list stopped there: the next Enter closed the view, with what was typed in it.
void tst_wClinicByHandScenario::clinicStaysUnderEnter()
{
    addPatient();
    inClinic([&](TfmMedicalPatient *, TfmNutritionalAssessmentManager *clinic) {
        auto *back = child<QAbstractButton>(clinic, "btnClose");
        QWidget *first = QApplication::focusWidget();
        QVERIFY2(first && clinic->isAncestorOf(first) && first != back,
                 qPrintable(QStringLiteral("the clinic opens on ") + (first ? first->objectName() : QStringLiteral("nothing"))));
        for (int i = 0; i < 3; ++i) {
            QWidget *now = press(Qt::Key_Return);
            QVERIFY2(clinic->isVisible(), "Enter closed the clinic view");
            QVERIFY(now != back);
        }
        // From the visit list of its tab, with a visit's title typed and not saved.
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("就诊记录")));
        press(Qt::Key_N, Qt::AltModifier);
        TBaseForm *visit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((visit = child<QWidget>(clinic, "pnlMedicalRecord")->findChild<TBaseForm *>()) && visit->isVisible(),
                                 TestModal::kLaterMs);
        typeKeys(QApplication::focusWidget(), QStringLiteral("复诊"));
        auto *visits = child<TvxStringGrid>(clinic, "grdMedicalRecord");
        QVERIFY(tabTo(visits));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(press(Qt::Key_Return) != back);
            QVERIFY2(clinic->isVisible(), "Enter closed the clinic view");
        }
        QCOMPARE(child<QLineEdit>(visit, "edtTitle")->text(), QStringLiteral("复诊"));
        click(back);
    });
}

void tst_wClinicByHandScenario::screeningsByHand_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("resultEdit");
    QTest::newRow("NRS 2002") << "btnNRS2002" << "edtNRS2002Result";
    QTest::newRow("MNA-SF") << "btnMNA_SF" << "edtMNA_SFResult";
    QTest::newRow("MUST") << "btnMust" << "edtMUSTResult";
    QTest::newRow("SGA") << "SpeedButton3" << "edtSGAResult";
    QTest::newRow("MNA") << "SpeedButton1" << "edtMNAResult";
    QTest::newRow("PG-SGA") << "btnPG_SGA" << "edtPG_SGAResult";
}

// Would break if a screening opened from the assessment sheet could not be answered with the
// mouse and its previous weights typed, its conclusion did not reach the sheet, or the saved
// sheet did not keep it.
void tst_wClinicByHandScenario::screeningsByHand()
{
    QFETCH(QString, button);
    QFETCH(QString, resultEdit);
    addPatient();
    QString concluded;
    QString onTheSheet;
    const auto answer = [&](QWidget *form, const char *conclusion, const std::function<void()> &answers) {
        QVERIFY(activate(form));
        answers();
        concluded = Text(form, QLatin1String(conclusion));
        f->shot(form, QStringLiteral("s_") + button);
        ClickOK(form);
    };
    if (button == QStringLiteral("btnNRS2002"))
        WhenModal<TfmNRS2002>([&](TfmNRS2002 *form) {
            answer(form, "lblConclusion", [form] {
                Tick(form, QStringLiteral("chk5"));
                SetSpin(form, QStringLiteral("udAge"), 70);
                Choose(form, QStringLiteral("rg2_2"), 1);
                Choose(form, QStringLiteral("rg2_3"), 1);
            });
        });
    else if (button == QStringLiteral("btnMNA_SF"))
        WhenModal<TfmMNA_SF>([&](TfmMNA_SF *form) {
            answer(form, "lblConclusion", [form] {
                for (const char *group : {"rgA", "rgB", "rgC", "rgD", "rgE", "rgF1"})
                    Choose(form, QLatin1String(group), 1);
            });
        });
    else if (button == QStringLiteral("btnMust"))
        WhenModal<TfmMUST>([&](TfmMUST *form) {
            answer(form, "lblConclusion", [form] {
                SetSpin(form, QStringLiteral("udWeight"), 70);
                Choose(form, QStringLiteral("rg3"), 1);
            });
        });
    else if (button == QStringLiteral("SpeedButton3"))
        WhenModal<TfmSGA>([&](TfmSGA *form) {
            answer(form, "lbResult", [form] {
                for (int i = 1; i <= 8; ++i)
                    Choose(form, QStringLiteral("RadioGroup%1").arg(i), i <= 2 ? 2 : 0);
            });
        });
    else if (button == QStringLiteral("SpeedButton1"))
        WhenModal<TfmMNA>([&](TfmMNA *form) {
            answer(form, "lbResult", [form] {
                // F comes preselected from the patient's BMI.
                for (const auto &[group, choice] : {std::pair{"rgItemA", 2}, std::pair{"rgItemB", 3}, std::pair{"rgItemC", 1},
                                                    std::pair{"rgItemD", 1}, std::pair{"rgItemE", 2}})
                    Choose(form, QLatin1String(group), choice);
            });
        });
    else
        WhenModal<TfmPG_SGA>([&](TfmPG_SGA *form) {
            answer(form, "lblConclusion", [form] {
                SetSpin(form, QStringLiteral("udWeight_1m"), 66);
                SetSpin(form, QStringLiteral("udWeight_6m"), 70);
                Choose(form, QStringLiteral("rgQ1"), 1);
                Choose(form, QStringLiteral("rgQ2_1"), 0);
                Choose(form, QStringLiteral("rgQ2_2"), 1);
                Tick(form, QStringLiteral("chkQ3_1"));
                Choose(form, QStringLiteral("rgQ4"), 0);
                Choose(form, QStringLiteral("rgQ7_4"), 2);
            });
        });
    inClinic([&](TfmMedicalPatient *window, TfmNutritionalAssessmentManager *clinic) {
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("生理评价")));
        click(child<QToolButton>(clinic, "btnNew"));
        auto *sheet = child<QWidget>(clinic, "pnlNA")->findChild<TfmNutritionalAssessment *>();
        QVERIFY(sheet);
        QVERIFY(clickTab(child<QTabWidget>(sheet, "PageControl1"), QStringLiteral("综合评价")));
        click(child<QToolButton>(sheet, button.toLatin1().constData()));
        onTheSheet = child<QLineEdit>(sheet, resultEdit.toLatin1().constData())->text();
        f->shot(window, QStringLiteral("s_sheet_") + button);
        click(child<QToolButton>(sheet, "btnSaveAndClose"));
        click(child<QToolButton>(clinic, "btnClose"));
    });
    QVERIFY(!concluded.isEmpty());
    QVERIFY2(onTheSheet.contains(concluded), qPrintable(onTheSheet + QStringLiteral(" / ") + concluded));
    QVERIFY2(column(QStringLiteral("SELECT cPjjg FROM TNutritionalAssessment_Items")).contains(onTheSheet),
             qPrintable(column(QStringLiteral("SELECT cPjjg FROM TNutritionalAssessment_Items")).join(u'|')));
}

// Would break if the evaluation items could not be opened from 基础信息, a row chosen with the
// mouse, a range's bound typed over, or the changed range not stored.
void tst_wClinicByHandScenario::evaluationRangeByHand()
{
    QStringList shown;
    inModule(asStateBaseInfo, [&](TfmModuleKvs *module) {
        click(functionButton(module, QStringLiteral("评价项目")));
        auto *list = module->RightPanel()->findChild<TfmExamineItemManager *>();
        QVERIFY(list);
        auto *items = child<TvxStringGrid>(list, "grdItems");
        const int bmi = rowStarting(items, QStringLiteral("cItemName"), QStringLiteral("体质指数"));
        QVERIFY(bmi > 0);
        clickRow(items, bmi);
        click(child<QToolButton>(list, "btnModifie"));
        auto *editor = list->findChild<TfmExamineItem *>();
        QVERIFY(editor && editor->isVisible());
        auto *ranges = child<TvxStringGrid>(editor, "grdDetails");
        for (const QString &result : {QStringLiteral("体重正常"), QStringLiteral("超重")}) {
            const int row = rowStarting(ranges, QStringLiteral("cResult"), result);
            QVERIFY(row > 0);
            clickRow(ranges, row);
            click(child<QToolButton>(editor, "btnDetailEdit"));
            typeOver(child<TvxCurEdit>(editor, result == QStringLiteral("超重") ? "edtMin" : "edtMax"), QStringLiteral("22.5"));
            click(child<QToolButton>(editor, "btnDetailSave"));
        }
        f->shot(module, QStringLiteral("e01_bmi_ranges"));
        click(child<QToolButton>(editor, "btnSaveAndClose"));
        for (int row = 1; row < ranges->RowCount(); ++row)
            if (!ranges->GetCellByKey(QStringLiteral("cResult"), row).isEmpty())
                shown << ranges->GetCellByKey(QStringLiteral("cResult"), row);
    });
    QVERIFY2(f->messages->texts().join(u'|').contains(QStringLiteral("保存成功")), qPrintable(f->messages->texts().join(u'|')));
    const QString detail = QStringLiteral("SELECT d.%1 FROM TExamineItem_Details d JOIN TExamineItem i ON i.cID = d.cItemID "
                                          "WHERE i.cItemName LIKE '体质指数%' AND d.cResult = '%2'");
    QCOMPARE(column(detail.arg(QStringLiteral("cMaxValue"), QStringLiteral("体重正常"))).value(0).toDouble(), 22.5);
    QCOMPARE(column(detail.arg(QStringLiteral("cMinValue"), QStringLiteral("超重"))).value(0).toDouble(), 22.5);
}

// Would break if a new evaluation item could not be written by hand in 基础信息 → 评价项目: its
// name typed, its unit chosen in the list by keyboard, two ranges entered, saved, listed and
// stored with its ranges.
void tst_wClinicByHandScenario::newEvaluationItemByHand()
{
    QString listed;
    inModule(asStateBaseInfo, [&](TfmModuleKvs *module) {
        click(functionButton(module, QStringLiteral("评价项目")));
        auto *list = module->RightPanel()->findChild<TfmExamineItemManager *>();
        QVERIFY(list);
        click(child<QToolButton>(list, "btnNew"));
        auto *editor = list->findChild<TfmExamineItem *>();
        QVERIFY(editor && editor->isVisible());
        typeInto(child<QLineEdit>(editor, "edtItemName"), QStringLiteral("握力"));
        QVERIFY(chooseInCombo(child<QComboBox>(editor, "cmbUnit"), QStringLiteral("千克"), false));
        typeInto(child<QLineEdit>(editor, "edtKeyword"), QStringLiteral("WL"));
        for (const auto &[low, high, result] : {std::tuple{"0", "25", QStringLiteral("握力不足")}, std::tuple{"25", "80", QStringLiteral("握力正常")}}) {
            typeOver(child<TvxCurEdit>(editor, "edtMin"), QLatin1String(low));
            typeOver(child<TvxCurEdit>(editor, "edtMax"), QLatin1String(high));
            typeOver(child<QLineEdit>(editor, "edtResult"), result);
            click(child<QToolButton>(editor, "btnDetailSave"));
        }
        f->shot(module, QStringLiteral("e02_new_item"));
        click(child<QToolButton>(editor, "btnSaveAndClose"));
        auto *items = child<TvxStringGrid>(list, "grdItems");
        const int row = rowStarting(items, QStringLiteral("cItemName"), QStringLiteral("握力"));
        listed = row > 0 ? items->GetCellByKey(QStringLiteral("cItemName"), row) : QString();
    });
    QCOMPARE(listed, QStringLiteral("握力"));
    QCOMPARE(column(QStringLiteral("SELECT cItemUnit || '/' || cKeyword FROM TExamineItem WHERE cItemName = '握力'")),
             QStringList{QStringLiteral("千克/WL")});
    QCOMPARE(column(QStringLiteral("SELECT d.cResult FROM TExamineItem_Details d JOIN TExamineItem i ON i.cID = d.cItemID "
                                   "WHERE i.cItemName = '握力' ORDER BY d.cMinValue")),
             (QStringList{QStringLiteral("握力不足"), QStringLiteral("握力正常")}));
    QCOMPARE(column(QStringLiteral("SELECT d.cMaxValue FROM TExamineItem_Details d JOIN TExamineItem i ON i.cID = d.cItemID "
                                   "WHERE i.cItemName = '握力' ORDER BY d.cMinValue")).value(1).toDouble(), 80.0);
}

// Would break if an article could not be started in a category of the knowledge base, its title
// and body typed (a bold word by the tool bar), or the saved article not stored and shown in the
// tree.
void tst_wClinicByHandScenario::articleByHand()
{
    bool listed = false;
    inModule(asStateKnowledge, [&](TfmModuleKvs *module) {
        TfmKnowledgeManage *manage = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (manage = module->RightPanel()->findChild<TfmKnowledgeManage *>()) != nullptr; },
                                TestModal::kLaterMs));
        QTreeWidget *tree = manage->Tree();
        // A category under the root, from the tree's menu.
        QTreeWidgetItem *category = addKnowledgeCategory(manage, QStringLiteral("糖尿病"));
        QVERIFY(category);
        clickNode(tree, category);
        click(child<QToolButton>(manage, "btnNew"));
        TfmKnowledge *editor = manage->Editor();
        QVERIFY(editor && editor->isVisible());
        typeInto(child<QLineEdit>(editor, "edtTitle"), QStringLiteral("糖尿病饮食原则"));
        auto *body = child<TvxRichEdit>(editor, "mmoContent");
        click(body);
        CommitText(body, QStringLiteral("控制总热量，"));
        click(child<QToolButton>(editor, "BoldButton"));
        CommitText(body, QStringLiteral("均衡膳食"));
        click(child<QToolButton>(editor, "BoldButton"));
        QTest::keyClick(body, Qt::Key_Return);
        CommitText(body, QStringLiteral("定时定量。"));
        f->shot(module, QStringLiteral("k01_article_typed"));
        click(child<QToolButton>(editor, "btnSave"));
        listed = category->childCount() == 1 && category->child(0)->text(0) == QStringLiteral("糖尿病饮食原则");
    });
    QVERIFY2(f->messages->texts().contains(QStringLiteral("营养知识信息保存成功！")), qPrintable(f->messages->texts().join(u'|')));
    QVERIFY(listed);
    QCOMPARE(column(QStringLiteral("SELECT cTitle FROM TKnowledge")), QStringList{QStringLiteral("糖尿病饮食原则")});
    QTextDocument stored;
    stored.setHtml(column(QStringLiteral("SELECT cContent FROM TKnowledge")).value(0));
    QCOMPARE(stored.toPlainText(), QStringLiteral("控制总热量，均衡膳食\n定时定量。"));
    const QTextCursor bold = stored.find(QStringLiteral("均衡膳食"));
    QVERIFY(!bold.isNull());
    QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
}

// Would break if the tag manager could not be opened from 基础信息, a tag typed in place of the
// prompt, saved, renamed and described by hand, or the tag table not follow.
void tst_wClinicByHandScenario::tagsByHand()
{
    QStringList names;
    inTagManager([&](TfmTagManage *manager) {
        auto *name = child<QLineEdit>(manager, "edtValueName");
        auto *memo = child<QLineEdit>(manager, "edtValueMemo");
        auto *grid = child<TvxStringGrid>(manager, "grdTagList");
        // The manager opens in the name, without the prompt that would take the keys.
        QCOMPARE(QApplication::focusWidget(), name);
        QCOMPARE(name->text(), QString());
        for (const auto &[tag, desc] : {std::pair{QStringLiteral("高血压"), QStringLiteral("收缩压≥140")},
                                        std::pair{QStringLiteral("糖尿病"), QStringLiteral("")}}) {
            typeInto(name, tag);
            if (!desc.isEmpty()) {
                QTest::keyClick(name, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), memo);
                CommitText(memo, desc);
            }
            click(child<QToolButton>(manager, "btnSave"));
            // The list takes the focus; the emptied name shows its prompt.
            QCOMPARE(QApplication::focusWidget(), grid);
            QCOMPARE(name->placeholderText(), QStringLiteral("单击此处添加新标签"));
            QCOMPARE(name->text(), QString());
        }
        // 糖尿病 renamed: its row clicked, 修改, the name typed over, saved; then the next tag typed
        // into the name clicked.
        const int row = rowStarting(grid, QStringLiteral("cName"), QStringLiteral("糖尿病"));
        QVERIFY(row > 0);
        clickRow(grid, row);
        click(child<QToolButton>(manager, "btnEdit"));
        QCOMPARE(name->text(), QStringLiteral("糖尿病"));
        typeOver(name, QStringLiteral("2型糖尿病"));
        click(child<QToolButton>(manager, "btnSave"));
        QCOMPARE(QApplication::focusWidget(), grid);
        click(name);
        QCOMPARE(QApplication::focusWidget(), name);
        CommitText(name, QStringLiteral("痛风"));
        QCOMPARE(name->text(), QStringLiteral("痛风"));
        click(child<QToolButton>(manager, "btnSave"));
        f->shot(manager, QStringLiteral("t01_tags"));
        for (int r = 1; r < grid->RowCount() - 1; ++r)
            if (!grid->GetCellByKey(QStringLiteral("cName"), r).isEmpty())
                names << grid->GetCellByKey(QStringLiteral("cName"), r);
    });
    QCOMPARE(names, (QStringList{QStringLiteral("高血压"), QStringLiteral("2型糖尿病"), QStringLiteral("痛风")}));
    QCOMPARE(column(QStringLiteral("SELECT cName || '/' || COALESCE(cDesc, '') FROM TTagList ORDER BY cID")),
             (QStringList{QStringLiteral("高血压/收缩压≥140"), QStringLiteral("2型糖尿病/"), QStringLiteral("痛风/")}));
}

void tst_wClinicByHandScenario::tagPromptFollowsEntry_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the edit's context menu opened and closed") << "menu";
    QTest::newRow("a dialog over the manager for a while") << "window";
}

// The name edit's prompt goes when the operator enters the edit and comes back when he leaves it
// for another control, and only then, never as the edit's text. Would break if the prompt came into the empty edit the
// operator works in while its context menu or another window had the focus.
void tst_wClinicByHandScenario::tagPromptFollowsEntry()
{
    QFETCH(QString, how);
    QString during;
    QString after;
    QString left;
    QString back;
    inTagManager([&](TfmTagManage *manager) {
        auto *name = child<QLineEdit>(manager, "edtValueName");
        click(name);
        QCOMPARE(name->text(), QString());
        QCOMPARE(name->placeholderText(), QString());
        if (how == QStringLiteral("menu")) {
            QContextMenuEvent open(QContextMenuEvent::Mouse, name->rect().center(), name->mapToGlobal(name->rect().center()));
            QApplication::sendEvent(name, &open);
            QMenu *menu = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }));
            during = name->placeholderText();
            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        } else {
            // A dialog over the manager takes the focus for a while, as a message box does.
            QDialog other(manager);
            other.resize(200, 100);
            ShownByTheTest(&other);
            other.open();
            QVERIFY(activate(&other));
            during = name->placeholderText();
            other.reject();
            QVERIFY(activate(manager));
        }
        QTRY_COMPARE(QApplication::focusWidget(), name);
        after = name->placeholderText();
        // Left by Enter's move-on: the prompt shows as the edit's placeholder, never as its text.
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != name);
        QCOMPARE(name->text(), QString());
        left = name->placeholderText();
        // Entered again by Backtab: the prompt goes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), name);
        back = name->placeholderText();
        QCOMPARE(name->text(), QString());
    });
    QCOMPARE(during, QString());
    QCOMPARE(after, QString());
    QCOMPARE(left, QStringLiteral("单击此处添加新标签"));
    QCOMPARE(back, QString());
}

void tst_wClinicByHandScenario::tabReachesEveryField_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("walk");
    // The patient form leads on to the register's 新建; the tag box's add button has no name.
    // Read-only boxes (the patient's name on a visit, who created and changed the record) are
    // passed by: Tab goes from one entry to the next.
    QTest::newRow("patient form") << "patient"
                                  << QStringList{"edtName", "cmbGender", "chkBirth", "edtAge", "edtIDCard", "edtCaseNo",
                                                 "cmbNation", "cmbHomeplace", "edtAdd", "edtTel", "edtWeight", "edtHeight",
                                                 "", "cbInUse", "btnSave1", "btnAdd"};
    // The visit record leads on to the clinic's 返回, not to the register under the clinic.
    QTest::newRow("visit record") << "visit" << QStringList{"edtTitle", "mmoContent", "btnCurrentDatetime", "btnClose"};
    QTest::newRow("evaluation item") << "item"
                                     << QStringList{"edtItemName", "cmbUnit", "cbIsPercent", "edtKeyword", "mmoNote", "edtReferTo",
                                                    "cbIsLevel", "edtMin", "edtMax", "edtResult", "btnDetailSave", "btnDetailEdit",
                                                    "btnDetailDelete", "grdDetails", "btnClose"};
    QTest::newRow("knowledge editor") << "article"
                                      << QStringList{"edtTitle", "mmoContent", "btnSave", "btnPrint", "btnFileOpen",
                                                     "btnInsertPicture", "FontName", "FontSize", "FontButton", "BgColor",
                                                     "BoldButton", "ItalicButton", "UnderlineButton", "LeftAlign", "CenterAlign",
                                                     "RightAlign", "BulletsButton", "cbLineSpacingRule", "btnClose"};
    QTest::newRow("tag manager") << "tags"
                                 << QStringList{"edtValueName", "edtValueMemo", "grdTagList", "btnSave", "btnEdit", "btnDelete",
                                                "btnClose"};
}

// Would break if a field of an editor could not be reached by Tab, Tab stayed in a memo or a grid,
// the focus went on to controls hidden under the form, or the order jumped about the form.
void tst_wClinicByHandScenario::tabReachesEveryField()
{
    QFETCH(QString, form);
    QFETCH(QStringList, walk);
    QStringList walked;
    if (form == QStringLiteral("patient")) {
        inRegister([&](TfmMedicalPatient *window) {
            click(child<QToolButton>(window, "btnAdd"));
            auto *form = window->findChild<TfmMedicalPatientInfo *>();
            QVERIFY(form);
            walked = tabWalk(form, child<QLineEdit>(form, "edtName"));
        });
    } else if (form == QStringLiteral("visit")) {
        addPatient();
        inClinic([&](TfmMedicalPatient *, TfmNutritionalAssessmentManager *clinic) {
            QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("就诊记录")));
            click(child<QToolButton>(clinic, "btnNewMedicalRecord"));
            auto *visit = child<QWidget>(clinic, "pnlMedicalRecord")->findChild<TBaseForm *>();
            QVERIFY(visit);
            walked = tabWalk(visit, child<QLineEdit>(visit, "edtTitle"));
            click(child<QToolButton>(clinic, "btnClose"));
        });
    } else if (form == QStringLiteral("item")) {
        inModule(asStateBaseInfo, [&](TfmModuleKvs *module) {
            click(functionButton(module, QStringLiteral("评价项目")));
            auto *list = module->RightPanel()->findChild<TfmExamineItemManager *>();
            QVERIFY(list);
            click(child<QToolButton>(list, "btnNew"));
            auto *editor = list->findChild<TfmExamineItem *>();
            QVERIFY(editor);
            walked = tabWalk(editor, child<QLineEdit>(editor, "edtItemName"));
        });
    } else if (form == QStringLiteral("article")) {
        inModule(asStateKnowledge, [&](TfmModuleKvs *module) {
            TfmKnowledgeManage *manage = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (manage = module->RightPanel()->findChild<TfmKnowledgeManage *>()) != nullptr; },
                                    TestModal::kLaterMs));
            click(child<QToolButton>(manage, "btnNew"));
            QVERIFY(manage->Editor());
            walked = tabWalk(manage->Editor(), child<QLineEdit>(manage->Editor(), "edtTitle"));
        });
    } else {
        inTagManager([&](TfmTagManage *manager) { walked = tabWalk(manager, child<QLineEdit>(manager, "edtValueName")); });
    }
    QCOMPARE(walked, walk);
}

QTEST_MAIN(tst_wClinicByHandScenario)
#include "tst_wClinicByHandScenario.moc"
