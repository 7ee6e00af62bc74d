// The administrator's work from end to end on the login and home windows, by mouse and keys: the
// privilege manager that 系统管理 opens, a group made from its menu with some module privileges
// clicked into the grid, an operator in it, the operator's login showing exactly those modules,
// and his password change typed in, followed by a login with the new password. With KVS_SHOT_DIR set,
// each step leaves a picture of its window there.
#include "AdminFixture.h"
#include "ShellFixture.h"
#include "dwHome.h"
#include "dwLogin.h"
#include "uTBaseAuthorizeManager.h"
#include "wAuthorizeForms.h"
#include "wBaseAuthorizeManage.h"
#include "wModuleKvs.h"
#include "wUserPasswordChange.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>

// A single scenario whose steps depend on one another. The person row exists before the operator
// dialog looks him up by code, and the group exists before the operator joins it. His membership
// exists before his login shows the group's modules.
class tst_wAdminScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void groupOperatorLoginAndPasswordChange();

private:
    QStringList homeTiles() const;
    std::unique_ptr<TShellFixture> f;
};

void tst_wAdminScenario::init()
{
    // A new fixture for each test, started at asStateStart and released in cleanup.
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
}

void tst_wAdminScenario::cleanup()
{
    f.reset();
}

// Collects the title label of each home tile, sorted so the comparison ignores tile order. The
// list is empty when there is no home window.
QStringList tst_wAdminScenario::homeTiles() const
{
    QStringList tiles;
    if (TdwHome *home = f->ui()->HomeWindow()) {
        for (QWidget *tile : home->Tiles())
            tiles << tile->findChild<QLabel *>(QStringLiteral("title"))->text();
    }
    tiles.sort();
    return tiles;
}

void tst_wAdminScenario::groupOperatorLoginAndPasswordChange()
{
    // Inserted straight into BaseLinkMan so the operator dialog can find him by the code 0102.
    TClientDataSet person(Engine->Connection());
    person.SetCommandText(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES ('0102', '李营养', 1)"));
    person.Execute();

    f->logInAtWindow(QStringLiteral("admin"), QStringLiteral("pw-1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    f->shot(f->ui()->HomeWindow(), QStringLiteral("01_admin_home"));

    // 系统管理 opens the privilege manager; everything in it is done with the mouse and keys.
    bool managed = false;
    // Each WhenModal handler is set up before the call that opens its dialog. ShowSystemModule,
    // after this block, opens this chain, and each VerifyModalsAnswered that follows an opening
    // call checks that its handler ran.
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        WhenModal<TfmBaseAuthorizeManage>([&](TfmBaseAuthorizeManage *form) {
            QVERIFY(activate(form));
            auto *bar = form->findChild<QMenuBar *>();
            auto *tree = Child<QTreeWidget>(form, "tvBaseOP_Group");

            // A new group.
            WhenModal<TfmAuthorizeGroupProperty>([this](TfmAuthorizeGroupProperty *dialog) {
                QVERIFY(activate(dialog));
                typeInto(Child<QLineEdit>(dialog, "edtAGName"), QStringLiteral("营养门诊组"));
                // Tab from the name field must land on the description field, which checks the
                // dialog's tab order.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(dialog, "edtAGDesc"));
                CommitText(QApplication::focusWidget(), QStringLiteral("门诊营养师"));
                f->shot(dialog, QStringLiteral("02_group_property"));
                click(Child<QPushButton>(dialog, "btnOK"));
            });
            QVERIFY(chooseInMenuBar(bar, QStringLiteral("操作"), QStringLiteral("新增权限组")));
            QVERIFY(VerifyModalsAnswered());
            QTreeWidgetItem *groupNode = nullptr;
            QTreeWidgetItem *root = form->GroupRoot();
            // The new group is found among the group root's children by its exact name.
            for (int i = 0; i < root->childCount(); ++i) {
                if (root->child(i)->text(0) == QStringLiteral("营养门诊组"))
                    groupNode = root->child(i);
            }
            QVERIFY(groupNode);

            // Its module privileges, clicked into the grid.
            if (!root->isExpanded())
                clickArrow(tree, root);
            clickNode(tree, groupNode);
            QCOMPARE(tree->currentItem(), groupNode);
            auto *grid = Child<QAbstractItemView>(form, "grdAuthorize");
            // Each granted module gets its access bit, and only the clinic module also gets pvAdd.
            // The operator's home later shows exactly these three tiles.
            const QList<int> granted{smNutritionClinic, smKnowledge, smReport};
            for (int module : granted)
                clickCell(grid, form->RowOfModule(module) - 1, form->ColumnOfBit(pvAccess) - 1);
            clickCell(grid, form->RowOfModule(smNutritionClinic) - 1, form->ColumnOfBit(pvAdd) - 1);
            click(Child<QPushButton>(form, "btnApply"));
            // The last recorded message confirms that Apply saved.
            QCOMPARE(f->messages->texts().last(), QStringLiteral("保存成功！"));
            f->shot(form, QStringLiteral("03_group_privileges"));

            // A new operator: the person found by his code, the role ticked with the space bar.
            WhenModal<TfmBaseAuthorize>([this](TfmBaseAuthorize *dialog) {
                QVERIFY(activate(dialog));
                // The typed employee code fills in the name field, checked below, from the person
                // inserted at the start.
                typeInto(Child<QLineEdit>(dialog, "edtEmployeeCode"), QStringLiteral("0102"));
                typeInto(Child<QLineEdit>(dialog, "edtAccount"), QStringLiteral("li"));
                QCOMPARE(Child<QLineEdit>(dialog, "edtEmployeeName")->text(), QStringLiteral("李营养"));
                typeInto(Child<QLineEdit>(dialog, "edtPasswordFirst"), QStringLiteral("li-pw 1"));
                // Tab from the first password must reach the second before the same text is typed
                // there.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(dialog, "edtPasswordSecond"));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("li-pw 1"));
                auto *roles = Child<QListWidget>(dialog, "chLstInfor");
                // The click selects the role, and Space ticks it; the check state shows the key
                // took effect.
                QTest::mouseClick(roles->viewport(), Qt::LeftButton, {}, roles->visualItemRect(roles->item(2)).center());
                QTest::keyClick(roles, Qt::Key_Space);
                QCOMPARE(roles->item(2)->checkState(), Qt::Checked);
                f->shot(dialog, QStringLiteral("04_new_operator"));
                click(Child<QPushButton>(dialog, "btnSave"));
            });
            QVERIFY(chooseInMenuBar(bar, QStringLiteral("操作"), QStringLiteral("新增操作员")));
            QVERIFY(VerifyModalsAnswered());
            QTreeWidgetItem *operatorNode = nullptr;
            for (int i = 0; i < form->OperatorRoot()->childCount(); ++i) {
                // Operator nodes show as name(account).
                if (form->OperatorRoot()->child(i)->text(0) == QStringLiteral("李营养(li)"))
                    operatorNode = form->OperatorRoot()->child(i);
            }
            QVERIFY(operatorNode);

            // His membership, through a double click on him, the 组 page and the group picker.
            WhenModal<TfmBaseAuthorize>([this](TfmBaseAuthorize *dialog) {
                QVERIFY(activate(dialog));
                WhenModal<TfmOperatorAddGroup>([this](TfmOperatorAddGroup *picker) {
                    QVERIFY(activate(picker));
                    auto *groups = Child<QListWidget>(picker, "lvGroup");
                    const QList<QListWidgetItem *> found = groups->findItems(QStringLiteral("营养门诊组"), Qt::MatchExactly);
                    QVERIFY(!found.isEmpty());
                    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(found.first()).center());
                    click(Child<QPushButton>(picker, "btnAdd"));
                    f->shot(picker, QStringLiteral("05_group_picker"));
                    click(Child<QPushButton>(picker, "btnOK"));
                });
                auto *pages = Child<QTabWidget>(dialog, "pcAccount");
                // The group picker opens from the button on the tsGroup page, so the page is
                // switched to first.
                clickTab(pages, Child<QWidget>(dialog, "tsGroup"));
                click(Child<QPushButton>(dialog, "btnAddGroup"));
                QVERIFY(VerifyModalsAnswered());
                f->shot(dialog, QStringLiteral("06_operator_groups"));
                click(Child<QPushButton>(dialog, "btnClose"));
            });
            if (!form->OperatorRoot()->isExpanded())
                clickArrow(tree, form->OperatorRoot());
            // The click on the operator node that opens his dialog, registered just above; the
            // expansion before it makes the node clickable.
            clickNode(tree, operatorNode, true);
            QVERIFY(VerifyModalsAnswered());
            f->shot(form, QStringLiteral("07_operator_privileges"));
            click(Child<QPushButton>(form, "btnClose"));
            // managed records that Close hid the form, and it is checked after ShowSystemModule
            // returns.
            managed = !form->isVisible();
        });
        // The module window is closed only after WaitForModals returns.
        WaitForModals();
        module->close();
    });
    f->ui()->ShowSystemModule();
    QVERIFY(managed);

    // The operator sees exactly the modules of his group.
    f->logOutToWindow();
    // The operator's own password opens home with just his group's modules.
    f->logInAtWindow(QStringLiteral("li"), QStringLiteral("li-pw 1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    QStringList expected{QStringLiteral("营养门诊"), QStringLiteral("营养知识库"), QStringLiteral("统计报表")};
    expected.sort();
    QCOMPARE(homeTiles(), expected);
    f->shot(f->ui()->HomeWindow(), QStringLiteral("08_operator_home"));

    // He changes his password and logs in with the new one.
    WhenModal<TfmUserPasswordChange>([this](TfmUserPasswordChange *dialog) {
        QVERIFY(activate(dialog));
        typeInto(Child<QLineEdit>(dialog, "edOldPassword"), QStringLiteral("li-pw 1"));
        // Tab order must run from the old password to the first new field and then the second,
        // with the same new text in both.
        for (const char *next : {"edNewPassword1", "edNewPassword2"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(dialog, next));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("li-new 2"));
        }
        f->shot(dialog, QStringLiteral("09_password_change"));
        click(Child<QPushButton>(dialog, "btnOK"));
    });
    // Opens the change dialog that the handler above fills in.
    f->local()->ChangePassword();
    QCOMPARE(f->messages->texts().last(), QStringLiteral("密码已成功更该！"));
    f->logOutToWindow();
    // After the change, the old password leaves the state at the login window.
    f->logInAtWindow(QStringLiteral("li"), QStringLiteral("li-pw 1"));
    QCOMPARE(int(CurrentState), int(asStateLogin));
    f->logInAtWindow(QStringLiteral("li"), QStringLiteral("li-new 2"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    // The new password brings back the same three tiles.
    QCOMPARE(homeTiles(), expected);
    f->shot(f->ui()->HomeWindow(), QStringLiteral("10_operator_home_new_password"));
}

QTEST_MAIN(tst_wAdminScenario)
#include "tst_wAdminScenario.moc"
