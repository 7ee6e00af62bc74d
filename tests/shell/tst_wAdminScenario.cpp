// The administrator's work from end to end on the login and home windows: a group with some
// module privileges, an operator in it, the operator's login showing exactly those modules,
// and his password change followed by a login with the new password. With KVS_SHOT_DIR set,
// each step leaves a picture of its window there.
#include "AdminFixture.h"
#include "ShellFixture.h"
#include "dwHome.h"
#include "dwLogin.h"
#include "uTBaseAuthorizeManager.h"
#include "wAuthorizeForms.h"
#include "wBaseAuthorizeManage.h"
#include "wUserPasswordChange.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>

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
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
}

void tst_wAdminScenario::cleanup()
{
    f.reset();
}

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
    TClientDataSet person(Engine->Connection());
    person.SetCommandText(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES ('0102', '李营养', 1)"));
    person.Execute();

    f->logInAtWindow(QStringLiteral("admin"), QStringLiteral("pw-1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    f->shot(f->ui()->HomeWindow(), QStringLiteral("01_admin_home"));

    auto manager = Engine->NewObject<TBaseAuthorizeManager>();
    TfmBaseAuthorizeManage form;
    form.Bind(manager.get());
    form.resize(980, 620);
    form.show();

    // A new group.
    WhenModal<TfmAuthorizeGroupProperty>([this](TfmAuthorizeGroupProperty *dialog) {
        Child<QLineEdit>(dialog, "edtAGName")->setText(QStringLiteral("营养门诊组"));
        Child<QLineEdit>(dialog, "edtAGDesc")->setText(QStringLiteral("门诊营养师"));
        f->shot(dialog, QStringLiteral("02_group_property"));
        Child<QPushButton>(dialog, "btnOK")->click();
    });
    form.NewGroup();
    QTreeWidgetItem *groupNode = nullptr;
    QTreeWidgetItem *root = form.GroupRoot();
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == QStringLiteral("营养门诊组"))
            groupNode = root->child(i);
    }
    QVERIFY(groupNode);

    // Its module privileges.
    form.SelectNode(groupNode);
    const QList<int> granted{smNutritionClinic, smKnowledge, smReport};
    for (int module : granted)
        QVERIFY(form.ToggleCell(form.ColumnOfBit(pvAccess), form.RowOfModule(module)));
    QVERIFY(form.ToggleCell(form.ColumnOfBit(pvAdd), form.RowOfModule(smNutritionClinic)));
    Child<QPushButton>(&form, "btnApply")->click();
    QCOMPARE(f->messages->texts().last(), QStringLiteral("保存成功！"));
    f->shot(&form, QStringLiteral("03_group_privileges"));

    // A new operator, then his membership through the account form and the group picker.
    WhenModal<TfmBaseAuthorize>([this](TfmBaseAuthorize *dialog) {
        auto *code = Child<QLineEdit>(dialog, "edtEmployeeCode");
        code->setText(QStringLiteral("0102"));
        Q_EMIT code->editingFinished();
        Child<QLineEdit>(dialog, "edtAccount")->setText(QStringLiteral("li"));
        Child<QLineEdit>(dialog, "edtPasswordFirst")->setText(QStringLiteral("li-pw 1"));
        Child<QLineEdit>(dialog, "edtPasswordSecond")->setText(QStringLiteral("li-pw 1"));
        Child<QListWidget>(dialog, "chLstInfor")->item(2)->setCheckState(Qt::Checked);
        f->shot(dialog, QStringLiteral("04_new_operator"));
        Child<QPushButton>(dialog, "btnSave")->click();
    });
    form.NewOperator();
    QTreeWidgetItem *operatorNode = nullptr;
    for (int i = 0; i < form.OperatorRoot()->childCount(); ++i) {
        if (form.OperatorRoot()->child(i)->text(0) == QStringLiteral("李营养(li)"))
            operatorNode = form.OperatorRoot()->child(i);
    }
    QVERIFY(operatorNode);
    form.SelectNode(operatorNode);
    WhenModal<TfmBaseAuthorize>([this](TfmBaseAuthorize *dialog) {
        WhenModal<TfmOperatorAddGroup>([this](TfmOperatorAddGroup *picker) {
            auto *groups = Child<QListWidget>(picker, "lvGroup");
            const QList<QListWidgetItem *> found = groups->findItems(QStringLiteral("营养门诊组"), Qt::MatchExactly);
            if (!found.isEmpty())
                groups->setCurrentItem(found.first());
            Child<QPushButton>(picker, "btnAdd")->click();
            f->shot(picker, QStringLiteral("05_group_picker"));
            Child<QPushButton>(picker, "btnOK")->click();
        });
        Child<QTabWidget>(dialog, "pcAccount")->setCurrentIndex(1);
        Child<QPushButton>(dialog, "btnAddGroup")->click();
        f->shot(dialog, QStringLiteral("06_operator_groups"));
        Child<QPushButton>(dialog, "btnClose")->click();
    });
    form.ShowProperties();
    f->shot(&form, QStringLiteral("07_operator_privileges"));
    form.close();

    // The operator sees exactly the modules of his group.
    f->logOutToWindow();
    f->logInAtWindow(QStringLiteral("li"), QStringLiteral("li-pw 1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    QStringList expected{QStringLiteral("营养门诊"), QStringLiteral("营养知识库"), QStringLiteral("统计报表")};
    expected.sort();
    QCOMPARE(homeTiles(), expected);
    f->shot(f->ui()->HomeWindow(), QStringLiteral("08_operator_home"));

    // He changes his password and logs in with the new one.
    WhenModal<TfmUserPasswordChange>([this](TfmUserPasswordChange *dialog) {
        Child<QLineEdit>(dialog, "edOldPassword")->setText(QStringLiteral("li-pw 1"));
        Child<QLineEdit>(dialog, "edNewPassword1")->setText(QStringLiteral("li-new 2"));
        Child<QLineEdit>(dialog, "edNewPassword2")->setText(QStringLiteral("li-new 2"));
        f->shot(dialog, QStringLiteral("09_password_change"));
        Child<QPushButton>(dialog, "btnOK")->click();
    });
    f->local()->ChangePassword();
    QCOMPARE(f->messages->texts().last(), QStringLiteral("密码已成功更该！"));
    f->logOutToWindow();
    f->logInAtWindow(QStringLiteral("li"), QStringLiteral("li-pw 1"));
    QCOMPARE(int(CurrentState), int(asStateLogin));
    f->logInAtWindow(QStringLiteral("li"), QStringLiteral("li-new 2"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(homeTiles(), expected);
    f->shot(f->ui()->HomeWindow(), QStringLiteral("10_operator_home_new_password"));
}

QTEST_MAIN(tst_wAdminScenario)
#include "tst_wAdminScenario.moc"
