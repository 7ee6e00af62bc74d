// The base-data service with the organisation's forms, on a running shell: the first
// administrator filed in a department, the kept employee select view, the account form's
// "查找", and the organisation form carried into the module window of the next login.
#include "ShellFixture.h"
#include "Hand.h"
#include "TestModal.h"
#include "uTBaseEmployee.h"
#include "uTBaseInfoTree.h"
#include "uTTreeRows.h"
#include "wAuthorizeForms.h"
#include "wBaseOrganization.h"
#include "wBaseOrganizationTree.h"
#include "wBaseDataDialogs.h"
#include "wBaseItem.h"
#include "wEmployeeSelectView.h"
#include "wItemSelectView.h"
#include "wModuleKvs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

class tst_wSubBaseService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { f = std::make_unique<TShellFixture>(); }
    void cleanup() { f.reset(); }
    void factoryCodes_data();
    void factoryCodes();
    void firstAdministratorIsFiled();
    void selectEmployeeKeepsItsView_data();
    void selectEmployeeKeepsItsView();
    void accountFormFindsAnEmployee();
    void aNewSelectionStartsWithTheWholeTree();
    void organizationFormSurvivesALogin();
    void selectFromTheKeptViewGetsItsOwn_data();
    void selectFromTheKeptViewGetsItsOwn();

private:
    void exec(const QString &sql)
    {
        TClientDataSet ds(Engine->Connection());
        ds.SetCommandText(sql);
        ds.Execute();
    }
    TSubBaseService *service() const { return SystemUtilities->GetSubBaseService(); }
    //! Chooses the node with the caption in the select view once it shows, and presses OK.
    void chooseWhenShown(const QString &caption);
    std::unique_ptr<TShellFixture> f;
};

void tst_wSubBaseService::chooseWhenShown(const QString &caption)
{
    WhenModal<TfmEmployeeSelectView>([caption](TfmEmployeeSelectView *view) {
        QTRY_VERIFY_WITH_TIMEOUT(!view->Tree()->Filling(), TestModal::kLaterMs);
        auto *tree = view->findChild<QTreeWidget *>(QStringLiteral("TvwInfor"));
        if (QTreeWidgetItem *node = nodeNamed(tree, caption))
            tree->setCurrentItem(node);
        view->btnEditWClick();
        if (view->isVisible())
            view->reject();
    });
}

void tst_wSubBaseService::factoryCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("made");
    for (int code : {1408, 1412, 1413, 1414, 2413, 2415, 2416})
        QTest::addRow("%d", code) << code << true;
    // Codes the records carry but the factory does not make.
    for (int code : {1411, 1422, 1423, 2414, 2417})
        QTest::addRow("%d", code) << code << false;
}

// Would break if a type code made another class than the one that carries it (a picker or a
// condition panel asking for departments would get something else).
void tst_wSubBaseService::factoryCodes()
{
    QFETCH(int, code);
    QFETCH(bool, made);
    std::unique_ptr<TDataObjectRoot> object = Engine->CreateObject(code);
    QCOMPARE(object != nullptr, made);
    if (object)
        QCOMPARE(object->TypeCode(), code);
}

// The administrator made at installation is an employee of "默认部门" with both nodes in the
// organisation tree. Would break if the installer's own person could not be edited, chosen or
// moved like any other employee.
void tst_wSubBaseService::firstAdministratorIsFiled()
{
    const int person = f->scalar(QStringLiteral("SELECT cLinkmanID FROM BaseAuthorization WHERE cAccount = 'admin'"));
    const int department = f->scalar(QStringLiteral("SELECT cID FROM BaseDepartment WHERE cSurname = '默认部门' AND cDeleteFlag = 0"));
    QVERIFY(department > 0);
    QCOMPARE(f->scalar(QStringLiteral("SELECT cDepartmentID FROM BaseEmployeeDepartment WHERE cEmployeeID = %1").arg(person)), department);
    const int departmentRow = f->scalar(QStringLiteral("SELECT cID FROM BaseInfoTree WHERE cTypeID = 5 AND cCombinedTypeID = 1 AND cInfoID = %1 "
                                                    "AND cParentID = 0").arg(department));
    QVERIFY(departmentRow > 0);
    QCOMPARE(f->scalar(QStringLiteral("SELECT cParentID FROM BaseInfoTree WHERE cTypeID = 5 AND cCombinedTypeID = 2 AND cInfoID = %1").arg(person)),
             departmentRow);
    QCOMPARE(f->scalar(QStringLiteral("SELECT cType FROM BaseLinkMan WHERE cID = %1").arg(person)), int(lmtEmployee));
}

// Would break if a selection kept the search the operator typed in the one before: departments
// without a match (默认部门 with its administrator) stayed hidden from every later picker.
void tst_wSubBaseService::aNewSelectionStartsWithTheWholeTree()
{
    WhenModal<TfmEmployeeSelectView>([](TfmEmployeeSelectView *view) {
        QVERIFY(activate(view));
        QTRY_VERIFY_WITH_TIMEOUT(!view->Tree()->Filling(), TestModal::kLaterMs);
        auto *tree = view->findChild<QTreeWidget *>(QStringLiteral("TvwInfor"));
        typeInto(view->findChild<QLineEdit *>(QStringLiteral("edtNodeFindName")), QStringLiteral("营养"));
        QVERIFY(nodeNamed(tree, QStringLiteral("0001 王主任"))->isHidden());
        click(view->findChild<QPushButton *>(QStringLiteral("btnDelW")));
    });
    QVERIFY(!service()->SelectEmployee(nullptr));
    bool shown = false;
    WhenModal<TfmEmployeeSelectView>([&shown](TfmEmployeeSelectView *view) {
        QTRY_VERIFY_WITH_TIMEOUT(!view->Tree()->Filling(), TestModal::kLaterMs);
        auto *tree = view->findChild<QTreeWidget *>(QStringLiteral("TvwInfor"));
        QCOMPARE(view->findChild<QLineEdit *>(QStringLiteral("edtNodeFindName"))->text(), QString());
        QTreeWidgetItem *admin = nodeNamed(tree, QStringLiteral("0001 王主任"));
        QVERIFY(admin && !admin->isHidden() && !admin->parent()->isHidden());
        shown = true;
        click(view->findChild<QPushButton *>(QStringLiteral("btnDelW")));
    });
    QVERIFY(!service()->SelectEmployee(nullptr));
    QVERIFY(shown);
}

void tst_wSubBaseService::selectEmployeeKeepsItsView_data()
{
    QTest::addColumn<bool>("personDeleted");
    QTest::newRow("chosen twice") << false;
    QTest::newRow("the chosen person was deleted meanwhile") << true;
}

// SelectEmployee(nullptr) twice shows the same view, with its tree read again for the second
// selection; a node whose person is gone answers nothing and says so. Would break if the view
// used a tree manager its caller freed, missed an employee made after its first showing, or
// answered an emptied record as found.
void tst_wSubBaseService::selectEmployeeKeepsItsView()
{
    QFETCH(bool, personDeleted);
    const QString admin = QStringLiteral("0001 王主任");
    chooseWhenShown(admin);
    std::unique_ptr<TDataObjectRoot> first = service()->SelectEmployee(nullptr);
    auto *employee = dynamic_cast<TBaseEmployee *>(first.get());
    QVERIFY(employee);
    QCOMPARE(employee->Person()->Show(), QStringLiteral("王主任"));
    TfmEmployeeSelectView *view = service()->EmployeeSelectView();

    // Made elsewhere (the organisation window) after the view was first shown.
    const int department = f->scalar(QStringLiteral("SELECT cID FROM BaseDepartment WHERE cSurname = '默认部门' AND cDeleteFlag = 0"));
    const int departmentRow = f->scalar(
        QStringLiteral("SELECT cID FROM BaseInfoTree WHERE cTypeID = 5 AND cCombinedTypeID = 1 AND cInfoID = %1").arg(department));
    auto made = Engine->NewObject<TBaseEmployee>();
    made->Person()->SetCode(QStringLiteral("0002"));
    made->Person()->SetShow(QStringLiteral("李新"));
    made->DepartmentLinks().push_back(made->NewDepartmentLink());
    made->DepartmentLinks().front()->SetDepartmentID(department);
    QString message;
    QCOMPARE(made->Insert(message), 0);
    TBaseInfoTreeRows(Engine->Connection(), ittOrganization).InsertRow(departmentRow, QStringLiteral("0002 李新"), made->Person()->ID(), 2);

    if (personDeleted)
        exec(QStringLiteral("UPDATE BaseLinkMan SET cDeleteFlag = 1"));
    chooseWhenShown(QStringLiteral("0002 李新"));
    std::unique_ptr<TDataObjectRoot> second = service()->SelectEmployee(nullptr);
    QCOMPARE(service()->EmployeeSelectView(), view);
    QCOMPARE(second != nullptr, !personDeleted);
    if (personDeleted)
        QCOMPARE(f->messages->texts().last(), QStringLiteral("该员工不存在，可能已被删除。"));
    else
        QCOMPARE(dynamic_cast<TBaseEmployee *>(second.get())->Person()->Show(), QStringLiteral("李新"));

    WhenModal<TfmEmployeeSelectView>([](TfmEmployeeSelectView *v) { v->btnDelWClick(); });
    QVERIFY(!service()->SelectEmployee(nullptr));
}

// "查找" in the account form: the chosen employee's person becomes the account's person. Would
// break if the form read the employee as a record with its own key (no person key).
void tst_wSubBaseService::accountFormFindsAnEmployee()
{
    chooseWhenShown(QStringLiteral("0001 王主任"));
    auto user = Engine->NewObject<TUser>();
    TfmBaseAuthorize form;
    form.SetUser(user.get());
    form.btnFindClick();
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtEmployeeName"))->text(), QStringLiteral("王主任"));
    form.findChild<QLineEdit *>(QStringLiteral("edtAccount"))->setText(QStringLiteral("wangwei"));
    form.findChild<QLineEdit *>(QStringLiteral("edtPasswordFirst"))->setText(QStringLiteral("pw-9"));
    form.findChild<QLineEdit *>(QStringLiteral("edtPasswordSecond"))->setText(QStringLiteral("pw-9"));
    QString message;
    QCOMPARE(form.SaveRecord(message), 0);
    QCOMPARE(f->scalar(QStringLiteral("SELECT cLinkmanID FROM BaseAuthorization WHERE cAccount = 'wangwei'")),
             f->scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cShow = '王主任'")));
}

// Log in, show the organisation form in the base-information window, log out (the module window
// is replaced), log in again and show it twice: the same form, in the new window. Would break
// (crash or show nothing) if the form went with the old window or kept a freed tree manager.
void tst_wSubBaseService::organizationFormSurvivesALogin()
{
    QPointer<TfmBaseOrganization> kept;
    QPointer<QWidget> firstWindow;
    const auto showInModule = [&](int times) {
        WhenModal<TfmModuleKvs>([&, times](TfmModuleKvs *window) {
            for (int i = 0; i < times; ++i) {
                QString caption;
                service()->ShowOrganizationForm(nullptr, window, window->RightPanel(), caption);
                QCOMPARE(caption, QStringLiteral("公司内部组织管理"));
            }
            TfmBaseOrganization *form = service()->OrganizationForm();
            QVERIFY(form && form->isVisible());
            QCOMPARE(form->parentWidget(), window->RightPanel());
            if (!kept) {
                kept = form;
                firstWindow = window;
            }
            QCOMPARE(form, kept.data());
            window->close();
        });
        f->ui()->ShowBaseInfoModule();
    };
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    showInModule(1);
    f->local()->Logout(QString());
    f->ui()->ShowLoginWindow(QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!firstWindow);
    QVERIFY(kept);

    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    showInModule(2);
    QVERIFY(kept);
}

void tst_wSubBaseService::selectFromTheKeptViewGetsItsOwn_data()
{
    QTest::addColumn<bool>("items");       // the item select, else the employee select
    QTest::addColumn<QString>("tree");     // the view's tree
    QTest::addColumn<QString>("newButton"); // its command that opens an editor
    QTest::addColumn<QString>("tab");      // the editor's page holding the chooser
    QTest::addColumn<QString>("chooser");  // the "..." that selects again
    QTest::newRow("a new item's part") << true << QStringLiteral("tvItem") << QStringLiteral("btnNewItem")
                                       << QStringLiteral("附件和配件") << QStringLiteral("btnItemSelect");
    QTest::newRow("a new department's head") << false << QStringLiteral("TvwInfor") << QStringLiteral("btnNewDepartment") << QString()
                                             << QStringLiteral("btnFindLeader");
}

// Would break if a select made from a window the kept select view opened (a new item's part, a
// new department's head, chosen with their "...") reused that view while it shows: its exec()
// returned at once, so the "..." did nothing.
void tst_wSubBaseService::selectFromTheKeptViewGetsItsOwn()
{
    QFETCH(bool, items);
    QFETCH(QString, tree);
    QFETCH(QString, newButton);
    QFETCH(QString, tab);
    QFETCH(QString, chooser);
    QPointer<QWidget> outer;
    bool ownView = false;
    WhenModal<QDialog>([&](QDialog *view) {
        outer = view;
        auto *nodes = view->findChild<QTreeWidget *>(tree);
        QTRY_VERIFY_WITH_TIMEOUT(nodes->topLevelItemCount() > 0, TestModal::kLaterMs);
        clickNode(nodes, nodes->topLevelItem(0));
        auto *command = view->findChild<QAbstractButton *>(newButton);
        QTRY_VERIFY_WITH_TIMEOUT(command->isEnabled(), TestModal::kLaterMs);
        WhenModal<QDialog>([&](QDialog *editor) {
            if (!tab.isEmpty())
                QVERIFY(clickTab(editor->findChild<QTabWidget *>(), tab));
            WhenModal<QDialog>([&](QDialog *again) {
                ownView = again != outer && outer && outer->isVisible() && again->metaObject() == outer->metaObject();
                QTest::keyClick(again, Qt::Key_Escape);
            });
            click(editor->findChild<QAbstractButton *>(chooser));
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        click(command);
        QTest::keyClick(view, Qt::Key_Escape);
    });
    QVERIFY(!(items ? BaseDataDialogs()->SelectItem(nullptr) : BaseDataDialogs()->SelectEmployee(nullptr)));
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(ownView);
}

QTEST_MAIN(tst_wSubBaseService)
#include "tst_wSubBaseService.moc"
