// The lists the shell reads into its windows and into the dictionary combos it serves, on a
// database that fails them: each says why it could not be read and shows no rows as if they were
// the answer.
#include "AdminFixture.h"
#include "Hand.h"
#include "TestSupport.h"
#include "uTBaseAuthorizeManager.h"
#include "uTSystemLog.h"
#include "wAuthorizeForms.h"
#include "wBaseAuthorizeManage.h"
#include "wBaseItem.h"
#include "wSubBaseService.h"
#include "wTvxSelectObject.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

//! What a step may need of the fixture.
struct TScene
{
    TfmBaseAuthorizeManage *manager = nullptr;
    TBaseAuthorizeManager *accounts = nullptr;
    int group = -1;
};

//! A step that reads a list into a window or a combo; answers the rows (items, nodes, cells)
//! that view shows after it.
using TListStep = std::function<int(const TScene &scene)>;

//! The filled cells of a grid: module rows and ticks.
int filledCells(TvxStringGrid *grid)
{
    int cells = 0;
    for (int r = 1; r < grid->RowCount() - 1; ++r) {
        for (int c = 1; c < grid->ColCount(); ++c)
            cells += grid->Cells(c, r).trimmed().isEmpty() ? 0 : 1;
    }
    return cells;
}

int treeNodes(QTreeWidget *tree)
{
    int nodes = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++nodes;
    return nodes;
}

} // namespace

Q_DECLARE_METATYPE(TListStep)

class tst_wShellListFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void failedListIsSaid_data();
    void failedListIsSaid();

private:
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMessageRecorder> messages;
};

void tst_wShellListFailures::init()
{
    messages = std::make_unique<TMessageRecorder>();
    db = std::make_unique<TTestDatabase>([] { return std::make_unique<TUser>(); });
    InstallDictionaryLookup();
}

void tst_wShellListFailures::cleanup()
{
    SetDictionaryLookup({});
    ShutdownLocalLog();
    db.reset();
    messages.reset();
}

void tst_wShellListFailures::failedListIsSaid_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<TListStep>("step");
    QTest::newRow("privilege manager opened") << QStringLiteral("SystemModules") << TListStep([](const TScene &scene) {
        TfmBaseAuthorizeManage opened;
        opened.Bind(scene.accounts);
        return treeNodes(Child<QTreeWidget>(&opened, "tvSystemModule")) + treeNodes(Child<QTreeWidget>(&opened, "tvBaseOP_Group"))
               + filledCells(Child<TvxStringGrid>(&opened, "grdAuthorize"));
    });
    QTest::newRow("a group chosen") << QStringLiteral("SystemGroupPrivilege") << TListStep([](const TScene &scene) {
        clickNode(Child<QTreeWidget>(scene.manager, "tvBaseOP_Group"), scene.manager->FindGroupNode(scene.group));
        return filledCells(Child<TvxStringGrid>(scene.manager, "grdAuthorize"));
    });
    QTest::newRow("a module category chosen") << QStringLiteral("SystemModules") << TListStep([](const TScene &scene) {
        auto *tree = Child<QTreeWidget>(scene.manager, "tvSystemModule");
        clickNode(tree, tree->topLevelItem(0)->child(0));
        return filledCells(Child<TvxStringGrid>(scene.manager, "grdAuthorize"));
    });
    QTest::newRow("operators to add to a group") << QStringLiteral("BaseAuthorization") << TListStep([](const TScene &) {
        TfmGroupAddOperator picker;
        return Child<QListWidget>(&picker, "lvOperator")->count();
    });
    QTest::newRow("groups to add an operator to") << QStringLiteral("BaseAuthorizeGroup") << TListStep([](const TScene &) {
        TfmOperatorAddGroup picker;
        return Child<QListWidget>(&picker, "lvGroup")->count();
    });
    QTest::newRow("dictionary combo") << QStringLiteral("BaseSystemDictionary") << TListStep([](const TScene &) {
        QComboBox combo;
        TvxComboBox_SystemDictionary picker(&combo, QStringLiteral("Cb"), 2);
        return combo.count();
    });
    QTest::newRow("a record tab's dictionary combo") << QStringLiteral("BaseSystemDictionary") << TListStep([](const TScene &) {
        QComboBox combo;
        TSubBaseService().FillDictionaryCombo(&combo, QStringLiteral("Cb"), QStringLiteral("餐次"));
        return combo.count();
    });
    QTest::newRow("item editor's units and sorts") << QStringLiteral("BaseSystemDictionary") << TListStep([](const TScene &) {
        TfmBaseItem editor;
        return Child<QComboBox>(&editor, "cboUnit")->count() + Child<QComboBox>(&editor, "cboGoodSort")->count();
    });
}

// Breaks when a window or combo whose list cannot be read (a session the server ended, a table
// gone) stays silent, says a general text in place of the lost connection, or shows rows: those
// of an earlier read, ticks that would read as the chosen group's bits, or an "all", heading or
// add item standing for items nobody could read.
void tst_wShellListFailures::failedListIsSaid()
{
    QFETCH(QString, table);
    QFETCH(TListStep, step);
    const int admin = AddAccount(*db, QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("0001"));
    const int group = AddGroup(*db, QStringLiteral("营养师组"));
    Join(*db, admin, group);
    GrantGroup(*db, group, smFoodElement, pvAccess);
    auto accounts = db->engine()->NewObject<TBaseAuthorizeManager>();
    TfmBaseAuthorizeManage manager;
    manager.Bind(accounts.get());
    manager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&manager));
    QVERIFY(messages->texts().isEmpty());
    if (db->isPostgres())
        db->EndSessions();
    else
        db->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1Gone").arg(table));

    QCOMPARE(step({&manager, accounts.get(), group}), 0);
    const QString said = messages->texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(db->isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误")), qPrintable(said));
}

QTEST_MAIN(tst_wShellListFailures)
#include "tst_wShellListFailures.moc"
