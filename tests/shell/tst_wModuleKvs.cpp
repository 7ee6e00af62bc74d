// Module windows: the function buttons an operator's privileges allow, their captions, the
// first function opened at once, the report designer key of the system window, the focus
// shown on the controls Tab stops on (the report manager's too), the caption and pressed function
// after Esc closes a list, the list an Alt key shared by two lists acts on, the keys kept off a
// list another form covers, Esc in the report manager, which closes the report editor or the
// manager by their own closes, and a second Ctrl+F8, which replaces the report manager only by its
// own close.
#include "FocusPicture.h"
#include "RealMessageBoxes.h"
#include "PaintWatch.h"
#include "ShellFixture.h"
#include "uTReportManager.h"
#include "wBaseOrganization.h"
#include "wCompositionManager.h"
#include "wExamineItemManager.h"
#include "wMenu.h"
#include "wMenuManager.h"
#include "wModuleKvs.h"
#include "wReportManageForm.h"
#include "wReportManager.h"
#include "wReportService.h"
#include "wqrFuntionPanel.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>

using Privileges = QMap<int, int>;

class tst_wModuleKvs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void functionButtons_data();
    void functionButtons();
    void designerKey_data();
    void designerKey();
    void designerTakesTheKeys();
    void focusShows();
    void focusShowsInTheReportManager();
    void escapeFollowsThePanel_data();
    void escapeFollowsThePanel();
    void sharedKeyForTheListOnTop();
    void enterInAListKeepsItOpen();
    void dialogGivesTheFocusBackToItsFunction();
    void coveredListTakesNoKeys();
    void escapeInTheReportManager_data();
    void escapeInTheReportManager();
    void unsavedReportOutlivesTheKeys_data();
    void unsavedReportOutlivesTheKeys();

private:
    //! The module window of the kind, the administrator logged in, at the screen's size and
    //! active; null (the test failed) when it is not.
    std::unique_ptr<TfmModuleKvs> adminWindow(int kind);
    //! Tab to the function bar, then Down along it to the function; false when it is not reached.
    static bool arrowTo(TfmModuleKvs *window, TqrFuntionSpeedButton *function);
    //! The report manager that Ctrl+F8, pressed on 返回 of the system window once its first
    //! function is done, shows; null (the test failed) when it does not show.
    TfmReportManager *designerByKey(TfmModuleKvs &window);
    //! The nutrient list the base information window opens with, once it shows; null when it does not.
    static TfmCompositionManager *nutrientList(TfmModuleKvs &window);
    //! Answers the next message box with the button, reached by Tab from the one it gives the
    //! focus and pressed by Enter; its text goes into the string.
    static void answerNextBox(QMessageBox::StandardButton button, QString *text);

    std::unique_ptr<TShellFixture> f;
};

void tst_wModuleKvs::init()
{
    f = std::make_unique<TShellFixture>();
}

void tst_wModuleKvs::cleanup()
{
    f.reset();
}

std::unique_ptr<TfmModuleKvs> tst_wModuleKvs::adminWindow(int kind)
{
    if (!f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")))
        return nullptr;
    auto window = std::make_unique<TfmModuleKvs>(nullptr, kind);
    window->resize(1366, 768);
    window->show();
    return activate(window.get()) ? std::move(window) : nullptr;
}

bool tst_wModuleKvs::arrowTo(TfmModuleKvs *window, TqrFuntionSpeedButton *function)
{
    TqrFuntionPanel *panel = window->FunctionPanel();
    if (!function || !tabTo(panel->GetButton(0)))
        return false;
    while (QApplication::focusWidget() != function && QApplication::focusWidget() != panel->GetButton(panel->GetButtonCount() - 1))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    return QApplication::focusWidget() == function;
}

TfmReportManager *tst_wModuleKvs::designerByKey(TfmModuleKvs &window)
{
    if (!QTest::qWaitFor([&] { return window.Activated() && !f->closedManagers.isEmpty(); }, TestModal::kLaterMs)
        || !activate(&window) || !tabTo(moduleClose(&window)))
        return nullptr;
    press(Qt::Key_F8, Qt::ControlModifier);
    auto *manager = window.ReportService() ? qobject_cast<TfmReportManager *>(window.ReportService()->ReportDesignerForm()) : nullptr;
    return manager && manager->isVisible() ? manager : nullptr;
}

TfmCompositionManager *tst_wModuleKvs::nutrientList(TfmModuleKvs &window)
{
    TfmCompositionManager *list = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (list = window.RightPanel()->findChild<TfmCompositionManager *>()) && list->isVisible(); }, TestModal::kLaterMs);
    return shown ? list : nullptr;
}

void tst_wModuleKvs::answerNextBox(QMessageBox::StandardButton button, QString *text)
{
    WhenModal<QMessageBox>([button, text](QMessageBox *box) {
        *text = box->text();
        QVERIFY(activate(box));
        for (int i = 0; i < 4 && QApplication::focusWidget() != box->button(button); ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box->button(button));
        press(Qt::Key_Return);
    });
}

void tst_wModuleKvs::functionButtons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Privileges>("privileges");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("title");
    Privileges all;
    for (int m = kFirstModule; m <= kLastModule; ++m)
        all[m] = pvAccess;
    QTest::addRow("no access anywhere") << int(TfmModuleKvs::kKnowledge) << Privileges{{smKnowledge, pvBrowse}} << QStringList{}
                                        << QStringLiteral("模块");
    QTest::addRow("evaluation items alone") << int(TfmModuleKvs::kBaseInfo) << Privileges{{smExamineItem, pvAccess}}
                                            << QStringList{QStringLiteral("    评 价 项 目     ")}
                                            << QStringLiteral("评价项目管理 - 基础信息");
    QTest::addRow("base information, all") << int(TfmModuleKvs::kBaseInfo) << all
                                           << QStringList{QStringLiteral("食物成分标准表-营养素"), QStringLiteral("食物成分标准表-氨基酸"),
                                                          QStringLiteral("食物成分标准表-脂肪酸"), QStringLiteral("  营养评价标准DRIs  "),
                                                          QStringLiteral("    评 价 项 目     "), QStringLiteral("    数 据 字 典     "),
                                                          QStringLiteral("     部门和员工      "), QStringLiteral("    标 签 管 理     ")}
                                           << QStringLiteral("食物成分表-营养素 - 基础信息");
    QTest::addRow("system, both on one module") << int(TfmModuleKvs::kSystem) << Privileges{{smAccount, pvAccess}}
                                                << QStringList{QStringLiteral("   帐号管理(&U)   "), QStringLiteral("   系统设置(&S)...")}
                                                << QStringLiteral("模块");
    QTest::addRow("menus only") << int(TfmModuleKvs::kRecipe) << Privileges{{smMenu, pvAccess}, {smRecipe, pvBrowse}}
                                << QStringList{QStringLiteral("   营养食谱")} << QStringLiteral("营养食谱管理 - 食谱");
    QTest::addRow("one-day menus") << int(TfmModuleKvs::kBriefnessMenu) << Privileges{{smBriefnessMenu, pvAccess}}
                                   << QStringList{QStringLiteral("   一日食谱")} << QStringLiteral("一日食谱管理");
    QTest::addRow("group diet without DRIs") << int(TfmModuleKvs::kOrganization)
                                             << Privileges{{smOrganizationMember, pvAccess}, {smOrganizationMenu, pvAccess}}
                                             << QStringList{QStringLiteral("   人员管理(&P)   "), QStringLiteral("   膳食食谱(&M)  ")}
                                             << QStringLiteral("团体成员管理 - 团体膳食管理");
    QTest::addRow("reports") << int(TfmModuleKvs::kReport) << Privileges{{smReport, pvAccess}}
                             << QStringList{QStringLiteral("   统计报表(&R)   ")} << QStringLiteral("报表中心 - 统计报表");
}

// Would break if a button showed without the access bit of its module, the order or captions
// changed, or the first permitted function did not open at once.
void tst_wModuleKvs::functionButtons()
{
    QFETCH(int, kind);
    QFETCH(Privileges, privileges);
    QFETCH(QStringList, captions);
    QFETCH(QString, title);
    f->addOperator(QStringLiteral("li"), QStringLiteral("pw-2"), privileges);
    QVERIFY(f->logIn(QStringLiteral("li"), QStringLiteral("pw-2")));
    TfmModuleKvs window(nullptr, kind);
    TqrFuntionPanel *panel = window.FunctionPanel();
    QStringList shown;
    for (int i = 0; i < panel->GetButtonCount(); ++i)
        shown << panel->GetButton(i)->text();
    QCOMPARE(shown, captions);

    // Kinds whose first function is a list form show it in the right panel, over the module's
    // front page, which every window shows: in the window's first paint, not a pass after an
    // empty panel.
    const bool embeds = kind != TfmModuleKvs::kSystem && !captions.isEmpty();
    auto hasForm = [&window] {
        const QList<QWidget *> children = window.RightPanel()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        return std::any_of(children.cbegin(), children.cend(), [](QWidget *w) {
            return w->property("kvsEmbeddedForm").toBool() && w->isVisible();
        });
    };
    QList<bool> formAtPaint;
    TPaintWatch watch(&window, [&] { formAtPaint << hasForm(); });
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.Activated(), TestModal::kLaterMs);
    QTRY_COMPARE(window.windowTitle(), title);
    if (!captions.isEmpty())
        QVERIFY(panel->GetButton(0)->isChecked());
    QTRY_COMPARE(hasForm(), embeds);
    QTRY_VERIFY_WITH_TIMEOUT(!formAtPaint.isEmpty(), TestModal::kLaterMs);
    QCOMPARE(formAtPaint.first(), embeds);
    auto *front = window.RightPanel()->findChild<QLabel *>(QStringLiteral("lblFrontTitle"));
    QVERIFY(front && front->isVisible());
    QCOMPARE(front->text(), TfmModuleKvs::ModuleName(kind));
    // The system module's first function is the privilege manager, a modal form: it opens over
    // the module window, whose caption a dialog function leaves as it is.
    if (kind == TfmModuleKvs::kSystem && !captions.isEmpty()) {
        QTRY_COMPARE(f->closedManagers.size(), 1);
        QCOMPARE(f->managerOwners, QStringList{QStringLiteral("模块")});
    }
}

void tst_wModuleKvs::designerKey_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::addRow("administrator, Ctrl+F8") << int(rlAdministrator | rlDietitian) << int(Qt::ControlModifier) << true;
    QTest::addRow("administrator, F8") << int(rlAdministrator) << int(Qt::NoModifier) << false;
    QTest::addRow("section chief, Ctrl+F8") << int(rlSectionChief | rlDirector) << int(Qt::ControlModifier) << false;
}

// Would break if the report designer opened for an operator without the administrator role, or
// opened leaving the keyboard outside it (Enter then left the module by 返回).
void tst_wModuleKvs::designerKey()
{
    QFETCH(int, role);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    f->addOperator(QStringLiteral("li"), QStringLiteral("pw-2"), {{smAccount, pvAccess}}, role);
    QVERIFY(f->logIn(QStringLiteral("li"), QStringLiteral("pw-2")));
    TfmModuleKvs window(nullptr, TfmModuleKvs::kSystem);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.Activated(), TestModal::kLaterMs);
    QTest::keyRelease(&window, Qt::Key_F8, Qt::KeyboardModifiers(modifiers));
    const bool opened = window.ReportService() && window.ReportService()->ReportDesignerForm();
    QCOMPARE(opened, opens);
    if (opens) {
        QCOMPARE(window.ReportService()->ReportDesignerForm()->parentWidget(), window.RightPanel());
        auto *manager = qobject_cast<TfmReportManager *>(window.ReportService()->ReportDesignerForm());
        QVERIFY(manager);
        QCOMPARE(manager->ManagerKind(), int(TfmReportManager::kManager));
        QCOMPARE(manager->Manager()->Role(), role);
        // The window's own focus: the keyboard's when the window is active.
        QWidget *focused = window.focusWidget();
        QVERIFY2(focused && manager->isAncestorOf(focused), qPrintable(focused ? focused->objectName() : QStringLiteral("no focus")));
    }
}

// Would break if Ctrl+F8 brought the report designer to the front and left the focus on 返回,
// where the next Enter closed the window, instead of in the designer's list of reports.
void tst_wModuleKvs::designerTakesTheKeys()
{
    auto shown = adminWindow(TfmModuleKvs::kSystem);
    QVERIFY(shown);
    TfmModuleKvs &window = *shown;
    QTRY_VERIFY_WITH_TIMEOUT(window.Activated() && !f->closedManagers.isEmpty(), TestModal::kLaterMs);
    QVERIFY(activate(&window));
    QVERIFY(tabTo(window.findChild<QWidget *>(QStringLiteral("btnClose"))));
    press(Qt::Key_F8, Qt::ControlModifier);
    QWidget *designer = window.ReportService() ? window.ReportService()->ReportDesignerForm() : nullptr;
    QVERIFY(designer && designer->isVisible());
    QWidget *focused = QApplication::focusWidget();
    QVERIFY2(focused && designer->isAncestorOf(focused), qPrintable(focused ? focused->objectName() : QStringLiteral("no focus")));
    QCOMPARE(focused->objectName(), QStringLiteral("grdReports"));
}

// Whether the control that holds the focus shows it plainly: its place in the window (on the
// window's own backgrounds, as the screen shows it) grabbed with the focus, then after Tab has
// taken the focus away.
static bool focusShownAsTabLeaves(TfmModuleKvs &window, QWidget *control)
{
    const QRect area(control->mapTo(&window, QPoint(0, 0)), control->size());
    const QImage focused = window.grab(area).toImage();
    QTest::keyClick(control, Qt::Key_Tab);
    return !control->hasFocus() && ShowsFocusPlainly(focused, window.grab(area).toImage());
}

// Would break if a control of the module window that Tab stops on (返回, a function of the bar, a
// command of the list's tool bar, the list) showed its focus faintly or not at all: the operator
// who works by keyboard would not see where Enter goes.
void tst_wModuleKvs::focusShows()
{
    auto shown = adminWindow(TfmModuleKvs::kBaseInfo);
    QVERIFY(shown);
    TfmModuleKvs &window = *shown;
    TfmCompositionManager *list = nutrientList(window);
    QVERIFY(list);
    TqrFuntionPanel *panel = window.FunctionPanel();
    QWidget *back = moduleClose(&window);
    QWidget *import = child<QToolButton>(list, "btnImport");
    QWidget *grid = list->findChild<TvxStringGrid *>();
    QVERIFY(grid);
    for (QWidget *button : {back, static_cast<QWidget *>(panel->GetButton(1)), import, grid}) {
        QWidget *stop = button == panel->GetButton(1) ? panel->GetButton(0) : button;
        QVERIFY(tabTo(stop));
        if (stop != button) // the bar is one stop: the arrows move along it
            QTest::keyClick(stop, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY2(focusShownAsTabLeaves(window, button), qPrintable(button->objectName() + QStringLiteral(" shows no plain focus mark")));
    }
}

// Would break if a command of the report manager's tool bar (flat buttons) or its list of reports
// showed its focus faintly or not at all, in the system window Ctrl+F8 opens it in.
void tst_wModuleKvs::focusShowsInTheReportManager()
{
    auto shown = adminWindow(TfmModuleKvs::kSystem);
    QVERIFY(shown);
    TfmModuleKvs &window = *shown;
    QWidget *manager = designerByKey(window);
    QVERIFY(manager);
    for (const char *name : {"btnNew", "btnView", "btnImport", "btnExport", "btnRefresh", "btnReportPanel", "grdReports"}) {
        QWidget *control = child<QWidget>(manager, name);
        QVERIFY(tabTo(control));
        QVERIFY2(focusShownAsTabLeaves(window, control), qPrintable(QLatin1String(name) + QStringLiteral(" shows no plain focus mark")));
    }
}

void tst_wModuleKvs::escapeFollowsThePanel_data()
{
    QTest::addColumn<bool>("second");   // 评价项目 taken over the first function's list
    QTest::addColumn<QString>("title"); // after Esc in the list on top
    QTest::addColumn<QString>("pressed");
    QTest::addRow("the only list") << false << QStringLiteral("模块") << QString();
    QTest::addRow("over an earlier list") << true << QStringLiteral("食物成分表-营养素 - 基础信息")
                                          << QStringLiteral("食物成分标准表-营养素");
}

// Would break if Esc in the list on top of the panel left the window named after that list, with
// its function pressed, while the panel shows the list below it or the module's front page, or
// left the focus on 返回.
void tst_wModuleKvs::escapeFollowsThePanel()
{
    QFETCH(bool, second);
    QFETCH(QString, title);
    QFETCH(QString, pressed);
    auto shown = adminWindow(TfmModuleKvs::kBaseInfo);
    QVERIFY(shown);
    TfmModuleKvs &window = *shown;
    TfmCompositionManager *foods = nutrientList(window);
    QVERIFY(foods);
    TqrFuntionPanel *panel = window.FunctionPanel();
    QWidget *top = foods;
    QWidget *inTop = child<QToolButton>(foods, "btnImport");
    if (second) {
        TqrFuntionSpeedButton *items = functionButton(&window, QStringLiteral("评价项目"));
        QVERIFY(arrowTo(&window, items));
        QTest::keyClick(items, Qt::Key_Return);
        TfmExamineItemManager *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = window.RightPanel()->findChild<TfmExamineItemManager *>()) && list->isVisible(),
                                 TestModal::kLaterMs);
        QCOMPARE(window.windowTitle(), QStringLiteral("评价项目管理 - 基础信息"));
        top = list;
        inTop = child<QWidget>(list, "grdItems");
    }
    QVERIFY(tabTo(inTop));
    QTest::keyClick(inTop, Qt::Key_Escape);
    QVERIFY(!top->isVisible());
    QCOMPARE(foods->isVisible(), second);
    QCOMPARE(window.windowTitle(), title);
    TqrFuntionSpeedButton *checked = panel->CheckedButton();
    QCOMPARE(checked ? checked->text().trimmed() : QString(), pressed);
    QVERIFY(window.isVisible());
    // The focus goes to the list below, or to the functions where none is left; never to 返回,
    // where one more Enter left the window.
    QWidget *now = QApplication::focusWidget();
    QVERIFY(now);
    QCOMPARE(now, second ? child<QWidget>(foods, "GrdFoodElementManager") : static_cast<QWidget *>(panel->GetButton(0)));
    press(Qt::Key_Return);
    QVERIFY(window.isVisible());
}

// Would break if Enter's move-on from a list's rows stopped on the list's 返回, the window's 关闭,
// a function button or a command of the list's tool bar, which come next in Tab order: Enter,
// Enter from a row closed the list or the window, ran the function again and the list opened
// afresh at its first row, or opened the import's file dialog.
void tst_wModuleKvs::enterInAListKeepsItOpen()
{
    TClientDataSet foods(Engine->Connection());
    foods.SetCommandText(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name) VALUES (:code, :name)"));
    for (int i = 1; i <= 40; ++i) {
        foods.SetParam(QStringLiteral("code"), QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0')));
        foods.SetParam(QStringLiteral("name"), QStringLiteral("食物%1").arg(i, 2, 10, QLatin1Char('0')));
        foods.Execute();
    }
    auto shown = adminWindow(TfmModuleKvs::kBaseInfo);
    QVERIFY(shown);
    TfmModuleKvs &window = *shown;
    TfmCompositionManager *list = nutrientList(window);
    QVERIFY(list);
    auto *grid = child<TvxStringGrid>(list, "GrdFoodElementManager");
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() >= 40, TestModal::kLaterMs);
    QVERIFY(tabTo(grid));
    press(Qt::Key_End, Qt::ControlModifier);
    const int last = grid->currentIndex().row();
    QVERIFY(last >= 39);
    auto *close = child<QToolButton>(list, "btnClose");
    TqrFuntionPanel *panel = window.FunctionPanel();
    for (int i = 0; i < 2; ++i) {
        QWidget *now = press(Qt::Key_Return);
        QVERIFY2(now != close && now != moduleClose(&window) && !panel->isAncestorOf(now),
                 qPrintable(QStringLiteral("Enter from the list moved on to ") + now->objectName()));
    }
    QVERIFY(list->isVisible());
    QVERIFY(window.isVisible());
    QCOMPARE(grid->currentIndex().row(), last);
    // Tab still reaches the functions, and Enter there runs one.
    TqrFuntionSpeedButton *amino = functionButton(&window, QStringLiteral("食物成分标准表-氨基酸"));
    QVERIFY(arrowTo(&window, amino));
    press(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().contains(QStringLiteral("氨基酸")), TestModal::kLaterMs);
}

// Would break if Alt+N, which the 新建(&N) of both lists of the recipe window carry, made a new
// record in the list that the other one covers, out of the operator's sight.
// Would break if the focus fell on 返回 when a dialog a function opened (the privilege manager,
// opened at once by the system module) closed: one Enter there left the module window.
void tst_wModuleKvs::dialogGivesTheFocusBackToItsFunction()
{
    auto window = adminWindow(TfmModuleKvs::kSystem);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->Activated() && f->closedManagers.size() == 1, TestModal::kLaterMs);
    QVERIFY(activate(window.get()));
    TqrFuntionSpeedButton *function = window->FunctionPanel()->GetButton(0);
    QCOMPARE(QApplication::focusWidget(), function);
    press(Qt::Key_Return);
    QTRY_COMPARE(f->closedManagers.size(), 2);
    QVERIFY(activate(window.get()));
    QVERIFY(window->isVisible());
    QCOMPARE(QApplication::focusWidget(), function);
}

void tst_wModuleKvs::sharedKeyForTheListOnTop()
{
    auto shown = adminWindow(TfmModuleKvs::kRecipe);
    QVERIFY(shown);
    TfmModuleKvs &window = *shown;
    QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().startsWith(QStringLiteral("标准食谱")), TestModal::kLaterMs);
    TqrFuntionPanel *panel = window.FunctionPanel();
    QVERIFY(tabTo(panel->GetButton(0)));
    QTest::keyClick(panel->GetButton(0), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), functionButton(&window, QStringLiteral("营养食谱")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TfmMenuManager *menus = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((menus = window.RightPanel()->findChild<TfmMenuManager *>()) && menus->isVisible(), TestModal::kLaterMs);
    bool opened = false;
    WhenModal<TfmMenu>([&opened](TfmMenu *editor) {
        opened = true;
        editor->reject();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(opened);
}

// Would break if the function that brings the organisation form over the nutrient list left the
// focus in that list, or if Tab or Shift+Tab stopped on its commands: Enter would import, query or
// delete in a list out of the operator's sight.
void tst_wModuleKvs::coveredListTakesNoKeys()
{
    auto shown = adminWindow(TfmModuleKvs::kBaseInfo);
    QVERIFY(shown);
    TfmModuleKvs &window = *shown;
    TfmCompositionManager *foods = nutrientList(window);
    QVERIFY(foods);
    TqrFuntionSpeedButton *organization = functionButton(&window, QStringLiteral("部门和员工"));
    QVERIFY(arrowTo(&window, organization));
    QTest::keyClick(organization, Qt::Key_Return);
    auto *form = window.RightPanel()->findChild<TfmBaseOrganization *>();
    QVERIFY(form && form->isVisible());
    QVERIFY(foods->isVisible()); // below it, still in the panel
    QWidget *start = QApplication::focusWidget();
    QVERIFY2(start && form->isAncestorOf(start), qPrintable(start ? start->objectName() : QStringLiteral("no focus")));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        int stops = 0;
        do {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget *at = QApplication::focusWidget();
            QVERIFY(at);
            QVERIFY2(!foods->isAncestorOf(at), qPrintable(QStringLiteral("stopped on %1 of the covered list").arg(at->objectName())));
        } while (QApplication::focusWidget() != start && ++stops < 200);
        QCOMPARE(QApplication::focusWidget(), start); // one whole round
    }
}

void tst_wModuleKvs::escapeInTheReportManager_data()
{
    QTest::addColumn<bool>("inList"); // Esc in the manager's list of reports, not in the editor
    QTest::addRow("in the report editor") << false;
    QTest::addRow("in the manager's list") << true;
}

// Would break if Esc in the report editor closed the report manager around it (a page's bare
// reject, without the editor's question), if the manager's close went on after the editor kept
// its change (否), or if the editor Esc closed stayed in the tab hidden but alive.
void tst_wModuleKvs::escapeInTheReportManager()
{
    QFETCH(bool, inList);
    TRealMessageBoxes boxes;
    auto shown = adminWindow(TfmModuleKvs::kSystem);
    QVERIFY(shown);
    TfmModuleKvs &window = *shown;
    TfmReportManager *manager = designerByKey(window);
    QVERIFY(manager);
    QWidget *list = child<QWidget>(manager, "grdReports");
    QCOMPARE(QApplication::focusWidget(), list);
    // The arrows show the report of the row they reach, as a click does.
    press(Qt::Key_Down);
    const QPointer<TfmReportManageForm> editor = manager->ReportForm();
    QVERIFY(editor && editor->isVisible());
    const QString title = window.windowTitle();
    auto *name = child<QLineEdit>(editor, "edtReportName");
    const QString stored = name->text();
    QVERIFY(!stored.isEmpty());
    typeOver(name, QStringLiteral("Changed"));
    if (inList)
        QVERIFY(tabTo(list));
    QWidget *escapedIn = QApplication::focusWidget();

    // 否: the change is kept, and so is everything around it.
    QString asked;
    answerNextBox(QMessageBox::No, &asked);
    press(Qt::Key_Escape);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(asked, QStringLiteral("数据已更改但还没有保存，确认要关闭吗？"));
    // The answered box hands the keyboard back to the window, where it was.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(QApplication::focusWidget(), escapedIn);
    QVERIFY(window.isVisible());
    QVERIFY(manager->isVisible());
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(name->text(), QStringLiteral("Changed"));
    QCOMPARE(window.windowTitle(), title);

    // 是: the editor goes, and in the editor nothing else does.
    asked.clear();
    answerNextBox(QMessageBox::Yes, &asked);
    press(Qt::Key_Escape);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(asked, QStringLiteral("数据已更改但还没有保存，确认要关闭吗？"));
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QVERIFY(window.isVisible());
    QCOMPARE(manager->isVisible(), !inList);
    if (inList) {
        QVERIFY(!editor || editor->isHidden());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!editor, TestModal::kLaterMs);
        QCOMPARE(QApplication::focusWidget(), list);
    }
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM SystemReports WHERE cReportName = 'Changed'")), 0);
}

void tst_wModuleKvs::unsavedReportOutlivesTheKeys_data()
{
    QTest::addColumn<bool>("designerKey"); // a second Ctrl+F8, else Esc in the editor
    QTest::addColumn<bool>("yes");         // 是 reached by Tab, else Enter on the box's own choice
    QTest::addRow("Ctrl+F8, Enter") << true << false;
    QTest::addRow("Ctrl+F8, 是") << true << true;
    QTest::addRow("Esc, Enter") << false << false;
}

// Would break if a second Ctrl+F8 dropped the report manager with a report whose changes are not
// saved without asking, if it replaced the manager when the operator kept the changes, or if
// Enter on the question, after Ctrl+F8 or Esc, answered 是 and lost what was typed.
void tst_wModuleKvs::unsavedReportOutlivesTheKeys()
{
    QFETCH(bool, designerKey);
    QFETCH(bool, yes);
    TRealMessageBoxes boxes;
    auto shown = adminWindow(TfmModuleKvs::kSystem);
    QVERIFY(shown);
    TfmModuleKvs &window = *shown;
    const QPointer<TfmReportManager> manager = designerByKey(window);
    QVERIFY(manager);
    press(Qt::Key_Down); // the first report, shown in the editor
    const QPointer<TfmReportManageForm> editor = manager->ReportForm();
    QVERIFY(editor && editor->isVisible());
    const QPointer<QPlainTextEdit> description = child<QPlainTextEdit>(editor, "edtReportDesc");
    const QString stored = description->toPlainText();
    click(description);
    press(Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(description, QStringLiteral("XG"));
    QCOMPARE(description->toPlainText(), stored + QStringLiteral("XG"));

    QString asked;
    if (yes)
        answerNextBox(QMessageBox::Yes, &asked);
    else
        EnterOnNextBox(nullptr, &asked);
    // The key reaches the window as the keyboard sends it; pressed in the description, its last
    // release would go to the control the key has just taken away.
    if (designerKey)
        QTest::keyClick(&window, Qt::Key_F8, Qt::ControlModifier);
    else
        press(Qt::Key_Escape);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(asked, QStringLiteral("数据已更改但还没有保存，确认要关闭吗？"));
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    if (yes) {
        QTRY_VERIFY_WITH_TIMEOUT(!manager && !editor, TestModal::kLaterMs);
        QWidget *fresh = window.ReportService()->ReportDesignerForm();
        QVERIFY(fresh && fresh->isVisible());
    } else {
        QCOMPARE(window.ReportService()->ReportDesignerForm(), static_cast<QWidget *>(manager.data()));
        QVERIFY(manager->isVisible() && editor && editor->isVisible());
        QCOMPARE(description->toPlainText(), stored + QStringLiteral("XG"));
        QCOMPARE(QApplication::focusWidget(), description.data());
    }
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM SystemReports WHERE cReportDesc LIKE '%XG'")), 0);
}

QTEST_MAIN(tst_wModuleKvs)
#include "tst_wModuleKvs.moc"
