// Catalogue trees: a large tree fills in the background and can be searched; nodes are added,
// renamed, moved and deleted together with their BaseInfoTree rows, and refused moves change nothing.
#include "TestSupport.h"
#include "uTDataService.h"
#include "wTreeUtils.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>

class tst_wTreeUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void largeTreeFillsAndIsSearchable();
    void emptyDataSetLeavesRootAlone();
    void nodeOperationsWriteRows();
    void refusedMovesChangeNothing();
    void failedInsertAddsNoNode();

private:
    // All test functions share one database, created in initTestCase. Rows one test writes are
    // still there for the next, so each test that counts rows gives its own cTypeID (8, 9) to
    // makeUtils.
    std::unique_ptr<TTestDatabase> m_db;
    // After the view and connection come the root caption and the column names for id, parent id,
    // name, info id and combined type. type is the cTypeID stored on new rows, as checked in
    // nodeOperationsWriteRows.
    TTreeUtils *makeUtils(QTreeWidget &view, int type = 7);
    int parentOf(int id);
    void fill(TTreeUtils &utils, TClientDataSet &ds);
};

void tst_wTreeUtils::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    m_db = std::make_unique<TTestDatabase>();
}

TTreeUtils *tst_wTreeUtils::makeUtils(QTreeWidget &view, int type)
{
    return new TTreeUtils(&view, m_db->connection(), type, QStringLiteral("营养知识库"), QStringLiteral("cID"),
                          QStringLiteral("cParentID"), QStringLiteral("cInfoName"), QStringLiteral("cInfoID"),
                          QStringLiteral("cCombinedTypeID"));
}

int tst_wTreeUtils::parentOf(int id)
{
    const QVariant v = m_db->scalar(QStringLiteral("SELECT cParentID FROM BaseInfoTree WHERE cID = %1").arg(id));
    // Returns -99 when no row has that cID. This keeps it apart from 0, the parent value stored
    // for children of the root.
    return v.isValid() ? v.toInt() : -99;
}

void tst_wTreeUtils::fill(TTreeUtils &utils, TClientDataSet &ds)
{
    // The spy is attached to the thread that FillTree returns. wait gives up after 60 seconds
    // without Filled, and the QVERIFY then fails.
    TTreeFillThread *thread = utils.FillTree(&ds);
    QSignalSpy filled(thread, &TTreeFillThread::Filled);
    QVERIFY(filled.wait(60000));
}

void tst_wTreeUtils::largeTreeFillsAndIsSearchable()
{
    // 20,000 rows made by the query itself: 20 under the root, 20 under every node after that,
    // plus one row whose parent does not exist.
    TClientDataSet ds(m_db->connection());
    // Rows 1 to 20 get parent 0. Any later n gets (n - 1) / 20: 21 through 40 go under 1, and 41
    // under 2. So node k has children 20k+1 to 20k+20. cInfoID is n + 100000.
    ds.SetCommandText(QStringLiteral(
        "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 20000) "
        "SELECT n AS cID, CASE WHEN n <= 20 THEN 0 ELSE (n - 1) / 20 END AS cParentID, "
        "'node ' || CAST(n AS VARCHAR(10)) AS cInfoName, n + 100000 AS cInfoID, 1 + n % 3 AS cCombinedTypeID FROM seq "
        "UNION ALL SELECT 30000, 88888, 'orphan', 1, 1"));
    ds.Open();
    QCOMPARE(ds.RecordCount(), 20001);
    QTreeWidget view;
    view.show();
    std::unique_ptr<TTreeUtils> utils(makeUtils(view));
    fill(*utils, ds);

    int count = 0;
    for (QTreeWidgetItemIterator it(&view); *it; ++it)
        ++count;
    // 20,000 reachable rows plus the root item make 20,001 items, the same as the record count,
    // because the orphan (parent 88888) is dropped.
    QCOMPARE(count, 20001); // the root and every reachable row; the orphan is left out
    QTreeWidgetItem *root = view.topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("营养知识库"));
    QCOMPARE(root->childCount(), 20);
    QVERIFY(root->isExpanded());
    QCOMPARE(view.currentItem(), root);
    // Children in name order within their parent.
    QCOMPARE(root->child(0)->text(0), QStringLiteral("node 1"));
    // Names sort as text, so "node 10" comes right after "node 1", ahead of "node 2".
    QCOMPARE(root->child(1)->text(0), QStringLiteral("node 10"));

    // The node is found by info id and combined type: 12345 + 100000 = 112345, and 12345 % 3 = 0
    // gives type 1.
    QTreeWidgetItem *found = utils->FindNode(112345, 1 + 12345 % 3);
    QVERIFY(found);
    TNodeData data;
    utils->GetNodeData(found, data);
    QCOMPARE(data.ID, 12345);
    // (12345 - 1) / 20 = 617.
    QCOMPARE(data.ParentID, (12345 - 1) / 20);
    QCOMPARE(NodeDataOf(found->parent())->ID, data.ParentID);
    // The right info id with the wrong combined type finds nothing.
    QVERIFY(!utils->FindNode(112345, 99));
    // A null item gives back the root's own data.
    utils->GetNodeData(nullptr, data);
    QCOMPARE(data, TNodeData::Root(QStringLiteral("营养知识库")));
}

void tst_wTreeUtils::emptyDataSetLeavesRootAlone()
{
    TClientDataSet ds(m_db->connection());
    // No row has cTypeID -5, so the dataset opens with no records.
    ds.SetCommandText(QStringLiteral("SELECT cID, cParentID, cInfoName, cInfoID, cCombinedTypeID FROM BaseInfoTree WHERE cTypeID = -5"));
    ds.Open();
    QTreeWidget view;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    SetTreeImages(&view, {QIcon(red), QIcon(), QIcon()});
    std::unique_ptr<TTreeUtils> utils(makeUtils(view));
    fill(*utils, ds);
    QCOMPARE(view.topLevelItemCount(), 1);
    QCOMPARE(view.topLevelItem(0)->childCount(), 0);
    QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("营养知识库"));
    // The centre pixel of the 16-pixel icon shows the root uses the first image in the list.
    QCOMPARE(view.topLevelItem(0)->icon(0).pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red)); // image 0
}

void tst_wTreeUtils::nodeOperationsWriteRows()
{
    TClientDataSet ds(m_db->connection());
    QTreeWidget view;
    std::unique_ptr<TTreeUtils> utils(makeUtils(view, 8));
    // The dataset is never opened. Filling it still produces the root item.
    fill(*utils, ds); // closed dataset: the root alone
    view.setCurrentItem(nullptr);
    // With no current item, the selected id is -1.
    QCOMPARE(utils->GetSelectedID(), -1);

    // A null parent puts the node under the root, and its row gets parent 0.
    QTreeWidgetItem *fruit = utils->AddChildNode(QStringLiteral("水果"), nullptr, -1, 1);
    const int fruitID = NodeDataOf(fruit)->ID;
    QCOMPARE(fruit->parent(), view.topLevelItem(0));
    QCOMPARE(parentOf(fruitID), 0);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT cTypeID FROM BaseInfoTree WHERE cID = %1").arg(fruitID)).toInt(), 8);
    QTreeWidgetItem *apple = utils->AddChildNode(QStringLiteral("苹果"), fruit, 101, 2);
    QTreeWidgetItem *pear = utils->AddSiblingNode(QStringLiteral("梨"), apple, 102, 2);
    QCOMPARE(pear->parent(), fruit);
    QCOMPARE(parentOf(NodeDataOf(pear)->ID), fruitID);
    // A sibling of the root is added under the root, not as a second top-level item.
    QTreeWidgetItem *veg = utils->AddSiblingNode(QStringLiteral("蔬菜"), view.topLevelItem(0), -1, 1);
    QCOMPARE(veg->parent(), view.topLevelItem(0));

    view.setCurrentItem(pear);
    QCOMPARE(utils->GetSelectedInfoID(), 102);
    QCOMPARE(utils->GetSelectedParentID(), fruitID);
    QCOMPARE(utils->GetSelectedCombinedTypeID(), 2);

    // Move, then rename: the row stays under its new parent.
    QVERIFY(utils->MoveNode(veg, pear));
    // MoveNode takes the new parent first and the moved node second.
    QCOMPARE(pear->parent(), veg);
    QVERIFY(utils->RenameNode(QStringLiteral("香梨"), pear));
    QCOMPARE(pear->text(0), QStringLiteral("香梨"));
    QCOMPARE(parentOf(NodeDataOf(pear)->ID), NodeDataOf(veg)->ID);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT cInfoName FROM BaseInfoTree WHERE cID = %1").arg(NodeDataOf(pear)->ID)).toString(),
             QStringLiteral("香梨"));

    try {
        // Deleting the root throws EControlError carrying a message; it does not return false.
        utils->DeleteNode(view.topLevelItem(0));
        QFAIL("the root was deleted");
    } catch (const EControlError &e) {
        QCOMPARE(e.Message(), QStringLiteral("禁止删除根节点！"));
    }
    utils->AddChildNode(QStringLiteral("青苹果"), apple, 103, 2);
    QVERIFY(utils->DeleteNode(fruit)); // with the apple and the green apple below it
    // Type-8 rows were fruit, apple, pear, vegetables and green apple. Deleting fruit removes
    // fruit, apple and green apple, leaving vegetables and the moved pear.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM BaseInfoTree WHERE cTypeID = 8")).toInt(), 2);
    QCOMPARE(view.topLevelItem(0)->childCount(), 1);
    QVERIFY(!utils->FindNode(101, 2));
}

void tst_wTreeUtils::refusedMovesChangeNothing()
{
    QTreeWidget view;
    std::unique_ptr<TTreeUtils> utils(makeUtils(view, 9));
    TClientDataSet ds(m_db->connection());
    fill(*utils, ds);
    // cTypeID 9 keeps these rows apart from the previous test's.
    QTreeWidgetItem *a = utils->AddChildNode(QStringLiteral("甲"), view.topLevelItem(0), -1, 1);
    QTreeWidgetItem *b = utils->AddChildNode(QStringLiteral("乙"), a, -1, 1);
    QTreeWidgetItem *c = utils->AddChildNode(QStringLiteral("丙"), b, -1, 1);
    const int aID = NodeDataOf(a)->ID;
    QVERIFY(!utils->MoveNode(c, a));                     // under its own grandchild
    QVERIFY(!utils->MoveNode(a, a));                     // under itself
    QVERIFY(!utils->MoveNode(view.topLevelItem(0), a));  // under its current parent
    // SetNodeParent takes the new parent's id and then the item to move. Here that would put a
    // under b, which is a's own child.
    QVERIFY(!utils->SetNodeParent(NodeDataOf(b)->ID, a)); // under its child
    QVERIFY(!utils->MoveNode(a, view.topLevelItem(0)));  // the root itself
    // None of the refusals changed a row or an item.
    QCOMPARE(parentOf(aID), 0);
    QCOMPARE(a->parent(), view.topLevelItem(0));
    QCOMPARE(c->parent(), b);
}

void tst_wTreeUtils::failedInsertAddsNoNode()
{
    // The insert throws as a full disk would. The other members just report failure.
    class TFailingStore : public TTreeRowStore
    {
    public:
        int InsertRow(int, const QString &, int, int) override
        {
            throw EDataError(EDataError::Category::Other, QStringLiteral("磁盘已满"));
        }
        bool DeleteWithChildren(int) override { return false; }
        bool RenameRow(int, const QString &) override { return false; }
        bool SetRowParent(int, int) override { return false; }
    };
    QTreeWidget view;
    std::unique_ptr<TTreeUtils> utils(makeUtils(view));
    TClientDataSet ds(m_db->connection());
    fill(*utils, ds);
    // The store is swapped in after the fill, so only the insert below goes through it.
    utils->SetRowStore(std::make_unique<TFailingStore>());
    try {
        utils->AddChildNode(QStringLiteral("新"), nullptr, -1, 1);
        QFAIL("a failed insert added a node");
    } catch (const EControlError &e) {
        // The store's EDataError reaches the caller as an EControlError. Its message is a fixed
        // prefix and "\r\n" followed by the store's text.
        QCOMPARE(e.Message(), QStringLiteral("出现错误!\r\n磁盘已满"));
    }
    // The failed insert leaves no item under the root.
    QCOMPARE(view.topLevelItem(0)->childCount(), 0);
}

QTEST_MAIN(tst_wTreeUtils)
#include "tst_wTreeUtils.moc"
