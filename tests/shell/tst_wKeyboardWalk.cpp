// Every editor and dialog the window services open, walked by keyboard alone: it opens with the
// focus in its first entry, Tab goes round all its controls in reading order and back to that
// entry, and Enter on each of them does something: a button does its command, any other control
// hands the focus on. A form laid inside another window is walked by Enter and left by Esc there.
#include "ShellWithPatient.h"
#include "uT24hDietaryRecall.h"
#include "uTBaseCorporation.h"
#include "uTBaseDepartment.h"
#include "uTBaseDepot.h"
#include "uTBaseEmployee.h"
#include "uTBaseItem.h"
#include "uTBaseLinkMan.h"
#include "uTBriefnessMenu.h"
#include "uTDiagnosisData.h"
#include "uTFoodElement.h"
#include "uTMenu.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfo.h"
#include "uTPatientInfoManager.h"
#include "uTRecipe.h"
#include "uTReportManager.h"
#include "wCompositionManager.h"
#include "wConditionProcess.h"
#include "wExamineItemManager.h"
#include "wFormEntry.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wNutritionalAssessmentManager.h"
#include "wReportManageForm.h"
#include "wReportQueryCondition.h"
#include "wSelectFood.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

namespace {

using TOpen = std::function<void(TShellFixture &, TPatientInfo *)>;

TSubBaseService *baseService()
{
    return SystemUtilities->GetSubBaseService();
}

//! A control the operator types or chooses a value in (a picker's list among them).
bool isEntry(const QWidget *w)
{
    return qobject_cast<const QAbstractItemView *>(w) || IsFormEntry(w);
}

//! A button whose Enter is a click (a check box's Enter moves on, as an edit's does).
QAbstractButton *commandButton(QWidget *w)
{
    auto *button = qobject_cast<QAbstractButton *>(w);
    return button && !button->isCheckable() ? button : nullptr;
}

QString nameOf(const QWidget *w)
{
    return w ? QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
             : QStringLiteral("nothing");
}

//! True when b comes after a as a page is read: further down, or on the same line further right.
bool readsAfter(const QWidget *a, const QWidget *b)
{
    const QRect ra = a->geometry();
    const QRect rb = b->geometry();
    const bool sameLine = qAbs(ra.center().y() - rb.center().y()) <= qMax(ra.height(), rb.height()) / 2;
    return sameLine ? rb.center().x() > ra.center().x() : rb.center().y() > ra.center().y();
}

//! Cuts the button's command off; the spy counts its presses.
QSignalSpy *cutOff(QAbstractButton *button)
{
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->defaultAction())
        QObject::disconnect(tool->defaultAction(), &QAction::triggered, nullptr, nullptr);
    if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->menu())
        tool->setMenu(nullptr);
    return new QSignalSpy(button, &QAbstractButton::clicked);
}

//! Walks the window and closes it; every fault fails the test there.
void walk(QDialog *window)
{
    QVERIFY(activate(window));
    QWidget *first = QApplication::focusWidget();
    QVERIFY2(first && isEntry(first), qPrintable(QStringLiteral("opens on ") + nameOf(first)));

    // The cycle of Tab stops, back to the first.
    QList<QWidget *> stops{first};
    for (int i = 0; i < 300; ++i) {
        QWidget *next = press(Qt::Key_Tab);
        QVERIFY2(next && next->window() == window, qPrintable(QStringLiteral("Tab left the window for ") + nameOf(next)));
        if (next == first)
            break;
        QVERIFY2(!stops.contains(next), qPrintable(QStringLiteral("Tab came back to %1 before %2").arg(nameOf(next), nameOf(first))));
        QVERIFY2(!qobject_cast<QLineEdit *>(next) || !static_cast<QLineEdit *>(next)->isReadOnly(),
                 qPrintable(QStringLiteral("Tab stops on the read-only ") + nameOf(next)));
        // Against the entry Tab last stopped on beside it, with buttons or other groups between
        // (an entry left out of the order and reached after the list below it). Not against the
        // entry the window opened in: a picker opens in its search field below its list, and Tab
        // comes round to the list at the end.
        if (isEntry(next)) {
            for (auto before = stops.crbegin(); before != stops.crend() && *before != first; ++before) {
                if (!isEntry(*before) || (*before)->parentWidget() != next->parentWidget())
                    continue;
                QVERIFY2(readsAfter(*before, next), qPrintable(QStringLiteral("Tab goes back from %1 to %2").arg(nameOf(*before), nameOf(next))));
                break;
            }
        }
        stops << next;
    }
    QCOMPARE(QApplication::focusWidget(), first);

    // Enter round the same cycle, on buttons whose commands are cut off: each press is counted
    // and nothing is saved, deleted or opened.
    QHash<QAbstractButton *, QSignalSpy *> presses;
    for (QWidget *stop : stops)
        if (QAbstractButton *button = commandButton(stop))
            presses.insert(button, cutOff(button));
    for (int i = 0; i < stops.size(); ++i) {
        QWidget *stop = stops[i];
        QWidget *expected = stops[(i + 1) % stops.size()];
        if (QApplication::focusWidget() != stop)
            stop->setFocus(Qt::TabFocusReason);
        QWidget *now = press(Qt::Key_Return);
        if (QAbstractButton *button = commandButton(stop)) {
            QVERIFY2(presses[button]->count() == 1, qPrintable(QStringLiteral("Enter on %1 did not press it").arg(nameOf(stop))));
        } else {
            QVERIFY2(now == expected, qPrintable(QStringLiteral("Enter on %1 went to %2, not to %3").arg(nameOf(stop), nameOf(now), nameOf(expected))));
        }
    }
    qDeleteAll(presses);
    window->reject();
}

//! Runs the step on a form laid inside another window, with the window open and active.
using TStep = std::function<void(TBaseForm *)>;
using TOpenLaid = std::function<void(TShellFixture &, const TStep &)>;

//! The editor the panel shows; null for none.
TBaseForm *shownForm(QWidget *panel)
{
    for (TBaseForm *form : panel->findChildren<TBaseForm *>())
        if (form->isVisible())
            return form;
    return nullptr;
}

//! The clinic view of the register's first patient, at the page of that caption; 新建 there by
//! Alt+N, and the step runs on the new record's editor.
void inClinic(TShellFixture &f, const QString &page, const char *panel, const TStep &step)
{
    TfmNutritionalAssessmentManager::ScreenWidthHook = [] { return 1600; };
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        window->resize(1366, 768);
        QVERIFY(activate(window));
        auto *patients = child<TvxStringGrid>(window, "GrdPatientManager");
        QTRY_VERIFY_WITH_TIMEOUT(!patients->GetCellByKey(QStringLiteral("cName"), 1).isEmpty(), TestModal::kLaterMs);
        clickRow(patients, 1);
        click(child<QToolButton>(window, "btnNA"));
        auto *clinic = window->findChild<TfmNutritionalAssessmentManager *>();
        QVERIFY(clinic && clinic->isVisible());
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), page));
        press(Qt::Key_N, Qt::AltModifier);
        // A key that one button carries clicks it a moment later, as the button shows its press.
        TBaseForm *editor = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT(editor = shownForm(child<QWidget>(clinic, panel)), "新建 showed no editor", TestModal::kLaterMs);
        step(editor);
        window->reject();
    });
    auto patients = Engine->NewObject<TPatientInfoManager>();
    f.ui()->ShowMedicalPatientForm(patients.get());
    TfmNutritionalAssessmentManager::ScreenWidthHook = {};
}

//! Enter from the form's first entry round its stops: every Enter moves on and stays in the form
//! (own) or, for the content of a dialog, goes on from its last stop to the dialog's buttons. Then
//! Esc in that first entry: the form never hides itself inside its window.
void walkLaid(TBaseForm *form, bool own)
{
    QWidget *window = form->window();
    QWidget *first = QApplication::focusWidget();
    QVERIFY2(first && form->isAncestorOf(first) && isEntry(first), qPrintable(QStringLiteral("opens on ") + nameOf(first)));
    // The form's commands are cut off: Enter on them is counted, nothing is saved or deleted.
    QHash<QAbstractButton *, QSignalSpy *> presses;
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
        if (commandButton(button))
            presses.insert(button, cutOff(button));
    QList<QWidget *> seen{first};
    for (int i = 0; i < 200; ++i) {
        QWidget *before = QApplication::focusWidget();
        QWidget *now = press(Qt::Key_Return);
        if (QSignalSpy *pressed = presses.value(commandButton(before)))
            QVERIFY2(pressed->count() == 1, qPrintable(QStringLiteral("Enter on %1 did not press it").arg(nameOf(before))));
        QVERIFY2(window->isVisible(), qPrintable(QStringLiteral("Enter on %1 closed the window").arg(nameOf(before))));
        QVERIFY2(now != before, qPrintable(QStringLiteral("Enter on %1 stayed there").arg(nameOf(before))));
        if (!own && now && !form->isAncestorOf(now)) {
            QVERIFY2(commandButton(now) && now->window() == window,
                     qPrintable(QStringLiteral("Enter on %1 went to %2").arg(nameOf(before), nameOf(now))));
            break;
        }
        QVERIFY2(now && form->isAncestorOf(now), qPrintable(QStringLiteral("Enter on %1 left the form for %2").arg(nameOf(before), nameOf(now))));
        if (now == first)
            break;
        QVERIFY2(!seen.contains(now), qPrintable(QStringLiteral("Enter came back to %1 before %2").arg(nameOf(now), nameOf(first))));
        seen << now;
    }
    if (own)
        QCOMPARE(QApplication::focusWidget(), first);
    qDeleteAll(presses);
    first->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(QApplication::focusWidget(), first);
    press(Qt::Key_Escape);
    QVERIFY2(!form->isHidden(), "Esc hid the form inside its window");
}

} // namespace

class tst_wKeyboardWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void walkByKeyboard_data();
    void walkByKeyboard();
    void keptPickerOpensInItsFirstEntry();
    void laidFormsKeepToTheirWindow_data();
    void laidFormsKeepToTheirWindow();

private:
    std::unique_ptr<TShellFixture> f;
    std::unique_ptr<TPatientInfo> patient;
};

void tst_wKeyboardWalk::init()
{
    QVERIFY(OpenWithPatient(f, patient));
}

void tst_wKeyboardWalk::cleanup()
{
    VerifyModalsAnswered();
    patient.reset();
    f.reset();
}

void tst_wKeyboardWalk::walkByKeyboard_data()
{
    QTest::addColumn<TOpen>("open");
    // Base data.
    QTest::newRow("department") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto d = Engine->NewObject<TBaseDepartment>();
        baseService()->ShowDepartmentForm(d.get(), 0, 0);
    });
    QTest::newRow("employee") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto e = Engine->NewObject<TBaseEmployee>();
        baseService()->ShowEmployeeForm(e.get(), nullptr, 0, -1);
    });
    QTest::newRow("short employee") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto e = Engine->NewObject<TBaseEmployee>();
        baseService()->ShowEmployeeSimpleForm(e.get(), nullptr, 0, -1);
    });
    QTest::newRow("company") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto c = Engine->NewObject<TBaseCorporation>();
        baseService()->ShowCorporationForm(c.get(), nullptr, 2, -1);
    });
    QTest::newRow("depot") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto d = Engine->NewObject<TBaseDepot>();
        baseService()->ShowDepotForm(d.get(), nullptr, -1);
    });
    QTest::newRow("item") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto item = Engine->NewObject<TBaseItem>();
        baseService()->ShowItemForm(item.get(), nullptr, -1);
    });
    QTest::newRow("contact") << TOpen([](TShellFixture &, TPatientInfo *) {
        auto p = Engine->NewObject<TBaseLinkMan>();
        baseService()->ShowLinkManForm(p.get(), nullptr, -1);
    });
    QTest::newRow("contact picker") << TOpen([](TShellFixture &, TPatientInfo *) { baseService()->SelectLinkMan(nullptr); });
    QTest::newRow("company picker") << TOpen([](TShellFixture &, TPatientInfo *) { baseService()->SelectCompany(1, nullptr); });
    QTest::newRow("employee picker") << TOpen([](TShellFixture &, TPatientInfo *) { baseService()->SelectEmployee(nullptr); });
    QTest::newRow("item picker") << TOpen([](TShellFixture &, TPatientInfo *) { baseService()->SelectItem(nullptr); });
    QTest::newRow("dictionary item") << TOpen([](TShellFixture &, TPatientInfo *) {
        baseService()->NewDictionaryItem(QStringLiteral("Cb"));
    });
    QTest::newRow("node name") << TOpen([](TShellFixture &f, TPatientInfo *) {
        f.ui()->InputTreeNodeName(QStringLiteral("新节点"));
    });
    // Food, recipes and menus.
    QTest::newRow("recipe") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TRecipeManager>();
        f.ui()->ShowRecipeForm(manager.get(), -1, {});
    });
    QTest::newRow("one-day menu") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TBriefnessMenuManager>();
        f.ui()->ShowBriefnessMenuForm(manager.get(), -1, {});
    });
    QTest::newRow("group menu") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TBriefnessMenuManager>();
        f.ui()->ShowOrganizationMenuForm(manager.get(), -1, {});
    });
    QTest::newRow("customised one-day menu") << TOpen(
        [](TShellFixture &f, TPatientInfo *p) { f.ui()->ShowBriefnessMenuPatientForm(0, p->ID(), {}, -1); });
    QTest::newRow("nutrition menu") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TMenuManager>();
        f.ui()->ShowMenuForm(manager.get(), -1, {});
    });
    QTest::newRow("24-hour recall") << TOpen([](TShellFixture &f, TPatientInfo *p) {
        auto manager = Engine->NewObject<T24hDietaryRecallManager>();
        f.ui()->Show24hDietaryRecallForm(manager.get(), -1, {}, p);
    });
    QTest::newRow("recipe print setup") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowRecipePrintSetupForm(4); });
    // Clinic.
    QTest::newRow("assessment") << TOpen([](TShellFixture &f, TPatientInfo *p) {
        auto manager = Engine->NewObject<TNutritionalAssessmentManager>();
        f.ui()->ShowNutritionalAssessmentForm(manager.get(), -1, {}, p);
    });
    QTest::newRow("NRS 2002") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TNRS2002 answers;
        f.ui()->ShowNRS2002Form(&answers);
    });
    QTest::newRow("MNA-SF") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TMNA_SF answers;
        f.ui()->ShowMNA_SFForm(&answers);
    });
    QTest::newRow("MUST") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TMUST answers;
        f.ui()->ShowMUSTForm(&answers);
    });
    QTest::newRow("PG-SGA") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TPG_SGA answers;
        f.ui()->ShowPG_SGAForm(&answers);
    });
    QTest::newRow("MNA") << TOpen([](TShellFixture &f, TPatientInfo *) {
        double score = 0;
        QString result;
        f.ui()->ShowMNAForm(20, 21.5, score, result);
    });
    QTest::newRow("SGA") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowSGAForm(); });
    QTest::newRow("creatinine standard") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowSelectCreatinineStandardForm(0); });
    QTest::newRow("tag input") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowTagInputForm(); });
    QTest::newRow("tag manager") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowTagManageForm(); });
    // The shell's own.
    QTest::newRow("system settings") << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowSystemSettingForm(); });
    QTest::newRow("change password") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto user = Engine->NewObject<TUser>();
        f.ui()->ShowChangePasswordForm(user.get());
    });
}

// Would break if an editor opened on a button (typing went nowhere, Enter saved or deleted), if
// Tab stopped on a read-only box or went back against the reading order, or if Enter on a
// control Tab stops on did nothing.
void tst_wKeyboardWalk::walkByKeyboard()
{
    QFETCH(TOpen, open);
    bool walked = false;
    WhenModal<QDialog>([&walked](QDialog *window) {
        walked = true;
        walk(window);
        if (window->isVisible())
            window->reject();
    });
    open(*f, patient.get());
    QVERIFY(walked);
}

// Would break if the food picker, which the window service keeps between openings, opened again
// where the focus was when it closed (its name filter, after Enter in the code and Esc): the code
// typed next went into the name and, with the last code still in force, found nothing.
void tst_wKeyboardWalk::keptPickerOpensInItsFirstEntry()
{
    TClientDataSet foods(Engine->Connection());
    foods.SetCommandText(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible) VALUES "
                                        "('011201', '稻米', 100), ('081101', '猪肉', 100)"));
    foods.Execute();
    TFoodElement food;
    // First the rice's code, Enter, and Esc: nothing chosen. Then the pork's code over it.
    for (const QString &typed : {QStringLiteral("011201"), QStringLiteral("081101")}) {
        const bool choose = typed == QLatin1String("081101");
        WhenModal<TfmSelectFood>([typed, choose](TfmSelectFood *picker) {
            QVERIFY(activate(picker));
            auto *code = child<QLineEdit>(picker, "edtCode");
            QCOMPARE(QApplication::focusWidget(), code);
            // Typed over what the last opening left there.
            QTest::keyClicks(code, typed);
            QCOMPARE(code->text(), typed);
            auto *list = child<TvxStringGrid>(picker, "GrdSelectBaseItem");
            QTRY_VERIFY_WITH_TIMEOUT(list->GetCellByKey(QStringLiteral("cFoodCode"), 1) == typed, TestModal::kLaterMs);
            QCOMPARE(press(Qt::Key_Return), child<QLineEdit>(picker, "edtName"));
            if (!choose) {
                press(Qt::Key_Escape);
                return;
            }
            // On to the foods and 确定, which Enter presses.
            QVERIFY(tabTo(list));
            QVERIFY(tabTo(child<QPushButton>(picker, "btnOK")));
            press(Qt::Key_Return);
            if (picker->isVisible()) {
                picker->reject();
                QFAIL("Enter on 确定 left the picker open");
            }
        });
        f->ui()->ShowSelectFoodForm(&food);
        QVERIFY(VerifyModalsAnswered());
        QCOMPARE(food.cFoodCode(), choose ? typed : QString());
    }
}

void tst_wKeyboardWalk::laidFormsKeepToTheirWindow_data()
{
    QTest::addColumn<TOpenLaid>("open");
    QTest::addColumn<bool>("own"); // Enter's walk stays in the form
    QTest::newRow("visit record") << TOpenLaid([](TShellFixture &f, const TStep &step) {
        inClinic(f, QStringLiteral("就诊记录"), "pnlMedicalRecord", step);
    }) << true;
    QTest::newRow("assessment sheet") << TOpenLaid([](TShellFixture &f, const TStep &step) {
        inClinic(f, QStringLiteral("生理评价"), "pnlNA", step);
    }) << true;
    QTest::newRow("evaluation item") << TOpenLaid([](TShellFixture &, const TStep &step) {
        TfmModuleKvs window(nullptr, TfmModuleKvs::kBaseInfo);
        window.resize(1366, 768);
        window.show();
        QVERIFY(activate(&window));
        // The first function's list opens from the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(window.RightPanel()->findChild<TfmCompositionManager *>(), TestModal::kLaterMs);
        click(functionButton(&window, QStringLiteral("评价项目")));
        auto *list = moduleForm<TfmExamineItemManager>(&window);
        QVERIFY(list);
        QPointer<QWidget> shown = shownForm(child<QWidget>(list, "plExamineItem"));
        press(Qt::Key_N, Qt::AltModifier);
        TBaseForm *editor = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((editor = shownForm(child<QWidget>(list, "plExamineItem"))) && editor != shown,
                                  "新建 showed no editor", TestModal::kLaterMs);
        step(editor);
    }) << true;
    QTest::newRow("query conditions") << TOpenLaid([](TShellFixture &, const TStep &step) {
        TReport report(Engine->Connection());
        report.SetKey(QStringLiteral("Centre"));
        report.SetReportName(QStringLiteral("病员名单"));
        report.SetSqlStatement(QStringLiteral("SELECT cName FROM TPatientInfo WHERE 1=1 <%CONDITION%></m></d></s>"));
        report.SetCondition(QStringLiteral("否<value>姓名<value>NAME<value>and cName like 'NAME'<value><value><value>1"));
        report.SetRight(rrAdmin);
        report.Save();
        auto manager = TReportManager::CreateWithCompanyName(QString());
        manager->SetConnection(Engine->Connection());
        manager->Connect();
        manager->SetRole(rrAdmin);
        QVERIFY(manager->LoadReports());
        TfmReportManageForm runner(manager.get(), TfmReportManageForm::Runner, {});
        QVERIFY(runner.SetReport(manager->ReportByID(report.ID())));
        runner.show();
        QVERIFY(activate(&runner));
        WhenModal<TfmReportQueryCondition>([&step](TfmReportQueryCondition *d) {
            QVERIFY(activate(d));
            QVERIFY(d->ConditionForm());
            step(d->ConditionForm());
            QVERIFY2(!d->isVisible(), "Esc left the dialog open");
        });
        QVERIFY(tabTo(child<QAbstractButton>(&runner, "btnQuery")));
        press(Qt::Key_Space);
    }) << false;
}

// Would break if Enter's walk through an editor laid in a view left it for the view's commands
// (返回 closed the clinic view with the record unsaved), if 新建 left the keyboard outside the new
// editor, if the conditions of a query did not walk on to its 确定, or if Esc hid a form inside
// its window instead of being the window's Esc.
void tst_wKeyboardWalk::laidFormsKeepToTheirWindow()
{
    QFETCH(TOpenLaid, open);
    QFETCH(bool, own);
    bool walked = false;
    open(*f, [&walked, own](TBaseForm *form) {
        walked = true;
        walkLaid(form, own);
    });
    QVERIFY(walked);
}

QTEST_MAIN(tst_wKeyboardWalk)
#include "tst_wKeyboardWalk.moc"
