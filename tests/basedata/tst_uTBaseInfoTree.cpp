// Classification tree nodes: add, rename, move, and delete of a subtree as one unit.
#include "TestSupport.h"
#include "uTBaseInfoTree.h"

#include <QTest>

class tst_uTBaseInfoTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test slot runs on a fresh TTestDatabase made here and dropped in cleanup, so no node
    // added by one test is seen by the next.
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void addRenameMove();
    void deleteSubtreeRemovesAllBelow();
    void failedSubtreeDeleteLeavesEverything();
    void subtreeDeleteStaysInItsTree_data();
    void subtreeDeleteStaysInItsTree();
    void nodeSetFilter();

private:
    // Inserts one node through TBaseInfoTreeItem and answers its key, or -1 when Insert answers
    // false; by default the node goes into the knowledge tree with no linked info and kind 1.
    int addNode(int parent, const QString &name, int tree = ittKnowledge, int info = -1, int kind = 1);
    // Counts the rows of one tree only, so rows held by the other trees stay out of the numbers
    // compared.
    int count(int tree) { return db->scalar(QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cTypeID = %1").arg(tree)).toInt(); }
    std::unique_ptr<TTestDatabase> db;
};

int tst_uTBaseInfoTree::addNode(int parent, const QString &name, int tree, int info, int kind)
{
    auto n = db->engine()->NewObject<TBaseInfoTreeItem>();
    n->SetTypeID(tree);
    n->SetParentID(parent);
    n->SetInfoName(name);
    n->SetInfoID(info);
    n->SetCombinedTypeID(kind);
    if (!n->Insert())
        return -1;
    return n->ID();
}

void tst_uTBaseInfoTree::addRenameMove()
{
    const int a = addNode(0, QStringLiteral("疾病营养"));
    const int b = addNode(0, QStringLiteral("孕产妇"));
    const int leaf = addNode(a, QStringLiteral("糖尿病饮食"), ittKnowledge, 42, 2);
    // Keys are handed out rising, so this holds only if all three inserts succeeded (none answered
    // -1) and in this order.
    QVERIFY(a > 0 && b > a && leaf > b);
    auto n = db->engine()->NewObject<TBaseInfoTreeItem>();
    n->SetID(leaf);
    QVERIFY(n->Load());
    QCOMPARE(n->InfoID(), 42);
    n->SetInfoName(QStringLiteral("糖尿病膳食"));
    n->SetParentID(b);
    QVERIFY(n->Update());
    // Clearing before the reload makes the checks below read what Load brought back from the
    // table, not the values just set on the object.
    n->Clear();
    n->SetID(leaf);
    QVERIFY(n->Load());
    QCOMPARE(n->InfoName(), QStringLiteral("糖尿病膳食"));
    QCOMPARE(n->ParentID(), b);
    // A key with no row makes Load answer false and reset ID to -1 instead of keeping the key
    // asked for.
    n->SetID(99999);
    QVERIFY(!n->Load());
    QCOMPARE(n->ID(), -1);
}

void tst_uTBaseInfoTree::deleteSubtreeRemovesAllBelow()
{
    db->exec(QStringLiteral("DELETE FROM BaseInfoTree WHERE cTypeID = 8")); // the seeded food categories
    const int top = addNode(0, QStringLiteral("谷类"), ittFood);
    const int sub = addNode(top, QStringLiteral("稻米"), ittFood);
    addNode(sub, QStringLiteral("粳米"), ittFood, 7, 2);
    addNode(top, QStringLiteral("小麦"), ittFood, 8, 2);
    const int other = addNode(0, QStringLiteral("蔬菜"), ittFood);
    auto n = db->engine()->NewObject<TBaseInfoTreeItem>();
    n->SetID(top);
    // Deleting 谷类 must take 稻米, 粳米 and 小麦 with it; of the five food nodes only the separate top
    // node 蔬菜 is left.
    QVERIFY(n->DeleteWithChildren());
    QCOMPARE(count(ittFood), 1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT cID FROM BaseInfoTree WHERE cTypeID = 8")).toInt(), other);
}

void tst_uTBaseInfoTree::failedSubtreeDeleteLeavesEverything()
{
    db->exec(QStringLiteral("DELETE FROM BaseInfoTree WHERE cTypeID = 8")); // the seeded food categories
    const int top = addNode(0, QStringLiteral("谷类"), ittFood);
    const int sub = addNode(top, QStringLiteral("稻米"), ittFood);
    // Three food nodes in one chain: 谷类 above 稻米 above 粳米.
    addNode(sub, QStringLiteral("粳米"), ittFood, 7, 2);
    // A trigger that refuses one of the deletions stands for a database failure mid-way.
    if (db->isPostgres()) {
        // PostgreSQL needs the refusal in a plpgsql function that the trigger calls; SQLite takes
        // the condition and RAISE in the trigger itself.
        db->exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF OLD.cInfoName = '谷类' THEN "
                                "RAISE EXCEPTION 'refused'; END IF; RETURN OLD; END $$ LANGUAGE plpgsql"));
        db->exec(QStringLiteral("CREATE TRIGGER t_refuse BEFORE DELETE ON BaseInfoTree FOR EACH ROW EXECUTE FUNCTION refuse()"));
    } else {
        db->exec(QStringLiteral("CREATE TRIGGER t_refuse BEFORE DELETE ON BaseInfoTree WHEN OLD.cInfoName = '谷类' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    auto n = db->engine()->NewObject<TBaseInfoTreeItem>();
    n->SetID(top);
    // The refusal hits 谷类, the top node; the delete must throw EDataError, keep all three rows and
    // leave no transaction open.
    QVERIFY_THROWS_EXCEPTION(EDataError, n->DeleteWithChildren());
    QCOMPARE(count(ittFood), 3);
    QCOMPARE(db->connection()->TransactionDepth(), 0);
}

void tst_uTBaseInfoTree::subtreeDeleteStaysInItsTree_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("left");
    const QStringList all{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("谷类"), QStringLiteral("稻米"),
                          QStringLiteral("环一"), QStringLiteral("环二"), QStringLiteral("外挂")};
    // An empty name maps to key 0 through keys.value, so the delete is asked of the root and must
    // answer false and remove nothing.
    QTest::newRow("the root's key 0") << QString() << false << all;
    // 甲 and its child 乙 go; 外挂 stays though its parent key is 甲, because it is filed in the food
    // tree.
    QTest::newRow("a child key held in another tree")
        << QStringLiteral("甲") << true << all.mid(2);
    // 环一 and 环二 are each other's parent, so both go and the delete must still end.
    QTest::newRow("a cycle") << QStringLiteral("环一") << true
                             << QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("谷类"),
                                            QStringLiteral("稻米"), QStringLiteral("外挂")};
}

// Breaks when a subtree delete follows parent keys into another tree, treats the unstored root
// as a node (deleting the top nodes of every tree), or loops on a cycle of parent keys.
void tst_uTBaseInfoTree::subtreeDeleteStaysInItsTree()
{
    QFETCH(QString, node);
    QFETCH(bool, deleted);
    QFETCH(QStringList, left);
    // The table is emptied, seeded rows too, so the names left can be compared in full, in key
    // order.
    db->exec(QStringLiteral("DELETE FROM BaseInfoTree"));
    QHash<QString, int> keys;
    keys[QStringLiteral("甲")] = addNode(0, QStringLiteral("甲"), ittKnowledge);
    addNode(keys[QStringLiteral("甲")], QStringLiteral("乙"), ittKnowledge);
    addNode(addNode(0, QStringLiteral("谷类"), ittFood), QStringLiteral("稻米"), ittFood);
    keys[QStringLiteral("环一")] = addNode(0, QStringLiteral("环一"), ittFood);
    const int second = addNode(keys[QStringLiteral("环一")], QStringLiteral("环二"), ittFood);
    // Makes 环一 the child of its own child 环二, closing the cycle that addNode alone cannot build.
    db->exec(QStringLiteral("UPDATE BaseInfoTree SET cParentID = %1 WHERE cID = %2").arg(second).arg(keys[QStringLiteral("环一")]));
    // A food node whose parent key is a knowledge node: the trees share one key space.
    addNode(keys[QStringLiteral("甲")], QStringLiteral("外挂"), ittFood);

    auto n = db->engine()->NewObject<TBaseInfoTreeItem>();
    // Row names missing from keys (the empty one) fall back to 0.
    n->SetID(keys.value(node, 0));
    QCOMPARE(n->DeleteWithChildren(), deleted);
    QStringList names;
    TClientDataSet ds(db->connection());
    ds.SetCommandText(QStringLiteral("SELECT cInfoName FROM BaseInfoTree ORDER BY cID"));
    ds.Open();
    for (; !ds.Eof(); ds.Next())
        names << ds.Field(0).AsString();
    QCOMPARE(names, left);
}

void tst_uTBaseInfoTree::nodeSetFilter()
{
    addNode(0, QStringLiteral("甲"), ittKnowledge);
    addNode(0, QStringLiteral("乙"), ittFood);
    auto m = db->engine()->NewObject<TBaseInfoTreeManager>();
    // OpenForTree keeps the set to one tree, so of the two top nodes only 甲 is read.
    QCOMPARE(m->Items()->OpenForTree(ittKnowledge), 0);
    QCOMPARE(m->Items()->DataSet()->RecordCount(), 1);
    QCOMPARE(m->Items()->DataSet()->FieldByName(QStringLiteral("cInfoName")).AsString(), QStringLiteral("甲"));
    m->Items()->DataSet()->Close();
    QCOMPARE(m->Items()->GetRecordCount(), 1); // the filter stays for the count
    // A filter naming a column the table lacks makes Open answer -1, and a blank statement makes
    // OpenSQL answer false.
    m->Items()->SetFilter(TSqlCondition(QStringLiteral("bad column = 1")));
    QCOMPARE(m->Items()->Open(), -1);
    QVERIFY(!m->Items()->OpenSQL(QStringLiteral("  ")));
}

QTEST_GUILESS_MAIN(tst_uTBaseInfoTree)
#include "tst_uTBaseInfoTree.moc"
