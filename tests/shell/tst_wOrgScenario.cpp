// The organisation as a new installation's administrator builds it, on the program's own
// windows: 部门和员工 in the base-information module, a department, an employee with a post
// from the quick-add line, an education and a post record, a second department, the employee
// dragged onto it and reopened, a refused delete; then an account tied to that employee through
// "查找", his login, and the administrator's return to the organisation window. With
// KVS_SHOT_DIR set, each step leaves a picture there.
#include "ShellFixture.h"
#include "TestModal.h"
#include "dwHome.h"
#include "dwLogin.h"
#include "uTBaseAuthorizeManager.h"
#include "wAuthorizeForms.h"
#include "wBaseAuthorizeManage.h"
#include "wBaseDepartment.h"
#include "wBaseEmployee.h"
#include "wBaseOrganization.h"
#include "wBaseOrganizationTree.h"
#include "wBaseSystemDictionary.h"
#include "wEmployeeSelectView.h"
#include "wLinkRecordTabs.h"
#include "wModuleKvs.h"
#include "wTvxStringGrid.h"
#include "wqrFuntionPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <functional>

class tst_wOrgScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void organizationToLogin();

private:
    void shot(QWidget *w, const QString &name);
    void logIn(const QString &account, const QString &password);
    void logOut();
    //! Opens 基础信息 → 部门和员工, runs the step on the organisation window once its tree is
    //! filled, and closes the module window.
    void inOrganization(const std::function<void(TfmModuleKvs *, TfmBaseOrganization *)> &step);
    int scalar(const QString &sql);
    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w ? w->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    //! The node whose caption ends with " " + name (captions are code + " " + name).
    static QTreeWidgetItem *node(QTreeWidget *tree, const QString &name)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0).endsWith(QLatin1Char(' ') + name))
                return *it;
        }
        return nullptr;
    }
    std::unique_ptr<TShellFixture> f;
};

void tst_wOrgScenario::init()
{
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
}

void tst_wOrgScenario::cleanup()
{
    f.reset();
}

void tst_wOrgScenario::shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KVS_SHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void tst_wOrgScenario::logIn(const QString &account, const QString &password)
{
    TdwLogin *login = f->ui()->LoginWindow();
    QVERIFY(login);
    login->AccountEdit()->setText(account);
    login->PasswordEdit()->setText(password);
    login->DoLogin();
}

void tst_wOrgScenario::logOut()
{
    f->local()->Logout(QString());
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    QTRY_VERIFY(f->ui()->LoginWindow());
}

int tst_wOrgScenario::scalar(const QString &sql)
{
    TClientDataSet ds(Engine->Connection());
    ds.SetCommandText(sql);
    ds.Open();
    return ds.Eof() ? 0 : ds.Field(0).AsInteger();
}

void tst_wOrgScenario::inOrganization(const std::function<void(TfmModuleKvs *, TfmBaseOrganization *)> &step)
{
    bool ran = false;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1400, 900);
        TqrFuntionPanel *panel = module->FunctionPanel();
        for (int i = 0; i < panel->GetButtonCount(); ++i) {
            if (panel->GetButton(i)->text().simplified() == QStringLiteral("部门和员工"))
                panel->GetButton(i)->click();
        }
        auto *form = module->RightPanel()->findChild<TfmBaseOrganization *>();
        if (form && form->isVisible()) {
            QTRY_VERIFY(!form->Tree()->Filling());
            ran = true;
            step(module, form);
        }
        module->close();
    });
    f->ui()->ShowBaseInfoModule();
    QVERIFY2(ran, "部门和员工 showed no organisation window");
}

// Would break if any step of the walk failed a new user: a department or employee not made from
// the window, the quick-added post, an education or a post record not saved with the person, a
// drag that moved the node but not the link (or neither), a department with an employee deleted,
// "查找" not tying the account to the chosen person, or the organisation window lost at re-login.
void tst_wOrgScenario::organizationToLogin()
{
    logIn(QStringLiteral("admin"), QStringLiteral("pw-1"));
    QCOMPARE(int(CurrentState), int(asStateHome));

    const auto newDepartment = [this](TfmBaseOrganization *org, const QString &name, const QString &picture) {
        QTreeWidget *tree = org->Tree()->View();
        tree->setCurrentItem(tree->topLevelItem(0));
        WhenModal<TfmBaseDepartment>([this, name, picture](TfmBaseDepartment *editor) {
            auto *shortName = child<QLineEdit>(editor, "edtShortName");
            shortName->setText(name);
            Q_EMIT shortName->editingFinished(); // proposes the full name and the mnemonic code
            shot(editor, picture);
            child<QPushButton>(editor, "btnSaveAndClose")->click();
        });
        child<QToolButton>(org, "btnNewDepartment")->click();
        QVERIFY(node(tree, name));
        QCOMPARE(node(tree, name)->parent(), tree->topLevelItem(0));
    };

    inOrganization([&](TfmModuleKvs *module, TfmBaseOrganization *org) {
        QTreeWidget *tree = org->Tree()->View();
        // A fresh installation: the administrator filed in the default department.
        QVERIFY(node(tree, QStringLiteral("王主任")));
        shot(module, QStringLiteral("01_organization"));
        newDepartment(org, QStringLiteral("营养科"), QStringLiteral("02_new_department"));

        // 王伟 in 营养科, his post added from "-添加职务-", an education and a post record.
        tree->setCurrentItem(node(tree, QStringLiteral("营养科")));
        WhenModal<TfmBaseEmployee>([this](TfmBaseEmployee *editor) {
            editor->resize(900, 700);
            child<QLineEdit>(editor, "edtSurname")->setText(QStringLiteral("王"));
            child<QLineEdit>(editor, "edtName")->setText(QStringLiteral("伟"));
            child<QComboBox>(editor, "cboShow")->setEditText(QStringLiteral("王伟"));
            shot(editor, QStringLiteral("03_new_employee"));
            auto *pages = child<QTabWidget>(editor, "pgcEmployee");

            pages->setCurrentWidget(child<QWidget>(editor, "TabSheet6"));
            auto *duty = child<QComboBox>(editor, "cboDep_Duty");
            QCOMPARE(duty->itemText(0), QStringLiteral("-添加职务-"));
            WhenModal<TfmBaseSystemDictionary>([this](TfmBaseSystemDictionary *dialog) {
                child<QLineEdit>(dialog, "edtName")->setText(QStringLiteral("营养师"));
                shot(dialog, QStringLiteral("04_add_post"));
                child<QPushButton>(dialog, "btnOK")->click();
            });
            duty->setCurrentIndex(0);
            Q_EMIT duty->activated(0);
            QCOMPARE(duty->currentText(), QStringLiteral("营养师"));
            QVERIFY(!child<QComboBox>(editor, "cmbDep_Dep")->isEnabled()); // preset by the window
            shot(editor, QStringLiteral("05_department_tab"));

            pages->setCurrentWidget(child<QWidget>(editor, "TabSheet4"));
            TLinkEducationTab *education = editor->EducationTab();
            child<QLineEdit>(education, "edtSchool")->setText(QStringLiteral("北京大学医学部"));
            child<QLineEdit>(education, "edtDegree")->setText(QStringLiteral("本科"));
            child<QPushButton>(education, "btnInsertE")->click();
            shot(editor, QStringLiteral("06_education"));

            pages->setCurrentWidget(child<QWidget>(editor, "TabSheet7"));
            TEmployeeWorkTab *posts = editor->PostTab();
            auto *postDepartment = child<QComboBox>(posts, "cboWork_Department");
            for (int i = 0; i < postDepartment->count(); ++i) {
                if (postDepartment->itemText(i).endsWith(QStringLiteral("营养科")))
                    postDepartment->setCurrentIndex(i);
            }
            child<QComboBox>(posts, "cboWork_Duty")->setEditText(QStringLiteral("营养师"));
            child<QPushButton>(posts, "btnWork_Save")->click();
            shot(editor, QStringLiteral("07_post"));
            child<QPushButton>(editor, "btnSaveAndClose")->click();
        });
        child<QToolButton>(org, "btnNewEmployee")->click();
        QTreeWidgetItem *wangwei = node(tree, QStringLiteral("王伟"));
        QVERIFY(wangwei);
        QCOMPARE(wangwei->parent(), node(tree, QStringLiteral("营养科")));
        const int person = scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cShow = '王伟' AND cDeleteFlag = 0"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM BaseLinkEducation WHERE cLinkmanID = %1").arg(person)), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM BaseEmployeeWork WHERE cEmployeeID = %1").arg(person)), 1);

        // 膳食科, and 王伟 dragged onto it.
        newDepartment(org, QStringLiteral("膳食科"), QStringLiteral("08_second_department"));
        QTreeWidgetItem *catering = node(tree, QStringLiteral("膳食科"));
        QVERIFY(org->TvwInforDragOver(wangwei, catering));
        f->messages->sink().answers = {TMessageSink::Yes};
        org->TvwInforDragDrop(wangwei, catering);
        QCOMPARE(f->messages->sink().entries.last().text, QStringLiteral("您确认要移动该节点吗？"));
        QTRY_VERIFY(!org->Tree()->Filling());
        QCOMPARE(node(tree, QStringLiteral("王伟"))->parent(), node(tree, QStringLiteral("膳食科")));
        QCOMPARE(tree->currentItem(), node(tree, QStringLiteral("王伟"))); // in sight where it landed
        shot(module, QStringLiteral("09_dragged"));

        // Reopened, 王伟 is in 膳食科 with his records.
        tree->setCurrentItem(node(tree, QStringLiteral("王伟")));
        QString shownDepartment, shownSchool;
        WhenModal<TfmBaseEmployee>([&](TfmBaseEmployee *editor) {
            editor->resize(900, 700);
            auto *pages = child<QTabWidget>(editor, "pgcEmployee");
            pages->setCurrentWidget(child<QWidget>(editor, "TabSheet6"));
            shownDepartment = child<QComboBox>(editor, "cmbDep_Dep")->currentText();
            shownSchool = editor->EducationTab()->Grid()->GetCellByKey(QStringLiteral("cSchool"), 1);
            shot(editor, QStringLiteral("10_reopened"));
            child<QPushButton>(editor, "btnClose")->click();
        });
        child<QToolButton>(org, "btnEdit")->click();
        QVERIFY(shownDepartment.endsWith(QStringLiteral("膳食科")));
        QCOMPARE(shownSchool, QStringLiteral("北京大学医学部"));

        // 膳食科 holds 王伟: its delete is refused.
        tree->setCurrentItem(node(tree, QStringLiteral("膳食科")));
        f->messages->sink().answers = {TMessageSink::Yes};
        child<QToolButton>(org, "btnDelete")->click();
        QCOMPARE(f->messages->texts().last(), QStringLiteral("不能够删除该部门。请先删除其下的员工,然后重试!"));
        QVERIFY(node(tree, QStringLiteral("膳食科")));
        shot(module, QStringLiteral("11_delete_refused"));
    });

    // 系统管理: the account "wangwei", tied to 王伟 through "查找".
    auto manager = Engine->NewObject<TBaseAuthorizeManager>();
    TfmBaseAuthorizeManage accounts;
    accounts.Bind(manager.get());
    accounts.resize(980, 620);
    accounts.show();
    WhenModal<TfmBaseAuthorize>([this](TfmBaseAuthorize *dialog) {
        WhenModal<TfmEmployeeSelectView>([this](TfmEmployeeSelectView *view) {
            QTRY_VERIFY(!view->Tree()->Filling());
            auto *tree = child<QTreeWidget>(view, "TvwInfor");
            tree->setCurrentItem(node(tree, QStringLiteral("王伟")));
            shot(view, QStringLiteral("12_select_employee"));
            view->btnEditWClick();
        });
        child<QPushButton>(dialog, "btnFind")->click();
        QCOMPARE(child<QLineEdit>(dialog, "edtEmployeeName")->text(), QStringLiteral("王伟"));
        child<QLineEdit>(dialog, "edtAccount")->setText(QStringLiteral("wangwei"));
        child<QLineEdit>(dialog, "edtPasswordFirst")->setText(QStringLiteral("ww-pw 1"));
        child<QLineEdit>(dialog, "edtPasswordSecond")->setText(QStringLiteral("ww-pw 1"));
        shot(dialog, QStringLiteral("13_new_account"));
        child<QPushButton>(dialog, "btnSave")->click();
    });
    accounts.NewOperator();
    accounts.close();
    QCOMPARE(scalar(QStringLiteral("SELECT cLinkmanID FROM BaseAuthorization WHERE cAccount = 'wangwei'")),
             scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cShow = '王伟' AND cDeleteFlag = 0")));

    // wangwei logs in: the home window names him.
    logOut();
    logIn(QStringLiteral("wangwei"), QStringLiteral("ww-pw 1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    QVERIFY(f->ui()->HomeWindow());
    QVERIFY(f->ui()->HomeWindow()->GetUserText().startsWith(QStringLiteral("王伟")));
    shot(f->ui()->HomeWindow(), QStringLiteral("14_wangwei_home"));

    // The administrator again: the organisation window opens in the new module window as left.
    logOut();
    logIn(QStringLiteral("admin"), QStringLiteral("pw-1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    inOrganization([&](TfmModuleKvs *module, TfmBaseOrganization *org) {
        QTreeWidget *tree = org->Tree()->View();
        QVERIFY(node(tree, QStringLiteral("王伟")));
        QCOMPARE(node(tree, QStringLiteral("王伟"))->parent(), node(tree, QStringLiteral("膳食科")));
        QCOMPARE(org->parentWidget(), module->RightPanel());
        shot(module, QStringLiteral("15_organization_again"));
    });
}

QTEST_MAIN(tst_wOrgScenario)
#include "tst_wOrgScenario.moc"
