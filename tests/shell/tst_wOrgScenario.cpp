// The organisation as a new installation's administrator builds it, on the program's own
// windows: 部门和员工 in the base-information module, a department, an employee with a post
// from the quick-add line, an education and a post record, a second department, the employee
// dragged onto it and reopened, a refused delete; then an account tied to that employee through
// "查找", his login, and the administrator's return to the organisation window. With
// KVS_SHOT_DIR set, each step leaves a picture there.
#include "AdminFixture.h"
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
    //! Opens 基础信息 → 部门和员工, runs the step on the organisation window once its tree is
    //! filled, and closes the module window.
    void inOrganization(const std::function<void(TfmModuleKvs *, TfmBaseOrganization *)> &step);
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
        if (form && form->isVisible() && QTest::qWaitFor([form] { return !form->Tree()->Filling(); }, TestModal::kLaterMs)) {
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
    f->logInAtWindow(QStringLiteral("admin"), QStringLiteral("pw-1"));
    QCOMPARE(int(CurrentState), int(asStateHome));

    const auto newDepartment = [this](TfmBaseOrganization *org, const QString &name, const QString &picture) {
        QTreeWidget *tree = org->Tree()->View();
        tree->setCurrentItem(tree->topLevelItem(0));
        WhenModal<TfmBaseDepartment>([this, name, picture](TfmBaseDepartment *editor) {
            auto *shortName = Child<QLineEdit>(editor, "edtShortName");
            shortName->setText(name);
            Q_EMIT shortName->editingFinished(); // proposes the full name and the mnemonic code
            f->shot(editor, picture);
            Child<QPushButton>(editor, "btnSaveAndClose")->click();
        });
        Child<QToolButton>(org, "btnNewDepartment")->click();
        QVERIFY(node(tree, name));
        QCOMPARE(node(tree, name)->parent(), tree->topLevelItem(0));
    };

    inOrganization([&](TfmModuleKvs *module, TfmBaseOrganization *org) {
        QTreeWidget *tree = org->Tree()->View();
        // A fresh installation: the administrator filed in the default department.
        QVERIFY(node(tree, QStringLiteral("王主任")));
        f->shot(module, QStringLiteral("01_organization"));
        newDepartment(org, QStringLiteral("营养科"), QStringLiteral("02_new_department"));

        // 王伟 in 营养科, his post added from "-添加职务-", an education and a post record.
        tree->setCurrentItem(node(tree, QStringLiteral("营养科")));
        WhenModal<TfmBaseEmployee>([this](TfmBaseEmployee *editor) {
            editor->resize(900, 700);
            Child<QLineEdit>(editor, "edtSurname")->setText(QStringLiteral("王"));
            Child<QLineEdit>(editor, "edtName")->setText(QStringLiteral("伟"));
            Child<QComboBox>(editor, "cboShow")->setEditText(QStringLiteral("王伟"));
            f->shot(editor, QStringLiteral("03_new_employee"));
            auto *pages = Child<QTabWidget>(editor, "pgcEmployee");

            pages->setCurrentWidget(Child<QWidget>(editor, "TabSheet6"));
            auto *duty = Child<QComboBox>(editor, "cboDep_Duty");
            QCOMPARE(duty->itemText(0), QStringLiteral("-添加职务-"));
            WhenModal<TfmBaseSystemDictionary>([this](TfmBaseSystemDictionary *dialog) {
                Child<QLineEdit>(dialog, "edtName")->setText(QStringLiteral("营养师"));
                f->shot(dialog, QStringLiteral("04_add_post"));
                Child<QPushButton>(dialog, "btnOK")->click();
            });
            duty->setCurrentIndex(0);
            Q_EMIT duty->activated(0);
            QCOMPARE(duty->currentText(), QStringLiteral("营养师"));
            QVERIFY(!Child<QComboBox>(editor, "cmbDep_Dep")->isEnabled()); // preset by the window
            f->shot(editor, QStringLiteral("05_department_tab"));

            pages->setCurrentWidget(Child<QWidget>(editor, "TabSheet4"));
            TLinkEducationTab *education = editor->EducationTab();
            Child<QLineEdit>(education, "edtSchool")->setText(QStringLiteral("北京大学医学部"));
            Child<QLineEdit>(education, "edtDegree")->setText(QStringLiteral("本科"));
            Child<QPushButton>(education, "btnInsertE")->click();
            f->shot(editor, QStringLiteral("06_education"));

            pages->setCurrentWidget(Child<QWidget>(editor, "TabSheet7"));
            TEmployeeWorkTab *posts = editor->PostTab();
            auto *postDepartment = Child<QComboBox>(posts, "cboWork_Department");
            for (int i = 0; i < postDepartment->count(); ++i) {
                if (postDepartment->itemText(i).endsWith(QStringLiteral("营养科")))
                    postDepartment->setCurrentIndex(i);
            }
            Child<QComboBox>(posts, "cboWork_Duty")->setEditText(QStringLiteral("营养师"));
            Child<QPushButton>(posts, "btnWork_Save")->click();
            f->shot(editor, QStringLiteral("07_post"));
            Child<QPushButton>(editor, "btnSaveAndClose")->click();
        });
        Child<QToolButton>(org, "btnNewEmployee")->click();
        QTreeWidgetItem *wangwei = node(tree, QStringLiteral("王伟"));
        QVERIFY(wangwei);
        QCOMPARE(wangwei->parent(), node(tree, QStringLiteral("营养科")));
        const int person = f->scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cShow = '王伟' AND cDeleteFlag = 0"));
        QCOMPARE(f->scalar(QStringLiteral("SELECT count(*) FROM BaseLinkEducation WHERE cLinkmanID = %1").arg(person)), 1);
        QCOMPARE(f->scalar(QStringLiteral("SELECT count(*) FROM BaseEmployeeWork WHERE cEmployeeID = %1").arg(person)), 1);

        // 膳食科, and 王伟 dragged onto it.
        newDepartment(org, QStringLiteral("膳食科"), QStringLiteral("08_second_department"));
        QTreeWidgetItem *catering = node(tree, QStringLiteral("膳食科"));
        QVERIFY(org->TvwInforDragOver(wangwei, catering));
        f->messages->sink().answers = {TMessageSink::Yes};
        org->TvwInforDragDrop(wangwei, catering);
        QCOMPARE(f->messages->sink().entries.last().text, QStringLiteral("您确认要移动该节点吗？"));
        QTRY_VERIFY_WITH_TIMEOUT(!org->Tree()->Filling(), TestModal::kLaterMs);
        QCOMPARE(node(tree, QStringLiteral("王伟"))->parent(), node(tree, QStringLiteral("膳食科")));
        QCOMPARE(tree->currentItem(), node(tree, QStringLiteral("王伟"))); // in sight where it landed
        f->shot(module, QStringLiteral("09_dragged"));

        // Reopened, 王伟 is in 膳食科 with his records.
        tree->setCurrentItem(node(tree, QStringLiteral("王伟")));
        QString shownDepartment, shownSchool;
        WhenModal<TfmBaseEmployee>([&](TfmBaseEmployee *editor) {
            editor->resize(900, 700);
            auto *pages = Child<QTabWidget>(editor, "pgcEmployee");
            pages->setCurrentWidget(Child<QWidget>(editor, "TabSheet6"));
            shownDepartment = Child<QComboBox>(editor, "cmbDep_Dep")->currentText();
            shownSchool = editor->EducationTab()->Grid()->GetCellByKey(QStringLiteral("cSchool"), 1);
            f->shot(editor, QStringLiteral("10_reopened"));
            Child<QPushButton>(editor, "btnClose")->click();
        });
        Child<QToolButton>(org, "btnEdit")->click();
        QVERIFY(shownDepartment.endsWith(QStringLiteral("膳食科")));
        QCOMPARE(shownSchool, QStringLiteral("北京大学医学部"));

        // 膳食科 holds 王伟: its delete is refused.
        tree->setCurrentItem(node(tree, QStringLiteral("膳食科")));
        f->messages->sink().answers = {TMessageSink::Yes};
        Child<QToolButton>(org, "btnDelete")->click();
        QCOMPARE(f->messages->texts().last(), QStringLiteral("不能够删除该部门。请先删除其下的员工,然后重试!"));
        QVERIFY(node(tree, QStringLiteral("膳食科")));
        f->shot(module, QStringLiteral("11_delete_refused"));
    });

    // 系统管理: the account "wangwei", tied to 王伟 through "查找".
    auto manager = Engine->NewObject<TBaseAuthorizeManager>();
    TfmBaseAuthorizeManage accounts;
    accounts.Bind(manager.get());
    accounts.resize(980, 620);
    accounts.show();
    WhenModal<TfmBaseAuthorize>([this](TfmBaseAuthorize *dialog) {
        WhenModal<TfmEmployeeSelectView>([this](TfmEmployeeSelectView *view) {
            QTRY_VERIFY_WITH_TIMEOUT(!view->Tree()->Filling(), TestModal::kLaterMs);
            auto *tree = Child<QTreeWidget>(view, "TvwInfor");
            tree->setCurrentItem(node(tree, QStringLiteral("王伟")));
            f->shot(view, QStringLiteral("12_select_employee"));
            view->btnEditWClick();
        });
        Child<QPushButton>(dialog, "btnFind")->click();
        QCOMPARE(Child<QLineEdit>(dialog, "edtEmployeeName")->text(), QStringLiteral("王伟"));
        Child<QLineEdit>(dialog, "edtAccount")->setText(QStringLiteral("wangwei"));
        Child<QLineEdit>(dialog, "edtPasswordFirst")->setText(QStringLiteral("ww-pw 1"));
        Child<QLineEdit>(dialog, "edtPasswordSecond")->setText(QStringLiteral("ww-pw 1"));
        f->shot(dialog, QStringLiteral("13_new_account"));
        Child<QPushButton>(dialog, "btnSave")->click();
    });
    accounts.NewOperator();
    accounts.close();
    QCOMPARE(f->scalar(QStringLiteral("SELECT cLinkmanID FROM BaseAuthorization WHERE cAccount = 'wangwei'")),
             f->scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cShow = '王伟' AND cDeleteFlag = 0")));

    // wangwei logs in: the home window names him.
    f->logOutToWindow();
    f->logInAtWindow(QStringLiteral("wangwei"), QStringLiteral("ww-pw 1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    QVERIFY(f->ui()->HomeWindow());
    QVERIFY(f->ui()->HomeWindow()->GetUserText().startsWith(QStringLiteral("王伟")));
    f->shot(f->ui()->HomeWindow(), QStringLiteral("14_wangwei_home"));

    // The administrator again: the organisation window opens in the new module window as left.
    f->logOutToWindow();
    f->logInAtWindow(QStringLiteral("admin"), QStringLiteral("pw-1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    inOrganization([&](TfmModuleKvs *module, TfmBaseOrganization *org) {
        QTreeWidget *tree = org->Tree()->View();
        QVERIFY(node(tree, QStringLiteral("王伟")));
        QCOMPARE(node(tree, QStringLiteral("王伟"))->parent(), node(tree, QStringLiteral("膳食科")));
        QCOMPARE(org->parentWidget(), module->RightPanel());
        f->shot(module, QStringLiteral("15_organization_again"));
    });
}

QTEST_MAIN(tst_wOrgScenario)
#include "tst_wOrgScenario.moc"
