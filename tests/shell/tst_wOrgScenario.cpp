// The organisation as a new installation's administrator builds it by mouse and keys, on the
// program's own windows: 部门和员工 in the base-information module, a department, an employee
// with a post from the quick-add line, an education and a post record, a second department, the
// employee dragged onto it and reopened, a refused delete; then an account tied to that employee
// through "查找" (the department opened by its arrow), his login, and the administrator's return
// to the organisation window. With KVS_SHOT_DIR set, each step leaves a picture there.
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
#include "wBaseEmployeeSimple.h"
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
#include <QMenuBar>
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
        clickNode(tree, tree->topLevelItem(0));
        WhenModal<TfmBaseDepartment>([this, name, picture](TfmBaseDepartment *editor) {
            QVERIFY(activate(editor));
            typeInto(Child<QLineEdit>(editor, "edtShortName"), name);
            // Leaving the short name proposes the full name and the mnemonic code.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(Child<QLineEdit>(editor, "edtSurname")->text(), name);
            f->shot(editor, picture);
            click(Child<QPushButton>(editor, "btnSaveAndClose"));
        });
        click(Child<QToolButton>(org, "btnNewDepartment"));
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
        clickNode(tree, node(tree, QStringLiteral("营养科")));
        WhenModal<TfmBaseEmployee>([this](TfmBaseEmployee *editor) {
            QVERIFY(activate(editor));
            typeInto(Child<QLineEdit>(editor, "edtSurname"), QStringLiteral("王"));
            typeInto(Child<QLineEdit>(editor, "edtName"), QStringLiteral("伟"));
            typeInto(Child<QComboBox>(editor, "cboShow")->lineEdit(), QStringLiteral("王伟"));
            f->shot(editor, QStringLiteral("03_new_employee"));
            auto *pages = Child<QTabWidget>(editor, "pgcEmployee");

            clickTab(pages, Child<QWidget>(editor, "TabSheet6"));
            auto *duty = Child<QComboBox>(editor, "cboDep_Duty");
            QCOMPARE(duty->itemText(0), QStringLiteral("-添加职务-"));
            WhenModal<TfmBaseSystemDictionary>([this](TfmBaseSystemDictionary *dialog) {
                QVERIFY(activate(dialog));
                typeInto(Child<QLineEdit>(dialog, "edtName"), QStringLiteral("营养师"));
                f->shot(dialog, QStringLiteral("04_add_post"));
                click(Child<QPushButton>(dialog, "btnOK"));
            });
            QVERIFY(chooseInCombo(duty, QStringLiteral("-添加职务-"), true, QStringLiteral("营养师")));
            QVERIFY(VerifyModalsAnswered());
            QVERIFY(!Child<QComboBox>(editor, "cmbDep_Dep")->isEnabled()); // preset by the window
            f->shot(editor, QStringLiteral("05_department_tab"));

            clickTab(pages, Child<QWidget>(editor, "TabSheet4"));
            TLinkEducationTab *education = editor->EducationTab();
            typeInto(Child<QLineEdit>(education, "edtSchool"), QStringLiteral("北京大学医学部"));
            typeInto(Child<QLineEdit>(education, "edtDegree"), QStringLiteral("本科"));
            click(Child<QPushButton>(education, "btnInsertE"));
            f->shot(editor, QStringLiteral("06_education"));

            clickTab(pages, Child<QWidget>(editor, "TabSheet7"));
            TEmployeeWorkTab *posts = editor->PostTab();
            auto *postDepartment = Child<QComboBox>(posts, "cboWork_Department");
            QString nutrition;
            for (int i = 0; i < postDepartment->count(); ++i) {
                if (postDepartment->itemText(i).endsWith(QStringLiteral("营养科")))
                    nutrition = postDepartment->itemText(i);
            }
            QVERIFY(chooseInCombo(postDepartment, nutrition, false));
            typeInto(Child<QComboBox>(posts, "cboWork_Duty")->lineEdit(), QStringLiteral("营养师"));
            click(Child<QPushButton>(posts, "btnWork_Save"));
            f->shot(editor, QStringLiteral("07_post"));
            click(Child<QPushButton>(editor, "btnSaveAndClose"));
        });
        click(Child<QToolButton>(org, "btnNewEmployee"));
        QVERIFY(VerifyModalsAnswered());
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
        clickNode(tree, node(tree, QStringLiteral("王伟")));
        QString shownDepartment, shownSchool;
        WhenModal<TfmBaseEmployee>([&](TfmBaseEmployee *editor) {
            QVERIFY(activate(editor));
            auto *pages = Child<QTabWidget>(editor, "pgcEmployee");
            clickTab(pages, Child<QWidget>(editor, "TabSheet6"));
            shownDepartment = Child<QComboBox>(editor, "cmbDep_Dep")->currentText();
            shownSchool = editor->EducationTab()->Grid()->GetCellByKey(QStringLiteral("cSchool"), 1);
            f->shot(editor, QStringLiteral("10_reopened"));
            click(Child<QPushButton>(editor, "btnClose"));
        });
        click(Child<QToolButton>(org, "btnEdit"));
        QVERIFY(VerifyModalsAnswered());
        QVERIFY(shownDepartment.endsWith(QStringLiteral("膳食科")));
        QCOMPARE(shownSchool, QStringLiteral("北京大学医学部"));

        // 膳食科 holds 王伟: its delete is refused.
        clickNode(tree, node(tree, QStringLiteral("膳食科")));
        f->messages->sink().answers = {TMessageSink::Yes};
        click(Child<QToolButton>(org, "btnDelete"));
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
        QVERIFY(activate(dialog));
        WhenModal<TfmEmployeeSelectView>([this](TfmEmployeeSelectView *view) {
            QVERIFY(activate(view));
            QTRY_VERIFY_WITH_TIMEOUT(!view->Tree()->Filling(), TestModal::kLaterMs);
            auto *tree = Child<QTreeWidget>(view, "TvwInfor");
            // A colleague added on the way, in the short employee editor.
            clickNode(tree, node(tree, QStringLiteral("营养科")));
            WhenModal<TfmBaseEmployeeSimple>([this](TfmBaseEmployeeSimple *editor) {
                QVERIFY(activate(editor));
                auto *surname = Child<QLineEdit>(editor, "edtSurname");
                QCOMPARE(QApplication::focusWidget(), surname);
                CommitText(surname, QStringLiteral("赵"));
                QTest::keyClick(surname, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(editor, "edtName"));
                CommitText(QApplication::focusWidget(), QStringLiteral("敏"));
                QCOMPARE(Child<QLineEdit>(editor, "edtShow")->text(), QStringLiteral("赵敏"));
                f->shot(editor, QStringLiteral("12_short_employee"));
                click(Child<QPushButton>(editor, "btnSaveAndClose"));
            });
            click(Child<QPushButton>(view, "btnNewEmployee"));
            QVERIFY(VerifyModalsAnswered());
            QVERIFY(node(tree, QStringLiteral("赵敏")));
            QCOMPARE(node(tree, QStringLiteral("赵敏"))->parent(), node(tree, QStringLiteral("营养科")));
            // The operator opens 膳食科 by its arrow and clicks 王伟.
            QTreeWidgetItem *catering = node(tree, QStringLiteral("膳食科"));
            QVERIFY(catering);
            catering->setExpanded(false);
            clickArrow(tree, catering);
            QVERIFY2(catering->isExpanded(), "the arrow did not open 膳食科");
            clickNode(tree, node(tree, QStringLiteral("王伟")));
            f->shot(view, QStringLiteral("12_select_employee"));
            click(Child<QPushButton>(view, "btnEditW"));
        });
        click(Child<QPushButton>(dialog, "btnFind"));
        QVERIFY(VerifyModalsAnswered());
        QCOMPARE(Child<QLineEdit>(dialog, "edtEmployeeName")->text(), QStringLiteral("王伟"));
        typeInto(Child<QLineEdit>(dialog, "edtAccount"), QStringLiteral("wangwei"));
        typeInto(Child<QLineEdit>(dialog, "edtPasswordFirst"), QStringLiteral("ww-pw 1"));
        typeInto(Child<QLineEdit>(dialog, "edtPasswordSecond"), QStringLiteral("ww-pw 1"));
        f->shot(dialog, QStringLiteral("13_new_account"));
        click(Child<QPushButton>(dialog, "btnSave"));
    });
    QVERIFY(activate(&accounts));
    QVERIFY(chooseInMenuBar(accounts.findChild<QMenuBar *>(), QStringLiteral("操作"), QStringLiteral("新增操作员")));
    QVERIFY(VerifyModalsAnswered());
    click(Child<QPushButton>(&accounts, "btnClose"));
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
