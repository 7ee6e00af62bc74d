// The privilege manager: ticking and saving a group's or an operator's bits, the rules of the
// grid cells, the all-or-nothing save and the protected first account and group.
#include "AdminFixture.h"
#include "Hand.h"
#include "TestSupport.h"
#include "uTBaseAuthorizeManager.h"
#include "uTSystemLog.h"
#include "wBaseAuthorizeManage.h"
#include "wTvxStringGrid.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

// Each test function gets three groups and two accounts, with admin in the administrators' group,
// and a manager form bound before the slot runs.
class tst_wBaseAuthorizeManage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void groupSaveKeepsOtherGroupsAndModules();
    void groupBitsOfAnOperator();
    void cellRules();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void deleteProtections_data();
    void deleteProtections();
    void clickThatCannotReadTheOperatorIsSaid();
    void noNodeChosenLeadsToTheTree_data();
    void noNodeChosenLeadsToTheTree();

private:
    // Rebuilds the manager and the form so they reread data changed behind them; cellRules and
    // deleteProtections call it after editing tables.
    void openForm();
    void tick(int module, int bit);
    bool ticked(int module, int bit) const;
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMessageRecorder> messages;
    std::unique_ptr<TBaseAuthorizeManager> manager;
    std::unique_ptr<TfmBaseAuthorizeManage> form;
    int admin = -1, nurse = -1, adminGroup = -1, groupA = -1, groupB = -1;
};

void tst_wBaseAuthorizeManage::init()
{
    messages = std::make_unique<TMessageRecorder>();
    db = std::make_unique<TTestDatabase>([] { return std::make_unique<TUser>(); });
    admin = AddAccount(*db, QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("0001"));
    nurse = AddAccount(*db, QStringLiteral("nurse"), QStringLiteral("pw2"), QStringLiteral("0002"));
    // The administrators' group is added first, and deleteProtections relies on it, like admin,
    // having ID 1.
    adminGroup = AddGroup(*db, QStringLiteral("管理员组"));
    groupA = AddGroup(*db, QStringLiteral("营养师组"));
    groupB = AddGroup(*db, QStringLiteral("护士组"));
    Join(*db, admin, adminGroup);
    openForm();
}

void tst_wBaseAuthorizeManage::cleanup()
{
    form.reset();
    manager.reset();
    ShutdownLocalLog();
    db.reset();
    messages.reset();
}

void tst_wBaseAuthorizeManage::openForm()
{
    // The old form is destroyed before its manager is replaced, so it never holds a pointer to a
    // manager that is gone. cleanup keeps the same order.
    form.reset();
    manager = db->engine()->NewObject<TBaseAuthorizeManager>();
    form = std::make_unique<TfmBaseAuthorizeManage>();
    form->Bind(manager.get());
}

// A refused toggle is recorded as a failure, though QVERIFY here only returns from this helper.
void tst_wBaseAuthorizeManage::tick(int module, int bit)
{
    QVERIFY(form->ToggleCell(form->ColumnOfBit(bit), form->RowOfModule(module)));
}

bool tst_wBaseAuthorizeManage::ticked(int module, int bit) const
{
    // A cell counts as ticked only when its text equals kTick exactly.
    return Child<TvxStringGrid>(form.get(), "grdAuthorize")->Cells(form->ColumnOfBit(bit), form->RowOfModule(module)) == TfmBaseAuthorizeManage::kTick;
}

// Saves two groups in turn and checks that each save touches only its own rows, then saves again
// with one category shown and checks the modules that are hidden.
void tst_wBaseAuthorizeManage::groupSaveKeepsOtherGroupsAndModules()
{
    QString message;
    form->SelectNode(form->FindGroupNode(groupA));
    tick(smFoodElement, pvAccess);
    tick(smFoodElement, pvAdd);
    tick(smReport, pvAccess);
    QCOMPARE(form->SaveRecord(message), 0);
    QCOMPARE(messages->texts().last(), QStringLiteral("保存成功！"));

    form->SelectNode(form->FindGroupNode(groupB));
    // Switching to groupB reloads the grid: groupA's unsaved-looking ticks must not carry over.
    QVERIFY(!ticked(smFoodElement, pvAccess));
    tick(smKnowledge, pvAccess);
    QCOMPARE(form->SaveRecord(message), 0);

    // pvAccess | pvAdd is already an int, while the single flags are cast so both sides of
    // QCOMPARE have the same type.
    QCOMPARE(GroupValue(*db, groupA, smFoodElement), pvAccess | pvAdd);
    QCOMPARE(GroupValue(*db, groupA, smReport), int(pvAccess));
    QCOMPARE(GroupValue(*db, groupA, smKnowledge), 0);
    QCOMPARE(GroupValue(*db, groupB, smKnowledge), int(pvAccess));

    // With only one category shown, the modules of the others keep their stored bits, and the
    // name column still holds the longest name in the screen's font.
    form->ShowModules(QStringLiteral("01"));
    // A negative row means smReport is not in the grid for category 01.
    QVERIFY(form->RowOfModule(smReport) < 0);
    auto *grid = Child<TvxStringGrid>(form.get(), "grdAuthorize");
    QVERIFY(grid->ColWidths(grid->IndexOfKey(QStringLiteral("pModuleName")))
            > QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("食物成分标准表-营养素")));
    form->SelectNode(form->FindGroupNode(groupA));
    QVERIFY(ticked(smFoodElement, pvAdd));
    // Toggling the already ticked Add removes it, so groupA's food row falls back to pvAccess
    // alone. Report, hidden from the grid, keeps its pvAccess.
    tick(smFoodElement, pvAdd);
    QCOMPARE(form->SaveRecord(message), 0);
    QCOMPARE(GroupValue(*db, groupA, smFoodElement), int(pvAccess));
    QCOMPARE(GroupValue(*db, groupA, smReport), int(pvAccess));
}

void tst_wBaseAuthorizeManage::groupBitsOfAnOperator()
{
    // The group grants Access and Add, nurse holds Access himself, and the join makes the grid
    // show the union of both.
    GrantGroup(*db, groupA, smFoodElement, pvAccess | pvAdd);
    GrantOwn(*db, nurse, smFoodElement, pvAccess);
    Join(*db, nurse, groupA);
    form->SelectNode(form->FindOperatorNode(nurse));
    QVERIFY(ticked(smFoodElement, pvAccess));
    QVERIFY(ticked(smFoodElement, pvAdd));
    // A bit that comes from a group cannot be taken away here.
    QVERIFY(!form->ToggleCell(form->ColumnOfBit(pvAdd), form->RowOfModule(smFoodElement)));
    QVERIFY(ticked(smFoodElement, pvAdd));
    tick(smFoodElement, pvPrint);
    QString message;
    QCOMPARE(form->SaveRecord(message), 0);
    // His own row keeps what he held himself and what was ticked, not what only the group grants.
    QCOMPARE(OwnValue(*db, nurse, smFoodElement), pvAccess | pvPrint);

    // Removing the memberships makes the login's privilege come from nurse's own row alone, which
    // must equal the saved Access | Print.
    db->exec(QStringLiteral("DELETE FROM BaseOP_Group WHERE cOGOPID = %1").arg(nurse));
    auto user = db->engine()->NewObject<TUser>();
    QCOMPARE(user->CheckLogin(QStringLiteral("nurse"), QStringLiteral("pw2")), int(TUser::LoginAccepted));
    QCOMPARE(user->Privilege(smFoodElement), pvAccess | pvPrint);
}

void tst_wBaseAuthorizeManage::cellRules()
{
    // smReport's operate tag is narrowed to Access | Browse, and the form is reopened so it reads
    // the new tag.
    db->exec(QStringLiteral("UPDATE SystemModules SET cSMOperateTag = %1 WHERE cSMID = %2").arg(pvAccess | pvBrowse).arg(smReport));
    openForm();
    const int addColumn = form->ColumnOfBit(pvAdd);
    const int reportRow = form->RowOfModule(smReport);

    // Nothing selected: the operator is told and nothing changes.
    QVERIFY(!form->ToggleCell(form->ColumnOfBit(pvAccess), reportRow));
    QCOMPARE(messages->texts().last(), QStringLiteral("请选择你要操作的权限组或操作员！"));
    // The "组" root carries no data: saving does nothing and says nothing.
    form->SelectNode(form->GroupRoot());
    const int before = int(messages->texts().size());
    QString message;
    QCOMPARE(form->SaveRecord(message), -1);
    QCOMPARE(int(messages->texts().size()), before);

    // A bit outside the module's operate tag is never ticked, by click or by column box.
    form->SelectNode(form->FindGroupNode(groupA));
    QVERIFY(!form->ToggleCell(addColumn, reportRow));
    // ColumnChecks starts at the first privilege column, so a box's index is its grid column minus
    // kFirstPrivilegeColumn.
    QCheckBox *addBox = form->ColumnChecks().at(addColumn - TfmBaseAuthorizeManage::kFirstPrivilegeColumn);
    // The column box ticks Add for every module whose tag allows it. smReport stays unticked while
    // the food and knowledge rows are ticked.
    addBox->click();
    QVERIFY(addBox->isChecked());
    QVERIFY(!ticked(smReport, pvAdd));
    QVERIFY(ticked(smFoodElement, pvAdd));
    QVERIFY(ticked(smKnowledge, pvAdd));
    // The module name column is never toggled.
    QVERIFY(!form->ToggleCell(TfmBaseAuthorizeManage::kModuleNameColumn, reportRow));

    // Without a selected node the column box does not stay checked.
    form->SelectNode(nullptr);
    // last() is the box of the rightmost privilege column; with no node selected it unchecks
    // itself after the click.
    QCheckBox *printBox = form->ColumnChecks().last();
    printBox->click();
    QVERIFY(!printBox->isChecked());
}

void tst_wBaseAuthorizeManage::failedSaveChangesNothing_data()
{
    QTest::addColumn<bool>("onGroup");
    QTest::newRow("group") << true;
    QTest::newRow("operator") << false;
}

// Runs once for a group and once for an operator, against the matching privilege table.
void tst_wBaseAuthorizeManage::failedSaveChangesNothing()
{
    QFETCH(bool, onGroup);
    const QString table = onGroup ? QStringLiteral("SystemGroupPrivilege") : QStringLiteral("SystemOPPrivilege");
    if (onGroup) {
        GrantGroup(*db, groupA, smFoodElement, pvAccess);
        GrantGroup(*db, groupA, smKnowledge, pvAccess | pvBrowse);
    } else {
        GrantOwn(*db, nurse, smFoodElement, pvAccess);
        GrantOwn(*db, nurse, smKnowledge, pvAccess | pvBrowse);
    }
    // The database refuses rows of the report module, which comes after the others in the grid.
    if (db->isPostgres()) {
        // PostgreSQL needs a trigger function plus a trigger; the other backend takes the
        // condition inline in the trigger.
        db->exec(QStringLiteral("CREATE FUNCTION refuse_report() RETURNS trigger AS $$ BEGIN IF NEW.cOPModID = %1 THEN "
                                "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END; $$ LANGUAGE plpgsql")
                     .arg(smReport));
        db->exec(QStringLiteral("CREATE TRIGGER refuse_report BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_report()").arg(table));
    } else {
        db->exec(QStringLiteral("CREATE TRIGGER refuse_report BEFORE INSERT ON %1 WHEN NEW.cOPModID = %2 "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(table)
                     .arg(smReport));
    }
    form->SelectNode(onGroup ? form->FindGroupNode(groupA) : form->FindOperatorNode(nurse));
    // The ticks would make food Access|Add and knowledge Browse (its Access toggled off), while
    // report is refused. Because report comes after the others in the grid, the earlier rows would
    // already be written when it fails.
    tick(smFoodElement, pvAdd);
    tick(smKnowledge, pvAccess);
    tick(smReport, pvAccess);
    QString message;
    QCOMPARE(form->SaveRecord(message), -1);
    QCOMPARE(messages->sink().entries.last().kind, TMessageSink::Kind::Error);
    // Only the first line of the text is compared; the database's "refused" is looked for in the
    // details instead.
    QCOMPARE(messages->texts().last().section(QLatin1Char('\n'), 0, 0), QStringLiteral("保存失败！"));
    QVERIFY(messages->sink().entries.last().details.contains(QStringLiteral("refused")));

    const int owner = onGroup ? groupA : nurse;
    auto stored = [&](int module) { return onGroup ? GroupValue(*db, owner, module) : OwnValue(*db, owner, module); };
    // Food and knowledge still hold their granted values after the failure, so no part of the save
    // survives.
    QCOMPARE(stored(smFoodElement), int(pvAccess));
    QCOMPARE(stored(smKnowledge), pvAccess | pvBrowse);
    // -1 is what the helpers give for smReport here, where no row was granted before the save and
    // the refused insert added none.
    QCOMPARE(stored(smReport), -1);
    // The grid shows what is stored again.
    QVERIFY(!ticked(smFoodElement, pvAdd));
}

void tst_wBaseAuthorizeManage::deleteProtections_data()
{
    QTest::addColumn<bool>("onGroup");
    QTest::addColumn<bool>("first");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("lastMessage");
    QTest::addColumn<bool>("gone");
    // Each row gives the queued answer to the confirmation, the expected last message (empty to
    // skip the check) and whether the record should be gone. The ID-1 rows are refused even when
    // answered Yes.
    QTest::newRow("account 1") << false << true << int(TMessageSink::Yes) << "该操作员不能删除！" << false;
    QTest::newRow("group 1") << true << true << int(TMessageSink::Yes) << "该权限组不能删除！" << false;
    QTest::newRow("other account, yes") << false << false << int(TMessageSink::Yes) << "" << true;
    QTest::newRow("other account, no") << false << false << int(TMessageSink::No) << "" << false;
    QTest::newRow("other group, yes") << true << false << int(TMessageSink::Yes) << "删除权限组成功！" << true;
}

void tst_wBaseAuthorizeManage::deleteProtections()
{
    QFETCH(bool, onGroup);
    QFETCH(bool, first);
    QFETCH(int, answer);
    QFETCH(QString, lastMessage);
    QFETCH(bool, gone);
    // The account and group rows marked 1 depend on the first account and group created in init
    // having ID 1.
    QCOMPARE(admin, 1);
    QCOMPARE(adminGroup, 1);
    const int key = onGroup ? (first ? adminGroup : groupB) : (first ? admin : nurse);
    // Joining nurse to groupB means every key here has at least one membership, so a zero count
    // below happens exactly when the record was deleted.
    Join(*db, nurse, groupB);
    // Reopened after the join so the tree shows the new membership.
    openForm();
    // The queued answer is taken by the confirmation question DeleteNode asks.
    messages->sink().answers << answer;
    form->SelectNode(onGroup ? form->FindGroupNode(key) : form->FindOperatorNode(key));
    form->DeleteNode();
    if (!lastMessage.isEmpty())
        QCOMPARE(messages->texts().last(), lastMessage);
    const QString exists = onGroup ? QStringLiteral("SELECT COUNT(*) FROM BaseAuthorizeGroup WHERE cAGID = %1")
                                   : QStringLiteral("SELECT COUNT(*) FROM BaseAuthorization WHERE cID = %1");
    QCOMPARE(db->scalar(exists.arg(key)).toInt(), gone ? 0 : 1);
    // A deleted record also leaves the tree, and a kept one stays findable.
    QCOMPARE((onGroup ? form->FindGroupNode(key) : form->FindOperatorNode(key)) == nullptr, gone);
    const int memberships = db->scalar(QStringLiteral("SELECT COUNT(*) FROM BaseOP_Group WHERE %1 = %2")
                                           .arg(onGroup ? QStringLiteral("cOGGroupID") : QStringLiteral("cOGOPID"))
                                           .arg(key))
                                .toInt();
    QCOMPARE(memberships == 0, gone);
}

// Would break if a click on an operator's cell or column box, whose group bits can no longer be
// read (a session the server ended, a table gone), were ignored without a word.
void tst_wBaseAuthorizeManage::clickThatCannotReadTheOperatorIsSaid()
{
    form->show();
    QVERIFY(activate(form.get()));
    auto *tree = Child<QTreeWidget>(form.get(), "tvBaseOP_Group");
    // The operator is chosen by a real click in the tree before the connection is broken.
    clickNode(tree, form->FindOperatorNode(nurse));
    // PostgreSQL ends the server sessions; the other backend loses the membership table by
    // renaming it. Each gives its own expected text.
    if (db->isPostgres())
        db->EndSessions();
    else
        db->exec(QStringLiteral("ALTER TABLE BaseOP_Group RENAME TO BaseOP_GroupGone"));
    const QString expected = db->isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误");

    auto *grid = Child<TvxStringGrid>(form.get(), "grdAuthorize");
    clickCell(grid, form->RowOfModule(smFoodElement) - 1, form->ColumnOfBit(pvAccess) - 1);
    QVERIFY(!ticked(smFoodElement, pvAccess));
    // All messages are joined, because the cell click may raise more than one; the expected text
    // only has to appear in one of them.
    QVERIFY2(messages->texts().join(QLatin1Char('\n')).contains(expected), qPrintable(messages->texts().join(QLatin1Char('\n'))));

    const int before = int(messages->texts().size());
    QCheckBox *addBox = form->ColumnChecks().at(form->ColumnOfBit(pvAdd) - TfmBaseAuthorizeManage::kFirstPrivilegeColumn);
    click(addBox);
    QVERIFY(!addBox->isChecked());
    QVERIFY(!ticked(smFoodElement, pvAdd));
    // The column box adds exactly one message, which must carry the expected text.
    QCOMPARE(int(messages->texts().size()), before + 1);
    QVERIFY(messages->texts().last().contains(expected));
}

void tst_wBaseAuthorizeManage::noNodeChosenLeadsToTheTree_data()
{
    QTest::addColumn<QString>("command"); // a 操作 menu item, or empty for a click on a cell
    QTest::addColumn<QString>("message");
    QTest::newRow("a cell clicked") << QString() << QStringLiteral("请选择你要操作的权限组或操作员！");
    QTest::newRow("设置密码") << QStringLiteral("设置密码") << QStringLiteral("请选择操作员！");
    QTest::newRow("删除") << QStringLiteral("删除") << QStringLiteral("请选择要删除操作员或权限组！");
}

// A command refused because no group or operator is chosen leads to the tree they are chosen in,
// its page brought forward. Would break if the focus stayed on the grid or in the menu's window,
// where the arrows and Space went on to the privilege cells instead of choosing a node.
void tst_wBaseAuthorizeManage::noNodeChosenLeadsToTheTree()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    form->show();
    QVERIFY(activate(form.get()));
    auto *pages = Child<QTabWidget>(form.get(), "pcTree");
    // The 所属功能 page is brought forward first, so the tree's page is not the current one when the
    // refusal comes.
    QVERIFY(clickTab(pages, QStringLiteral("所属功能")));
    if (command.isEmpty()) {
        auto *grid = Child<TvxStringGrid>(form.get(), "grdAuthorize");
        clickCell(grid, form->RowOfModule(smFoodElement) - 1, form->ColumnOfBit(pvAccess) - 1);
    } else {
        QVERIFY(chooseInMenuBar(form->findChild<QMenuBar *>(), QStringLiteral("操作"), command));
    }
    // Exactly one message, the refusal that fits the command.
    QCOMPARE(messages->texts(), QStringList{message});
    auto *tree = Child<QTreeWidget>(form.get(), "tvBaseOP_Group");
    // After the refusal, the current page contains the tree and the focus is on the tree itself.
    QVERIFY(pages->currentWidget()->isAncestorOf(tree));
    QCOMPARE(QApplication::focusWidget(), tree);
    QVERIFY(!ticked(smFoodElement, pvAccess));
}

QTEST_MAIN(tst_wBaseAuthorizeManage)
#include "tst_wBaseAuthorizeManage.moc"
