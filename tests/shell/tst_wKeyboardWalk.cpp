// Every editor and dialog the window services open, walked by keyboard alone: it opens with the
// focus in its first entry, Tab goes round all its controls in reading order and back to that
// entry, and Enter on each of them does something: a button does its command, any other control
// hands the focus on. A form laid inside another window is walked by Enter and left by Esc there.
#include "ShellWithPatient.h"
#include "uT24hDietaryRecall.h"
#include "uTBaseAuthorizeGroup.h"
#include "uTBaseAuthorizeManager.h"
#include "uTBaseCorporation.h"
#include "uTBaseDepartment.h"
#include "uTBaseDepot.h"
#include "uTBaseEmployee.h"
#include "uTBaseItem.h"
#include "uTBaseLinkMan.h"
#include "uTBriefnessMenu.h"
#include "uTDiagnosisData.h"
#include "uTFoodElement.h"
#include "uTKnowledge.h"
#include "uTMedicalRecord.h"
#include "uTMenu.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfo.h"
#include "uTPatientInfoManager.h"
#include "uTRecipe.h"
#include "uTReportManager.h"
#include "wBaseAuthorizeManage.h"
#include "wCompositionManager.h"
#include "wConditionProcess.h"
#include "wExamineItemManager.h"
#include "wFormEntry.h"
#include "wKnowledge.h"
#include "wKnowledgeManage.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wMedicalRecord.h"
#include "wNutritionalAssessment.h"
#include "wNutritionalAssessmentManager.h"
#include "wNutritionalAssessmentWizard.h"
#include "wReportManageForm.h"
#include "wReportQueryCondition.h"
#include "wSelectFood.h"
#include "wSelectKnowledge.h"
#include "wTagInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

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
        // Enter's move-on passes over a button that would replace the value of a field.
        QWidget *expected = stops[(i + 1) % stops.size()];
        for (int j = 2; PassedOverByEnter(expected) && j <= stops.size(); ++j)
            expected = stops[(i + j) % stops.size()];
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

//! The first column of the first row the query answers, as text.
QString textOf(const QString &sql)
{
    TClientDataSet ds(Engine->Connection());
    ds.SetCommandText(sql);
    ds.Open();
    return ds.Eof() ? QString() : ds.Field(0).AsString();
}

void execute(const QString &sql)
{
    TClientDataSet ds(Engine->Connection());
    ds.SetCommandText(sql);
    ds.Execute();
}

//! Waits until the tree filled in the background has more than its root.
bool filled(QTreeWidget *tree)
{
    return QTest::qWaitFor([tree] { return tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->childCount() > 0; },
                           TestModal::kLaterMs);
}

//! 低盐饮食 under the category 饮食指导 of the knowledge tree; answers the article's key.
int addArticle()
{
    execute(QStringLiteral("INSERT INTO TKnowledge (cTitle, cContent) VALUES ('低盐饮食', '<p>每日食盐不超过5克</p>')"));
    const int article = TShellFixture::scalar(QStringLiteral("SELECT MAX(cID) FROM TKnowledge"));
    execute(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                           "VALUES (0, '饮食指导', -1, 1, 7)"));
    const int category = TShellFixture::scalar(QStringLiteral("SELECT MAX(cID) FROM BaseInfoTree"));
    execute(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                           "VALUES (%1, '低盐饮食', %2, 2, 7)").arg(category).arg(article));
    return article;
}

//! The privileges window over the stored groups and operators, shown and active; the step runs on
//! it while it is up.
void withPrivileges(const std::function<void(TfmBaseAuthorizeManage &)> &step)
{
    auto manager = Engine->NewObject<TBaseAuthorizeManager>();
    TfmBaseAuthorizeManage form;
    form.Bind(manager.get());
    ShownByTheTest(&form);
    form.show();
    QVERIFY(activate(&form));
    step(form);
}

//! 基础信息 shown and active at 1366x768 with its 评价项目 chosen by a click; the items' list, or
//! null (with the test failed) when it did not open.
TfmExamineItemManager *openEvaluationItems(TfmModuleKvs &window)
{
    window.resize(1366, 768);
    window.show();
    if (!activate(&window)) {
        QTest::qFail("基础信息 did not take the focus", __FILE__, __LINE__);
        return nullptr;
    }
    // The first function's list opens from the event loop.
    if (!QTest::qWaitFor([&window] { return window.RightPanel()->findChild<TfmCompositionManager *>(); }, TestModal::kLaterMs)) {
        QTest::qFail("基础信息 showed no first list", __FILE__, __LINE__);
        return nullptr;
    }
    click(functionButton(&window, QStringLiteral("评价项目")));
    return moduleForm<TfmExamineItemManager>(&window);
}

//! Opens a window, hands it to the drive while it is up, and closes it.
using TDrive = std::function<void(QWidget *window)>;
using TShowWith = std::function<void(TShellFixture &, TPatientInfo *, const TDrive &)>;
//! What the window shows for the item chosen or shown.
using TRead = std::function<QString(QWidget *window)>;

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

//! The register at the screen's size and active, its first patient chosen by a click; false when
//! it does not show one.
bool chooseFirstPatient(TfmMedicalPatient *window)
{
    window->resize(1366, 768);
    if (!activate(window))
        return false;
    auto *patients = child<TvxStringGrid>(window, "GrdPatientManager");
    if (!QTest::qWaitFor([patients] { return !patients->GetCellByKey(QStringLiteral("cName"), 1).isEmpty(); }, TestModal::kLaterMs))
        return false;
    clickRow(patients, 1);
    return true;
}

//! The clinic view of the register's first patient, at the page of that caption; 新建 there by
//! Alt+N (or by Tab to the page's add button and Space), and the step runs on the new record's
//! editor.
void inClinic(TShellFixture &f, const QString &page, const char *panel, const TStep &step, const char *addButton = nullptr)
{
    TfmNutritionalAssessmentManager::ScreenWidthHook = [] { return 1600; };
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        QVERIFY(chooseFirstPatient(window));
        click(child<QToolButton>(window, "btnNA"));
        auto *clinic = window->findChild<TfmNutritionalAssessmentManager *>();
        QVERIFY(clinic && clinic->isVisible());
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), page));
        if (addButton) {
            QVERIFY(tabTo(child<QAbstractButton>(clinic, addButton)));
            press(Qt::Key_Space);
        } else {
            press(Qt::Key_N, Qt::AltModifier);
        }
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
//! Esc in that first entry: an editor of its own closes as its own close does and goes, and the
//! window around it stays with the focus in it; the content of a dialog never hides itself inside
//! its window.
void walkLaid(TBaseForm *form, bool own)
{
    const QPointer<TBaseForm> laid = form;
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
    if (!own) {
        QVERIFY2(!form->isHidden(), "Esc hid the form inside its window");
        return;
    }
    QVERIFY2(window->isVisible(), "Esc in the editor closed its window");
    QTRY_VERIFY2_WITH_TIMEOUT(!laid, "Esc left the editor in its panel", TestModal::kLaterMs);
    // The focus is in what is left of the host, where the next key works on it: never on its
    // 返回, where one more Enter closed it.
    QWidget *now = QApplication::focusWidget();
    QVERIFY2(now && now->window() == window && now->objectName() != QLatin1String("btnClose"),
             qPrintable(QStringLiteral("Esc left the focus on ") + nameOf(now)));
    press(Qt::Key_Return);
    QVERIFY2(window->isVisible(), qPrintable(QStringLiteral("Enter after Esc closed the window, from ") + nameOf(now)));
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
    void enterKeepsAStoredCode_data();
    void enterKeepsAStoredCode();
    void itemViewsAnswerTheKeys_data();
    void itemViewsAnswerTheKeys();
    void wizardWalkedByEnterToSave();
    void laidFormsKeepToTheirWindow_data();
    void laidFormsKeepToTheirWindow();
    void escapeInTheVisitRecordKeepsTheSheet();
    void escapeInThePatientFormCancelsTheEdit();
    void enterWalkSavesAnEditedPatient();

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

void tst_wKeyboardWalk::enterKeepsAStoredCode_data()
{
    QTest::addColumn<TOpen>("open");
    QTest::addColumn<QString>("button"); // the button beside 编码 that puts a new code there
    QTest::addColumn<QString>("stored"); // reads the record's code
    QTest::newRow("department") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto d = Engine->NewObject<TBaseDepartment>();
        d->SetID(f.scalar(QStringLiteral("SELECT cID FROM BaseDepartment WHERE cShortName = '营养科'")));
        d->Load();
        baseService()->ShowDepartmentForm(d.get(), 0, -1);
    }) << QStringLiteral("SpeedButton1") << QStringLiteral("SELECT cCode FROM BaseDepartment WHERE cShortName = '营养科'");
    QTest::newRow("employee") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto e = Engine->NewObject<TBaseEmployee>();
        e->Person()->SetID(f.scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cShow = '李娜'")));
        QString message;
        QCOMPARE(e->Load(message), 0);
        baseService()->ShowEmployeeForm(e.get(), nullptr, 0, -1);
    }) << QStringLiteral("btnCheckCode") << QStringLiteral("SELECT cCode FROM BaseLinkMan WHERE cShow = '李娜'");
}

// Would break if Enter through the editor of a stored department or employee landed on 新编码,
// whose next Enter gave the record a new code that Alt+S then stored, or if the button were no
// longer the stop right after 编码 that Tab reaches.
void tst_wKeyboardWalk::enterKeepsAStoredCode()
{
    QFETCH(TOpen, open);
    QFETCH(QString, button);
    QFETCH(QString, stored);
    auto department = Engine->NewObject<TBaseDepartment>();
    department->SetCode(QStringLiteral("0002"));
    department->SetShortName(QStringLiteral("营养科"));
    department->SetSurname(QStringLiteral("营养科"));
    department->Insert();
    auto employee = Engine->NewObject<TBaseEmployee>();
    employee->Person()->SetCode(QStringLiteral("0002"));
    employee->Person()->SetSurname(QStringLiteral("李"));
    employee->Person()->SetName(QStringLiteral("娜"));
    employee->Person()->SetShow(QStringLiteral("李娜"));
    employee->DepartmentLinks().push_back(employee->NewDepartmentLink());
    employee->DepartmentLinks().front()->SetDepartmentID(department->ID());
    QString message;
    QCOMPARE(employee->Insert(message), 0);
    QCOMPARE(textOf(stored), QStringLiteral("0002"));

    bool closed = false;
    WhenModal<TBaseForm>([&](TBaseForm *editor) {
        QVERIFY(activate(editor));
        auto *code = child<QLineEdit>(editor, "edtCode");
        auto *newCode = child<QAbstractButton>(editor, button.toLatin1().constData());
        QCOMPARE(QApplication::focusWidget(), code);
        QCOMPARE(press(Qt::Key_Tab), newCode);
        QCOMPARE(press(Qt::Key_Backtab), code);
        // Enter through every field, once round; a button it lands on is passed with Tab, so that
        // no picker opens.
        for (int i = 0; i < 80; ++i) {
            QWidget *now = QApplication::focusWidget();
            if (i > 0 && now == code)
                break;
            if (commandButton(now)) {
                press(Qt::Key_Tab);
                continue;
            }
            QWidget *next = press(Qt::Key_Return);
            QVERIFY2(next != newCode, qPrintable(QStringLiteral("Enter on %1 landed on %2").arg(nameOf(now), nameOf(newCode))));
            QCOMPARE(code->text(), QStringLiteral("0002"));
        }
        QCOMPARE(QApplication::focusWidget(), code);
        press(Qt::Key_S, Qt::AltModifier); // 保存并关闭(&S)
        closed = QTest::qWaitFor([editor] { return !editor->isVisible(); });
        if (!closed)
            editor->reject();
    });
    open(*f, patient.get());
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(closed);
    QCOMPARE(textOf(stored), QStringLiteral("0002"));
}

void tst_wKeyboardWalk::itemViewsAnswerTheKeys_data()
{
    QTest::addColumn<TShowWith>("show");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QList<int>>("keys"); // pressed once Tab has reached the view
    QTest::addColumn<TRead>("read");
    QTest::addColumn<QString>("expected");

    // Space adds the name under the cursor as a click on it does; Enter then goes on to 确定.
    QTest::newRow("tag input: Space chooses") << TShowWith([](TShellFixture &f, TPatientInfo *, const TDrive &drive) {
        execute(QStringLiteral("INSERT INTO TTagList (cName) VALUES ('高血压'), ('糖尿病'), ('痛风')"));
        WhenModal<TfmTagInput>([drive](TfmTagInput *input) {
            drive(input);
            QVERIFY(tabTo(child<QPushButton>(input, "btnOK")));
            press(Qt::Key_Return);
        });
        QCOMPARE(f.ui()->ShowTagInputForm(), QStringLiteral("高血压,糖尿病"));
    }) << QStringLiteral("lstTag") << QList<int>{Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_Space}
                                                << TRead([](QWidget *w) { return child<QLineEdit>(w, "edtTag")->text(); })
                                                << QStringLiteral("高血压,糖尿病");

    // The arrows load the article they reach; Alt+O hands it out.
    QTest::newRow("knowledge picker: arrows show") << TShowWith([](TShellFixture &f, TPatientInfo *, const TDrive &drive) {
        const int article = addArticle();
        auto knowledge = Engine->NewObject<TKnowledge>();
        TKnowledge *chosen = knowledge.get();
        WhenModal<TfmSelectKnowledge>([drive](TfmSelectKnowledge *picker) {
            QVERIFY(filled(child<QTreeWidget>(picker, "tvBaseInfo")));
            // The picker opens in its tree, so that the arrows choose from the first key on.
            QVERIFY(activate(picker));
            QCOMPARE(QApplication::focusWidget(), child<QTreeWidget>(picker, "tvBaseInfo"));
            drive(picker);
            press(Qt::Key_O, Qt::AltModifier);
        });
        f.ui()->ShowSelectKnowledgeForm(chosen);
        QVERIFY2(chosen, "Alt+O on the article the arrows reached did not hand it out");
        QCOMPARE(chosen->ID(), article);
    }) << QStringLiteral("tvBaseInfo") << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Down}
                                                << TRead([](QWidget *w) { return child<QLineEdit>(w, "edtTitle")->text(); })
                                                << QStringLiteral("低盐饮食");

    // The arrows load the article into the editor beside the tree; 修改内容 then has it.
    QTest::newRow("knowledge tree: arrows show") << TShowWith([](TShellFixture &f, TPatientInfo *, const TDrive &drive) {
        addArticle();
        QDialog host;
        host.resize(1200, 700);
        auto *panel = new QWidget(&host);
        panel->resize(1200, 700);
        f.ui()->EmbedKnowledgeManageForm(&host, panel);
        ShownByTheTest(&host);
        host.show();
        auto *manage = panel->findChild<TfmKnowledgeManage *>();
        QVERIFY(manage && filled(manage->Tree()));
        drive(&host);
        f.messages->sink().entries.clear();
        QTest::mouseClick(child<QToolButton>(manage, "btnEdit"), Qt::LeftButton);
        QCOMPARE(f.messages->texts(), QStringList());
    }) << QStringLiteral("tvBaseInfo") << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Down}
                                                << TRead([](QWidget *w) { return w->findChild<TfmKnowledge *>()->findChild<QLineEdit *>(QStringLiteral("edtTitle"))->text(); })
                                                << QStringLiteral("低盐饮食");

    // A category reached with the arrows narrows the foods to its code, as a click on it does.
    QTest::newRow("food picker: arrows show a category") << TShowWith([](TShellFixture &f, TPatientInfo *, const TDrive &drive) {
        TFoodElement food;
        WhenModal<TfmSelectFood>([drive](TfmSelectFood *picker) {
            QVERIFY(filled(child<QTreeWidget>(picker, "tvCategory")));
            drive(picker);
            picker->reject();
        });
        f.ui()->ShowSelectFoodForm(&food);
    }) << QStringLiteral("tvCategory") << QList<int>{Qt::Key_Down}
                                                << TRead([](QWidget *w) { return child<QLineEdit>(w, "edtCode")->text(); })
                                                << QStringLiteral("01");

    // A category of modules reached with the arrows lists its modules, as a click on it does.
    QTest::newRow("privileges: arrows show a category") << TShowWith([](TShellFixture &, TPatientInfo *, const TDrive &drive) {
        withPrivileges([&drive](TfmBaseAuthorizeManage &form) {
            clickTab(child<QTabWidget>(&form, "pcTree"), QStringLiteral("所属功能"));
            drive(&form);
        });
    }) << QStringLiteral("tvSystemModule") << QList<int>{Qt::Key_End}
                                                << TRead([](QWidget *w) { return child<TvxStringGrid>(w, "grdAuthorize")->Cells(TfmBaseAuthorizeManage::kModuleNameColumn, 1); })
                                                << QStringLiteral("帐号和系统设置");

    // Space on a right of the group chosen switches it, as a click on it does.
    QTest::newRow("privileges: Space switches a right") << TShowWith([](TShellFixture &, TPatientInfo *, const TDrive &drive) {
        auto group = Engine->NewObject<TBaseAuthorizeGroup>();
        group->SetGroupName(QStringLiteral("营养师组"));
        group->Insert();
        withPrivileges([&drive, &group](TfmBaseAuthorizeManage &form) {
            clickNode(child<QTreeWidget>(&form, "tvBaseOP_Group"), form.FindGroupNode(group->ID()));
            drive(&form);
        });
    }) << QStringLiteral("grdAuthorize") << QList<int>{Qt::Key_Right, Qt::Key_Space}
                                                << TRead([](QWidget *w) { return child<TvxStringGrid>(w, "grdAuthorize")->currentIndex().data().toString(); })
                                                << QString(TfmBaseAuthorizeManage::kTick);

    // A patient reached with the keys shows beside the register, as a click shows it.
    QTest::newRow("register: arrows show") << TShowWith([](TShellFixture &f, TPatientInfo *, const TDrive &drive) {
        execute(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender, cInUse, cPinyin) VALUES ('0000000099', '李娜', '女', 0, 'LN')"));
        WhenModal<TfmMedicalPatient>([drive](TfmMedicalPatient *window) {
            auto *patients = child<TvxStringGrid>(window, "GrdPatientManager");
            QTRY_VERIFY_WITH_TIMEOUT(!patients->GetCellByKey(QStringLiteral("cName"), 2).isEmpty(), TestModal::kLaterMs);
            drive(window);
            window->reject();
        });
        auto patients = Engine->NewObject<TPatientInfoManager>();
        f.ui()->ShowMedicalPatientForm(patients.get());
    }) << QStringLiteral("GrdPatientManager") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
                                                << TRead([](QWidget *w) {
                                                       // The name shown beside the list, against the row the keys reached.
                                                       auto *grid = child<TvxStringGrid>(w, "GrdPatientManager");
                                                       auto *info = w->findChild<TfmMedicalPatientInfo *>();
                                                       const QString shown = info ? info->findChild<QLabel *>(QStringLiteral("lblViewName"))->text() : QString();
                                                       const QString reached = grid->GetCellByKey(QStringLiteral("cName"), grid->Row());
                                                       return shown == reached && grid->Row() == 1 ? QStringLiteral("shown") : shown + u'|' + reached;
                                                   })
                                                << QStringLiteral("shown");

    // An evaluation item reached with the keys opens in the editor beside its list, as a click does.
    QTest::newRow("evaluation items: arrows show") << TShowWith([](TShellFixture &, TPatientInfo *, const TDrive &drive) {
        // The database's own items (身高, 体重, BMI ...) fill the list.
        TfmModuleKvs window(nullptr, TfmModuleKvs::kBaseInfo);
        QVERIFY(openEvaluationItems(window));
        drive(&window);
    }) << QStringLiteral("grdItems") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
                                                << TRead([](QWidget *w) {
                                                       // The item in the editor, against the row the keys reached.
                                                       auto *list = moduleForm<TfmExamineItemManager>(static_cast<TfmModuleKvs *>(w));
                                                       auto *grid = child<TvxStringGrid>(list, "grdItems");
                                                       TBaseForm *editor = shownForm(child<QWidget>(list, "plExamineItem"));
                                                       const QString shown = editor ? child<QLineEdit>(editor, "edtItemName")->text() : QString();
                                                       const QString reached = grid->GetCellByKey(QStringLiteral("cItemName"), grid->Row());
                                                       return !shown.isEmpty() && shown == reached ? QStringLiteral("shown") : shown + u'|' + reached;
                                                   })
                                                << QStringLiteral("shown");

    // A visit record reached with the arrows shows in the editor beside the list.
    QTest::newRow("visit records: arrows show") << TShowWith([](TShellFixture &f, TPatientInfo *p, const TDrive &drive) {
        auto records = Engine->NewObject<TMedicalRecordManager>();
        for (const QString &title : {QStringLiteral("初诊"), QStringLiteral("复诊")}) {
            auto r = records->NewMedicalRecord();
            r->SetPatientID(p->ID());
            r->SetTitle(title);
            r->Insert();
        }
        QDialog host;
        host.resize(1200, 700);
        auto *panel = new QWidget(&host);
        panel->resize(1200, 700);
        auto manager = Engine->NewObject<TNutritionalAssessmentManager>();
        f.ui()->EmbedNutritionalAssessmentManagerForm(manager.get(), &host, panel, p);
        ShownByTheTest(&host);
        host.show();
        QVERIFY(activate(&host));
        auto *view = panel->findChild<TfmNutritionalAssessmentManager *>();
        QVERIFY(view);
        clickTab(child<QTabWidget>(view, "pgc1"), child<QWidget>(view, "tsMedicalRecord"));
        drive(&host);
    }) << QStringLiteral("grdMedicalRecord") << QList<int>{Qt::Key_Down}
                                                << TRead([](QWidget *w) {
                                                       auto *editor = w->findChild<TfmMedicalRecord *>();
                                                       return editor ? editor->findChild<QLineEdit *>(QStringLiteral("edtTitle"))->text() : QString();
                                                   })
                                                << QStringLiteral("复诊");
}

// Would break if an item view that acts on a click did nothing for the keys: the tag names could
// not be added without the mouse, an article reached with the arrows was not loaded (修改内容
// said nothing was chosen, the picker's Alt+O said "请选择营养知识。"), or a category reached with
// the arrows left its list as it was.
void tst_wKeyboardWalk::itemViewsAnswerTheKeys()
{
    QFETCH(TShowWith, show);
    QFETCH(QString, view);
    QFETCH(QList<int>, keys);
    QFETCH(TRead, read);
    QFETCH(QString, expected);
    bool driven = false;
    show(*f, patient.get(), [&](QWidget *window) {
        driven = true;
        QVERIFY(activate(window));
        auto *list = child<QAbstractItemView>(window, view.toLatin1().constData());
        QVERIFY(tabTo(list));
        for (int key : keys)
            QCOMPARE(press(Qt::Key(key)), list);
        QCOMPARE(read(window), expected);
    });
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(driven);
}

// Would break if a page of the wizard left the focus where the last one had it: Enter on 下一步
// moved on to 取消(C), and the next Enter cancelled the wizard (on the result page before 保存).
void tst_wKeyboardWalk::wizardWalkedByEnterToSave()
{
    TClientDataSet rows(Engine->Connection());
    rows.SetCommandText(QStringLiteral("INSERT INTO TMenu (cMenuCode, cSpmc, cEncal, cPro, cFe) VALUES ('2A00001', '普食', 1800, 60, 12)"));
    rows.Execute();
    rows.SetCommandText(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPAL, cEncal, cPro, cFat, cFe) "
                                       "VALUES (1, 18, 49, '轻', 2400, 75, 60, 15)"));
    rows.Execute();
    QStringList walked;
    QString ended;
    WhenModal<TfmNutritionalAssessmentWizard>([&](TfmNutritionalAssessmentWizard *wizard) {
        QVERIFY(activate(wizard));
        auto *save = child<QPushButton>(wizard, "btnSave");
        // Enter, and nothing else, from the welcome page to the result's 保存.
        for (int i = 0; i < 8 && wizard->isVisible() && QApplication::focusWidget() != save; ++i) {
            QWidget *focused = QApplication::focusWidget();
            walked << QStringLiteral("%1:%2").arg(wizard->CurrentPage()).arg(focused ? focused->objectName() : QStringLiteral("nothing"));
            press(Qt::Key_Return);
        }
        QVERIFY2(wizard->isVisible(), qPrintable(walked.join(u' ')));
        QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgResult));
        QCOMPARE(QApplication::focusWidget(), save);
        // Saved, the focus goes on to the print: a second Enter does not store it twice.
        QCOMPARE(press(Qt::Key_Return), child<QPushButton>(wizard, "btnPrint"));
        QVERIFY(wizard->isVisible());
        ended = QStringLiteral("saved");
        wizard->reject();
    });
    ShowNutritionalAssessmentWizard(patient.get(), nullptr, nullptr);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(ended, QStringLiteral("saved"));
    // Every page's 下一步 was pressed in turn.
    QCOMPARE(walked, (QStringList{QStringLiteral("1:btnNext"), QStringLiteral("3:btnNext"), QStringLiteral("4:btnNext"),
                                  QStringLiteral("5:btnNext")}));
    QCOMPARE(f->messages->sink().entries.last().text, QStringLiteral("营养评价信息保存成功！"));
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM TMenuAssessment WHERE cPatientID = %1 AND cMenuType = 1")
                                       .arg(patient->ID())),
             1);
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
    QTest::newRow("24-hour recall, the first") << TOpenLaid([](TShellFixture &f, const TStep &step) {
        inClinic(f, QStringLiteral("24h膳食回顾"), "pnlSSHG", step, "btnDietaryRecallAdd");
    }) << true;
    QTest::newRow("evaluation item") << TOpenLaid([](TShellFixture &, const TStep &step) {
        TfmModuleKvs window(nullptr, TfmModuleKvs::kBaseInfo);
        TfmExamineItemManager *list = openEvaluationItems(window);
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
// editor, if the conditions of a query did not walk on to its 确定, if Esc in an editor laid in a
// view closed the view around it or left the editor hidden in its panel, or if Esc hid the
// conditions inside the query dialog instead of cancelling it.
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

// Would break if Esc in the visit record closed the clinic view around it, so that the assessment
// sheet typed on the other tab went with it, or if the record stayed in its panel hidden.
void tst_wKeyboardWalk::escapeInTheVisitRecordKeepsTheSheet()
{
    const int records = TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM TMedicalRecord"));
    bool walked = false;
    inClinic(*f, QStringLiteral("生理评价"), "pnlNA", [&walked](TBaseForm *editor) {
        const QPointer<TfmNutritionalAssessment> sheet = qobject_cast<TfmNutritionalAssessment *>(editor);
        QVERIFY(sheet);
        auto *clinic = editor->window()->findChild<TfmNutritionalAssessmentManager *>();
        QVERIFY(clinic);
        typeInto(child<QLineEdit>(sheet, "edtYypjjg"), QStringLiteral("ok"));
        QVERIFY(sheet->HasUnsavedInput());
        const QString typed = child<QLineEdit>(sheet, "edtYypjjg")->text();

        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("就诊记录")));
        press(Qt::Key_N, Qt::AltModifier);
        QPointer<TBaseForm> record;
        QTRY_VERIFY2_WITH_TIMEOUT(record = shownForm(child<QWidget>(clinic, "pnlMedicalRecord")), "新建 showed no record",
                                  TestModal::kLaterMs);
        QVERIFY(qobject_cast<TfmMedicalRecord *>(record.data()));
        QVERIFY(record->isAncestorOf(QApplication::focusWidget()));
        typeKeys(QApplication::focusWidget(), QStringLiteral("visit"));
        press(Qt::Key_Escape);

        QTRY_VERIFY2_WITH_TIMEOUT(!record, "the visit record stayed in its panel", TestModal::kLaterMs);
        QVERIFY2(clinic->isVisible(), "Esc in the visit record closed the clinic view");
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(clinic, "grdMedicalRecord"));
        QVERIFY(clickTab(child<QTabWidget>(clinic, "pgc1"), QStringLiteral("生理评价")));
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(child<QLineEdit>(sheet, "edtYypjjg")->text(), typed);
        QVERIFY(sheet->HasUnsavedInput());
        walked = true;
    });
    QVERIFY(walked);
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM TMedicalRecord")), records);
}

// Would break if Esc in the patient form while a patient is edited closed the register, the edit
// dropped with the window, instead of cancelling the edit as the register's 取消 does, if the focus
// stayed in the fields then shown read only, or if the next Esc did not then close the register.
void tst_wKeyboardWalk::escapeInThePatientFormCancelsTheEdit()
{
    bool checked = false;
    WhenModal<TfmMedicalPatient>([&checked](TfmMedicalPatient *window) {
        QVERIFY(chooseFirstPatient(window));
        auto *edit = child<QToolButton>(window, "btnModifie");
        click(edit);
        TfmMedicalPatientInfo *form = window->InfoForm();
        QVERIFY(form && form->EditMode());
        auto *name = child<QLineEdit>(form, "edtName");
        typeOver(name, QStringLiteral("Changed"));
        press(Qt::Key_Escape);
        QVERIFY2(window->isVisible(), "Esc in the patient form closed the register");
        QVERIFY(!form->EditMode());
        QVERIFY(!edit->isChecked());
        QCOMPARE(edit->text(), QStringLiteral("编辑"));
        QVERIFY(!name->isVisible());
        // The next key works in the list, not in the fields now shown read only.
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(window, "GrdPatientManager"));
        // Nothing is edited any more: Esc is the register's own.
        press(Qt::Key_Escape);
        QVERIFY2(!window->isVisible(), "the second Esc left the register open");
        checked = true;
    });
    auto patients = Engine->NewObject<TPatientInfoManager>();
    f->ui()->ShowMedicalPatientForm(patients.get());
    QVERIFY(checked);
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM TPatientInfo WHERE cName = 'Changed'")), 0);
}

// Would break if Enter's walk through a patient being edited met 删除 before 完成, so that Enter
// alone could not store the change (and the next Enter asked to delete the patient).
void tst_wKeyboardWalk::enterWalkSavesAnEditedPatient()
{
    QStringList walked;
    WhenModal<TfmMedicalPatient>([this, &walked](TfmMedicalPatient *window) {
        QVERIFY(chooseFirstPatient(window));
        click(child<QToolButton>(window, "btnModifie"));
        TfmMedicalPatientInfo *form = window->InfoForm();
        QVERIFY(form && form->EditMode());
        typeOver(child<QLineEdit>(form, "edtName"), QStringLiteral("Walked"));
        auto *finish = child<QPushButton>(form, "btnSave1");
        auto *remove = child<QPushButton>(form, "btn1");
        auto *age = child<QLineEdit>(form, "edtAge");
        for (int i = 0; i < 40 && QApplication::focusWidget() != finish; ++i) {
            QWidget *now = press(Qt::Key_Return);
            walked << nameOf(now);
            QVERIFY2(now && now != remove, qPrintable(QStringLiteral("the walk reached 删除 before 完成: ") + walked.join(u',')));
            if (now == age) // the register's patient was stored without one
                typeKeys(age, QStringLiteral("45"));
        }
        QCOMPARE(QApplication::focusWidget(), finish);
        press(Qt::Key_Return);
        QVERIFY2(!form->EditMode(), qPrintable(walked.join(u',') + QStringLiteral(" | ") + f->messages->texts().join(u'|')));
        window->reject();
    });
    auto patients = Engine->NewObject<TPatientInfoManager>();
    f->ui()->ShowMedicalPatientForm(patients.get());
    QVERIFY(VerifyModalsAnswered());
    QVERIFY2(!walked.isEmpty(), "the register did not open");
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM TPatientInfo WHERE cName = 'Walked'")), 1);
}

QTEST_MAIN(tst_wKeyboardWalk)
#include "tst_wKeyboardWalk.moc"
