// The item select view and the classification window: OK decided by the node selected now, a
// new item filed beside or under the chosen node with its count in one transaction, and the
// counts kept in step when categories and items are filed, taken out and deleted.
#include "FormFixture.h"
#include "Hand.h"
#include "ItemFixture.h"
#include "OrgFixture.h"
#include "RealMessageBoxes.h"
#include "RecordingDialogs.h"
#include "uTBaseItem.h"
#include "wItemSelectView.h"
#include "wItemSort.h"
#include "wTreeUtils.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace OrgFixture;

class tst_wItemSelectView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void okNeedsAnItemNode_data();
    void okNeedsAnItemNode();
    void newItemFiledAtTheChosenNode_data();
    void newItemFiledAtTheChosenNode();
    void failedFilingUndoesTheNewItem();
    void sortWindowKeepsCounts();
    void enterTwiceOnFilingFilesOnce();
    void refusedMoveLeadsToItsList_data();
    void refusedMoveLeadsToItsList();

private:
    int addItem(const QString &code, const QString &name) { return ItemFixture::AddItem(fx->db->engine(), code, name); }
    int count(int item) { return fx->scalarInt(QStringLiteral("SELECT cAscriptionCount FROM BaseItems WHERE cID = %1").arg(item)); }
    QTreeWidgetItem *nodeNamed(QTreeWidget *view, const QString &caption)
    {
        const auto found = view->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    //! Tree 1: 肉类 (category) holding 鸡胸肉 (item) and 禽类 (category) holding 鸭肉 (item).
    void buildTree()
    {
        chicken = addItem(QStringLiteral("0001"), QStringLiteral("鸡胸肉"));
        duck = addItem(QStringLiteral("0002"), QStringLiteral("鸭肉"));
        TItemTreeRows rows(fx->db->connection());
        meat = rows.InsertRow(0, QStringLiteral("肉类"), -1, inkCategory);
        rows.InsertRow(meat, QStringLiteral("鸡胸肉"), chicken, inkItem);
        const int poultry = rows.InsertRow(meat, QStringLiteral("禽类"), -1, inkCategory);
        rows.InsertRow(poultry, QStringLiteral("鸭肉"), duck, inkItem);
    }
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TfmItemSelectView> view;
    int chicken = -1, duck = -1, meat = -1;
};

void tst_wItemSelectView::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
    buildTree();
    view = std::make_unique<TfmItemSelectView>(fx->db->connection());
    view->EnsureLoaded();
    QTRY_VERIFY(nodeNamed(view->TreeView(), QStringLiteral("鸭肉")));
}

void tst_wItemSelectView::cleanup()
{
    view.reset();
    dialogs.reset();
    fx.reset();
}

void tst_wItemSelectView::okNeedsAnItemNode_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("clickedBefore");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("root, nothing clicked") << "物料清单" << false << false;
    QTest::newRow("category after an item was clicked") << "肉类" << true << false;
    QTest::newRow("category chosen by keyboard") << "禽类" << false << false;
    QTest::newRow("item") << "鸭肉" << false << true;
}

// Would break when OK returns a category or the root (the caller then gets an empty item).
void tst_wItemSelectView::okNeedsAnItemNode()
{
    QFETCH(QString, node);
    QFETCH(bool, clickedBefore);
    QFETCH(bool, accepted);
    TRealMessageBoxes boxes;
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    activate(view.get());
    QTreeWidget *tree = view->TreeView();
    if (clickedBefore)
        tree->setCurrentItem(nodeNamed(tree, QStringLiteral("鸡胸肉")));
    tree->setCurrentItem(nodeNamed(tree, node));
    auto *ok = view->findChild<QAbstractButton *>(QStringLiteral("btnOK"));
    if (accepted) {
        tabInto(ok);
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(view->result(), int(QDialog::Accepted));
        QCOMPARE(view->ResultInfoID(), duck);
        return;
    }
    // Refused, the view stays open with the focus in the tree, where the next keys choose.
    QCOMPARE(enterAnsweringBox(ok), QStringLiteral("请选择物料信息。"));
    QVERIFY(view->isVisible());
    QCOMPARE(view->result(), 0);
    QCOMPARE(QApplication::focusWidget(), tree);
}

void tst_wItemSelectView::newItemFiledAtTheChosenNode_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("parent");
    QTest::newRow("category: its child") << "禽类" << "禽类";
    QTest::newRow("item: its sibling") << "鸡胸肉" << "肉类";
    QTest::newRow("root: under the root") << "物料清单" << "物料清单";
}

// Would break when a new item is filed in the wrong place, without its count, or the editor's
// success is told before the filing is committed.
void tst_wItemSelectView::newItemFiledAtTheChosenNode()
{
    QFETCH(QString, chosen);
    QFETCH(QString, parent);
    dialogs->onItem = [](TDataObjectRoot *record) {
        auto *item = dynamic_cast<TBaseItem *>(record);
        item->SetShortName(QStringLiteral("鸡腿肉"));
        item->SetGoodsName(QStringLiteral("鸡腿肉"));
        return item->Insert();
    };
    QTreeWidget *tree = view->TreeView();
    tree->setCurrentItem(nodeNamed(tree, chosen));
    QTreeWidgetItem *node = view->btnNewItemClick();
    QVERIFY(node);
    QCOMPARE(node->parent() ? node->parent()->text(0) : QString(), parent);
    const int id = fx->scalarInt(QStringLiteral("SELECT cID FROM BaseItems WHERE cShortName = '鸡腿肉'"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cItemCode FROM BaseItems WHERE cID = %1").arg(id)).toString(), QStringLiteral("0003"));
    QCOMPARE(count(id), 1);
    QCOMPARE(fx->messages.texts(), QStringList()); // the editor says it saved
}

// Would break when a failing node insert leaves the item without its node or with a count.
void tst_wItemSelectView::failedFilingUndoesTheNewItem()
{
    dialogs->onItem = [](TDataObjectRoot *record) {
        auto *item = dynamic_cast<TBaseItem *>(record);
        item->SetShortName(QStringLiteral("鸡腿肉"));
        item->SetGoodsName(QStringLiteral("鸡腿肉"));
        // As the item editor does: the failed save is said and the editor stays.
        try {
            return item->Insert();
        } catch (const std::exception &e) {
            Messages().Show(TMessageSink::Kind::Warning, QStringLiteral("物料"), QString::fromUtf8(e.what()));
            return false;
        }
    };
    Refuse(*fx->db, QStringLiteral("BaseInfoTree"), QStringLiteral("INSERT"), QStringLiteral("1 = 1"));
    QTreeWidget *tree = view->TreeView();
    tree->setCurrentItem(nodeNamed(tree, QStringLiteral("肉类")));
    QVERIFY(!view->btnNewItemClick());
    QCOMPARE(fx->messages.texts().size(), 1);
    QVERIFY(!fx->messages.texts().contains(QStringLiteral("数据已成功保存。")));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseItems")), 2);
    QCOMPARE(nodeNamed(tree, QStringLiteral("鸡腿肉")), nullptr);
}

// Would break when the classification window lets a count drift from the nodes: filing, taking
// out and deleting a category with everything below it.
void tst_wItemSelectView::sortWindowKeepsCounts()
{
    const int pork = addItem(QStringLiteral("0003"), QStringLiteral("猪肉"));
    TfmItemSort sort(fx->db->connection());
    QTreeWidget *tree = sort.findChild<QTreeWidget *>(QStringLiteral("tvBaseInfoTree"));
    QTRY_VERIFY(nodeNamed(tree, QStringLiteral("鸭肉")) && sort.findChild<QPushButton *>(QStringLiteral("btnDelNode"))->isEnabled());
    // The grid lists the unfiled item only; file it under 禽类, chosen by keyboard.
    auto *grid = sort.findChild<TvxStringGrid *>(QStringLiteral("GrdBaseItem"));
    QCOMPARE(grid->Cells(2, 1), QStringLiteral("猪肉"));
    grid->SetCurrentCell(1, 1);
    tree->setCurrentItem(nodeNamed(tree, QStringLiteral("禽类")));
    sort.btnMoveLeftClick();
    QCOMPARE(count(pork), 1);
    QCOMPARE(grid->Cells(2, 1), QString());
    // Taking the first item out lowers its count.
    tree->setCurrentItem(nodeNamed(tree, QStringLiteral("鸡胸肉")));
    sort.btnMoveRightClick();
    QCOMPARE(count(chicken), 0);
    // Deleting 肉类 removes 禽类 and its two items.
    tree->setCurrentItem(nodeNamed(tree, QStringLiteral("肉类")));
    sort.btnDelNodeClick();
    QCOMPARE(count(duck), 0);
    QCOMPARE(count(pork), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cTypeID = 1")), 0);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    // The root stays.
    tree->setCurrentItem(tree->topLevelItem(0));
    sort.btnDelNodeClick();
    QVERIFY(fx->messages.texts().contains(QStringLiteral("禁止删除根节点！")));
}

// Would break if Enter's move-on went from "<<" on to ">>", or filing made the new item node the
// chosen one: the second Enter took the item out again, its node deleted and its count back at 0.
void tst_wItemSelectView::enterTwiceOnFilingFilesOnce()
{
    const int pork = addItem(QStringLiteral("0003"), QStringLiteral("猪肉"));
    TfmItemSort sort(fx->db->connection());
    sort.show();
    QVERIFY(activate(&sort));
    auto *tree = child<QTreeWidget>(&sort, "tvBaseInfoTree");
    auto *fileIt = child<QPushButton>(&sort, "btnMoveLeft");
    QTRY_VERIFY(nodeNamed(tree, QStringLiteral("鸭肉")) && fileIt->isEnabled());
    auto *grid = child<TvxStringGrid>(&sort, "GrdBaseItem");
    QCOMPARE(grid->Cells(2, 1), QStringLiteral("猪肉"));
    clickRow(grid, 1);
    clickNode(tree, nodeNamed(tree, QStringLiteral("禽类")));
    QVERIFY(tabTo(fileIt));
    QVERIFY(press(Qt::Key_Return) != child<QPushButton>(&sort, "btnMoveRight"));
    press(Qt::Key_Return);
    QCOMPARE(count(pork), 1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseInfoTree n JOIN BaseInfoTree p ON p.cID = n.cParentID "
                                          "WHERE n.cTypeID = 1 AND n.cInfoID = %1 AND p.cInfoName = '禽类'")
                               .arg(pork)),
             1);
    QCOMPARE(fx->messages.texts(), QStringList());
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("禽类"));
}

void tst_wItemSelectView::refusedMoveLeadsToItsList_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list"); // where the refusal leads: where the missing choice is made
    QTest::newRow("<< with no item chosen") << "btnMoveLeft" << "GrdBaseItem";
    QTest::newRow(">> on a category") << "btnMoveRight" << "tvBaseInfoTree";
}

// Would break if a refused "<<" or ">>" left the focus on its button: the next Enter only refused
// again, where the operator has to choose the item first.
void tst_wItemSelectView::refusedMoveLeadsToItsList()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    TfmItemSort sort(fx->db->connection());
    sort.show();
    QVERIFY(activate(&sort));
    auto *tree = child<QTreeWidget>(&sort, "tvBaseInfoTree");
    auto *pressed = child<QPushButton>(&sort, button.toLatin1().constData());
    QTRY_VERIFY(nodeNamed(tree, QStringLiteral("鸭肉")) && pressed->isEnabled());
    clickNode(tree, nodeNamed(tree, QStringLiteral("禽类")));
    QVERIFY(tabTo(pressed));
    QTest::keyClick(pressed, Qt::Key_Space);
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("未选定物料信息,请选择物料信息。")});
    QCOMPARE(QApplication::focusWidget(), sort.findChild<QWidget *>(list));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("禽类"));
}

QTEST_MAIN(tst_wItemSelectView)
#include "tst_wItemSelectView.moc"
