// The employee select view: OK only on an employee, the search that walks forward without
// starting over, the filter while typing, and a new employee filed at once.
#include "FormFixture.h"
#include "Hand.h"
#include "OrgFixture.h"
#include "RealMessageBoxes.h"
#include "RecordingDialogs.h"
#include "TestModal.h"
#include "wBaseOrganizationTree.h"
#include "wEmployeeSelectView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace OrgFixture;

class tst_wEmployeeSelectView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void okOnlyOnAnEmployee_data();
    void okOnlyOnAnEmployee();
    void findWalksForward_data();
    void findWalksForward();
    void filterWhileTyping_data();
    void filterWhileTyping();
    void newEmployeeFiledAtOnce();
    void newEmployeeWithoutDepartmentLeadsToTheTree_data();
    void newEmployeeWithoutDepartmentLeadsToTheTree();
    void nodesOpenByTheirArrowAndWhenSelected();
    void enterPassesOverTheTreeCommands();

private:
    QTreeWidget *tree() const { return view->findChild<QTreeWidget *>(QStringLiteral("TvwInfor")); }
    QTreeWidgetItem *node(const QString &caption) const;
    QStringList visible() const;
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TfmEmployeeSelectView> view;
    int nutrition = 0, wangwei = 0;
};

void tst_wEmployeeSelectView::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
    TTestDatabase &db = *fx->db;
    nutrition = AddDepartment(db, QStringLiteral("0001"), QStringLiteral("营养科"));
    const int catering = AddDepartment(db, QStringLiteral("0002"), QStringLiteral("膳食科"));
    wangwei = AddEmployee(db, QStringLiteral("0101"), QStringLiteral("王伟"), nutrition);
    const int lina = AddEmployee(db, QStringLiteral("0102"), QStringLiteral("李娜"), catering);
    const int nutritionRow = AddNode(db, 0, QStringLiteral("0001 营养科"), nutrition, onkDepartment);
    const int cateringRow = AddNode(db, 0, QStringLiteral("0002 膳食科"), catering, onkDepartment);
    AddNode(db, nutritionRow, QStringLiteral("0101 王伟"), wangwei, onkEmployee);
    AddNode(db, cateringRow, QStringLiteral("0102 李娜"), lina, onkEmployee);
    view = std::make_unique<TfmEmployeeSelectView>(db.connection());
    view->EnsureLoaded();
    QTRY_VERIFY(!view->Tree()->Filling());
}

void tst_wEmployeeSelectView::cleanup()
{
    view.reset();
    dialogs.reset();
    fx.reset();
}

QTreeWidgetItem *tst_wEmployeeSelectView::node(const QString &caption) const
{
    if (caption == QStringLiteral("root"))
        return tree()->topLevelItem(0);
    return nodeNamed(tree(), caption);
}

QStringList tst_wEmployeeSelectView::visible() const
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
        if (!(*it)->isHidden() && (*it)->parent())
            out << (*it)->text(0);
    }
    return out;
}

void tst_wEmployeeSelectView::okOnlyOnAnEmployee_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("message"); // empty: chosen
    QTest::newRow("nothing selected") << QString() << QStringLiteral("请选择员工信息。");
    QTest::newRow("the root") << QStringLiteral("root") << QStringLiteral("该节点不是员工，请选择员工信息。");
    QTest::newRow("a department") << QStringLiteral("0001 营养科") << QStringLiteral("该节点不是员工，请选择员工信息。");
    QTest::newRow("an employee") << QStringLiteral("0101 王伟") << QString();
}

// Would break if a department's key could come back as an employee's.
void tst_wEmployeeSelectView::okOnlyOnAnEmployee()
{
    QFETCH(QString, selected);
    QFETCH(QString, message);
    TRealMessageBoxes boxes;
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    activate(view.get());
    if (selected.isEmpty())
        tree()->setCurrentItem(nullptr);
    else
        clickNode(tree(), node(selected));
    auto *ok = view->findChild<QAbstractButton *>(QStringLiteral("btnEditW"));
    if (message.isEmpty()) {
        tabInto(ok);
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(view->result(), int(QDialog::Accepted));
        QCOMPARE(view->SelectedID(), wangwei);
        return;
    }
    // Refused, the view stays open with the focus in the tree, where the next keys choose.
    QCOMPARE(enterAnsweringBox(ok), message);
    QVERIFY(view->isVisible());
    QCOMPARE(view->result(), 0);
    QCOMPARE(QApplication::focusWidget(), tree());
}

void tst_wEmployeeSelectView::findWalksForward_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // empty: "已搜索到最后。"
    QTest::newRow("after the selection") << QStringLiteral("root") << QStringLiteral("李") << QStringLiteral("0102 李娜");
    QTest::newRow("only before the selection") << QStringLiteral("0002 膳食科") << QStringLiteral("王伟") << QString();
    QTest::newRow("empty text finds nothing") << QStringLiteral("root") << QString() << QString();
}

// Would break if the search started over at the top, or matched the selected node itself.
void tst_wEmployeeSelectView::findWalksForward()
{
    QFETCH(QString, from);
    QFETCH(QString, text);
    QFETCH(QString, found);
    tree()->setCurrentItem(node(from));
    view->findChild<QLineEdit *>(QStringLiteral("edtNodeFindName"))->setText(text);
    view->btnNodeFindClick();
    if (found.isEmpty()) {
        QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("已搜索到最后。")});
        QCOMPARE(tree()->currentItem(), node(from));
    } else {
        QCOMPARE(tree()->currentItem()->text(0), found);
    }
}

void tst_wEmployeeSelectView::filterWhileTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("an employee's name") << QStringLiteral("娜") << QStringList{QStringLiteral("0002 膳食科"), QStringLiteral("0102 李娜")};
    QTest::newRow("a department's name shows its employees")
        << QStringLiteral("营养") << QStringList{QStringLiteral("0001 营养科"), QStringLiteral("0101 王伟")};
    QTest::newRow("nothing typed") << QString()
                                   << QStringList{QStringLiteral("0001 营养科"), QStringLiteral("0101 王伟"), QStringLiteral("0002 膳食科"),
                                                  QStringLiteral("0102 李娜")};
}

// Would break if a match were hidden with its department, or a cleared filter left nodes hidden.
void tst_wEmployeeSelectView::filterWhileTyping()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    auto *find = view->findChild<QLineEdit *>(QStringLiteral("edtNodeFindName"));
    const auto type = [find](const QString &text) {
        find->setText(text);
        Q_EMIT find->textEdited(text); // as typing (or an input method) leaves it
    };
    type(QStringLiteral("无此人"));
    QCOMPARE(visible(), QStringList());
    type(typed);
    QCOMPARE(visible(), shown);
}

// The short editor saves the new employee; its node appears under the department at once, and
// its link files it there. Would break if the view needed a refresh to show it.
void tst_wEmployeeSelectView::newEmployeeFiledAtOnce()
{
    int filedIn = -1;
    dialogs->onEmployee = [&](TDataObjectRoot *record, int department) {
        filedIn = department;
        auto *e = static_cast<TBaseEmployee *>(record);
        e->Person()->SetCode(QStringLiteral("0103"));
        e->Person()->SetShow(QStringLiteral("赵敏"));
        e->DepartmentLinks().push_back(e->NewDepartmentLink());
        e->DepartmentLinks().front()->SetDepartmentID(department);
        QString message;
        return e->Insert(message) == 0;
    };
    tree()->setCurrentItem(node(QStringLiteral("0101 王伟")));
    view->btnNewEmployeeClick();
    QCOMPARE(dialogs->calls, QStringList{QStringLiteral("short employee")});
    QCOMPARE(filedIn, nutrition);
    QTreeWidgetItem *made = node(QStringLiteral("0103 赵敏"));
    QVERIFY(made);
    QCOMPARE(made->parent()->text(0), QStringLiteral("0001 营养科"));
    QCOMPARE(tree()->currentItem(), made);
}

void tst_wEmployeeSelectView::newEmployeeWithoutDepartmentLeadsToTheTree_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("新建员工 by Enter") << false;
    QTest::newRow("新建员工 clicked") << true;
}

// Would break if the refusal of a new employee outside a department left the focus on 新建员工,
// where the next Enter only refused again, instead of in the tree the department is chosen in,
// or if the refused employee were made.
void tst_wEmployeeSelectView::newEmployeeWithoutDepartmentLeadsToTheTree()
{
    QFETCH(bool, byMouse);
    TRealMessageBoxes boxes;
    const int before = fx->db->scalar(QStringLiteral("SELECT count(*) FROM BaseLinkMan")).toInt();
    view->show();
    QVERIFY(activate(view.get()));
    clickNode(tree(), node(QStringLiteral("root")));
    auto *newEmployee = view->findChild<QAbstractButton *>(QStringLiteral("btnNewEmployee"));
    QString said;
    if (byMouse) {
        EnterOnNextBox(nullptr, &said);
        click(newEmployee);
        QVERIFY(VerifyModalsAnswered());
        QVERIFY(activate(view.get()));
    } else {
        said = enterAnsweringBox(newEmployee);
    }
    QCOMPARE(said, QStringLiteral("请选择一个部门后再重试。"));
    QCOMPARE(QApplication::focusWidget(), tree());
    QCOMPARE(dialogs->calls, QStringList());
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT count(*) FROM BaseLinkMan")).toInt(), before);
}

// Would break if a department node opened only by the keyboard: its arrow and selecting it by
// mouse or by the arrow keys open it, in the view as a selection shows it (modal, its tree read
// again while it is on the screen).
void tst_wEmployeeSelectView::nodesOpenByTheirArrowAndWhenSelected()
{
    bool checked = false;
    WhenModal<TfmEmployeeSelectView>([&](TfmEmployeeSelectView *shown) {
        [&] {
            QTRY_VERIFY(!shown->Tree()->Filling());
            QTreeWidgetItem *nutrition = node(QStringLiteral("0001 营养科"));
            QTreeWidgetItem *catering = node(QStringLiteral("0002 膳食科"));
            QVERIFY(nutrition && catering);
            nutrition->setExpanded(false);
            catering->setExpanded(false);
            QCOMPARE(tree()->currentItem(), tree()->topLevelItem(0));

            // The arrow left of the caption opens the node and leaves the selection where it was.
            const QRect caption = tree()->visualItemRect(nutrition);
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                              QPoint(caption.left() - tree()->indentation() / 2, caption.center().y()));
            QVERIFY2(nutrition->isExpanded(), "the arrow did not open the node");
            QCOMPARE(tree()->currentItem(), tree()->topLevelItem(0));
            // A click on the caption selects the node and opens it.
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(catering).center());
            QCOMPARE(tree()->currentItem(), catering);
            QVERIFY(catering->isExpanded());
            // So does moving onto a node with the arrow keys.
            catering->setExpanded(false);
            nutrition->setExpanded(false);
            tree()->setFocus();
            tree()->setCurrentItem(tree()->topLevelItem(0));
            QTest::keyClick(tree(), Qt::Key_Down);
            QCOMPARE(tree()->currentItem(), nutrition);
            QVERIFY(nutrition->isExpanded());
            checked = true;
        }();
        shown->reject();
    });
    view->Reload();
    view->exec();
    QVERIFY(checked);
}

// Would break if Enter's move-on from the tree landed on a command whose next Enter drops or
// moves the employee the operator chose (刷新 reloads the tree, 定位 moves to the next name
// found) or opens a window (新建员工, 新建部门: Esc closes it and the focus is back on the button,
// so that Enter alone never reaches 确定), or if Tab no longer reached them.
void tst_wEmployeeSelectView::enterPassesOverTheTreeCommands()
{
    const QStringList passedOver{QStringLiteral("btnNodeFind"), QStringLiteral("btnNewEmployee"), QStringLiteral("btnNewDepartment"),
                                 QStringLiteral("btnRefresh")};
    QStringList walk;
    QString chosen;
    QStringList tabbed;
    WhenModal<TfmEmployeeSelectView>([&](TfmEmployeeSelectView *shown) {
        [&] {
            QTRY_VERIFY(!shown->Tree()->Filling());
            QTreeWidgetItem *employee = node(QStringLiteral("0101 王伟"));
            QVERIFY(employee);
            QVERIFY(activate(shown));
            // A click on the department opens it; then the employee is chosen by a click.
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(employee->parent()).center());
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(employee).center());
            QCOMPARE(QApplication::focusWidget(), tree());
            QCOMPARE(tree()->currentItem(), employee);
            auto *ok = shown->findChild<QAbstractButton *>(QStringLiteral("btnEditW"));
            // Enter from the tree round the window, up to 确定.
            for (int i = 0; i < 12 && QApplication::focusWidget() && QApplication::focusWidget() != ok; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                walk << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
            }
            chosen = tree()->currentItem() ? tree()->currentItem()->text(0) : QString();
            // Tab still reaches them.
            QTRY_VERIFY(!shown->Tree()->Filling());
            if (!QApplication::focusWidget())
                tree()->setFocus(Qt::MouseFocusReason);
            for (int i = 0; i < 12; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                tabbed << QApplication::focusWidget()->objectName();
            }
        }();
        shown->reject();
    });
    view->Reload();
    view->exec();
    for (const QString &name : passedOver) {
        QVERIFY2(!walk.contains(name), qPrintable(walk.join(u' ')));
        QVERIFY2(tabbed.contains(name), qPrintable(tabbed.join(u' ')));
    }
    QCOMPARE(chosen, QStringLiteral("0101 王伟"));
    QCOMPARE(walk.value(walk.size() - 1), QStringLiteral("btnEditW"));
}

QTEST_MAIN(tst_wEmployeeSelectView)
#include "tst_wEmployeeSelectView.moc"
