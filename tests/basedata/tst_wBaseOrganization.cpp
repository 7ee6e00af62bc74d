// The organisation window on a small tree: which drops it accepts, where a new department goes,
// the move of an employee by drag and drop (link row and tree row together or neither), the
// refused deletes, and the buttons the operator's rights allow.
#include "FormFixture.h"
#include "Hand.h"
#include "OrgFixture.h"
#include "RecordingDialogs.h"
#include "uTBaseDepartment.h"
#include "uTBaseSave.h"
#include "wBaseOrganization.h"
#include "wBaseOrganizationTree.h"
#include "wTreeUtils.h"

#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using namespace OrgFixture;

class tst_wBaseOrganization : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dropRules_data();
    void dropRules();
    void newDepartmentPlacement_data();
    void newDepartmentPlacement();
    void newEmployeeNeedsADepartment();
    void enterOnANodeOpensNothing();
    void moveEmployee_data();
    void moveEmployee();
    void editEmployeeMovesItsNode();
    void deleteDepartment_data();
    void deleteDepartment();
    void rightsEnableActions_data();
    void rightsEnableActions();

private:
    QTreeWidgetItem *node(const QString &caption) const;
    int departmentOfLink(int person);
    int parentRowOf(int infoID, int kind);

    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TfmBaseOrganization> form;
    // The tree: 0001 营养科 (王伟), 0002 膳食科 (empty), 0003 厨房 with its sub-department
    // 0004 面点组 (empty).
    int nutrition = 0, kitchen = 0, catering = 0, pastry = 0, wangwei = 0;
    int nutritionRow = 0, cateringRow = 0;
};

void tst_wBaseOrganization::init()
{
    fx = std::make_unique<TFormFixture>();
    fx->rights[smOrganization] = kAllPrivileges;
    dialogs = std::make_unique<TRecordingDialogs>();
    TTestDatabase &db = *fx->db;
    nutrition = AddDepartment(db, QStringLiteral("0001"), QStringLiteral("营养科"));
    catering = AddDepartment(db, QStringLiteral("0002"), QStringLiteral("膳食科"));
    kitchen = AddDepartment(db, QStringLiteral("0003"), QStringLiteral("厨房"));
    pastry = AddDepartment(db, QStringLiteral("0004"), QStringLiteral("面点组"));
    wangwei = AddEmployee(db, QStringLiteral("0101"), QStringLiteral("王伟"), nutrition);
    nutritionRow = AddNode(db, 0, QStringLiteral("0001 营养科"), nutrition, onkDepartment);
    cateringRow = AddNode(db, 0, QStringLiteral("0002 膳食科"), catering, onkDepartment);
    const int kitchenRow = AddNode(db, 0, QStringLiteral("0003 厨房"), kitchen, onkDepartment);
    AddNode(db, kitchenRow, QStringLiteral("0004 面点组"), pastry, onkDepartment);
    AddNode(db, nutritionRow, QStringLiteral("0101 王伟"), wangwei, onkEmployee);
    form = std::make_unique<TfmBaseOrganization>(db.connection());
    form->show();
    form->EnsureLoaded();
    QTRY_VERIFY(!form->Tree()->Filling());
}

void tst_wBaseOrganization::cleanup()
{
    form.reset();
    dialogs.reset();
    fx.reset();
}

QTreeWidgetItem *tst_wBaseOrganization::node(const QString &caption) const
{
    if (caption == QStringLiteral("root"))
        return form->Tree()->View()->topLevelItem(0);
    return nodeNamed(form->Tree()->View(), caption);
}

int tst_wBaseOrganization::departmentOfLink(int person)
{
    return fx->scalarInt(QStringLiteral("SELECT cDepartmentID FROM BaseEmployeeDepartment WHERE cEmployeeID = %1 AND cDeleteFlag = 0")
                             .arg(person));
}

int tst_wBaseOrganization::parentRowOf(int infoID, int kind)
{
    return fx->scalarInt(QStringLiteral("SELECT cParentID FROM BaseInfoTree WHERE cTypeID = 5 AND cInfoID = %1 AND cCombinedTypeID = %2")
                             .arg(infoID)
                             .arg(kind));
}

void tst_wBaseOrganization::dropRules_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("accepted");
    const int all = kAllPrivileges;
    QTest::newRow("department without children onto the root") << QStringLiteral("0004 面点组") << QStringLiteral("root") << all << true;
    QTest::newRow("department without children onto a department") << QStringLiteral("0004 面点组") << QStringLiteral("0001 营养科") << all << true;
    QTest::newRow("department with children") << QStringLiteral("0003 厨房") << QStringLiteral("0001 营养科") << all << false;
    QTest::newRow("department onto its own subtree") << QStringLiteral("0003 厨房") << QStringLiteral("0004 面点组") << all << false;
    QTest::newRow("department onto an employee") << QStringLiteral("0002 膳食科") << QStringLiteral("0101 王伟") << all << false;
    QTest::newRow("department where it already is") << QStringLiteral("0004 面点组") << QStringLiteral("0003 厨房") << all << false;
    QTest::newRow("employee onto a department") << QStringLiteral("0101 王伟") << QStringLiteral("0002 膳食科") << all << true;
    QTest::newRow("employee onto the root") << QStringLiteral("0101 王伟") << QStringLiteral("root") << all << false;
    QTest::newRow("employee onto itself") << QStringLiteral("0101 王伟") << QStringLiteral("0101 王伟") << all << false;
    QTest::newRow("the root") << QStringLiteral("root") << QStringLiteral("0001 营养科") << all << false;
    QTest::newRow("without the modify right") << QStringLiteral("0101 王伟") << QStringLiteral("0002 膳食科") << (all & ~int(pvModify)) << false;
}

// Would break if a department with sub-departments could be moved, an employee could land
// outside a department, a node could go into its own subtree, or moving ignored the modify right.
void tst_wBaseOrganization::dropRules()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, rights);
    QFETCH(bool, accepted);
    fx->rights[smOrganization] = rights;
    QVERIFY(node(source) && node(target));
    QCOMPARE(form->TvwInforDragOver(node(source), node(target)), accepted);
}

void tst_wBaseOrganization::newDepartmentPlacement_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("parent"); // caption of the new node's parent
    QTest::newRow("root selected: under the root") << QStringLiteral("root") << QStringLiteral("root");
    QTest::newRow("department selected: a sub-department") << QStringLiteral("0002 膳食科") << QStringLiteral("0002 膳食科");
    QTest::newRow("employee selected: beside it") << QStringLiteral("0101 王伟") << QStringLiteral("0001 营养科");
}

// The editor saves; the window files the node where the selection says, in the unit of that
// save. Would break if a sub-department went under the
// root, a department under an employee, or the node's row were not written with the department.
void tst_wBaseOrganization::newDepartmentPlacement()
{
    QFETCH(QString, selected);
    QFETCH(QString, parent);
    dialogs->onDepartment = [](TDataObjectRoot *record) {
        auto *d = static_cast<TBaseDepartment *>(record);
        d->SetCode(QStringLiteral("0009"));
        d->SetShortName(QStringLiteral("新科室"));
        d->SetSurname(QStringLiteral("新的科室"));
        // As the department editor saves: the record's own unit, with what the window stores with it.
        QString message;
        return RunBaseSave(d->Connection(), *d, [d] { d->Insert(); }, message, {}, d);
    };
    form->Tree()->View()->setCurrentItem(node(selected));
    form->btnNewDepartmentClick();
    QTreeWidgetItem *made = node(QStringLiteral("0009 新的科室"));
    QVERIFY(made);
    QCOMPARE(made->parent(), node(parent));
    const int department = fx->scalarInt(QStringLiteral("SELECT cID FROM BaseDepartment WHERE cCode = '0009'"));
    const TNodeData *parentData = NodeDataOf(node(parent));
    QCOMPARE(parentRowOf(department, onkDepartment), parentData->ID);
    // The editor says it saved; the window adds nothing.
    QCOMPARE(fx->messages.texts(), QStringList());
    QCOMPARE(fx->db->connection()->TransactionDepth(), 0);
}

// Would break if Enter's move-on from a node of the tree stopped on 新建部门 or 新建员工 beside
// it, where the next Enter opened a new department's editor.
void tst_wBaseOrganization::enterOnANodeOpensNothing()
{
    int opened = 0;
    dialogs->onDepartment = [&opened](TDataObjectRoot *) { return ++opened, false; };
    dialogs->onEmployee = [&opened](TDataObjectRoot *, int) { return ++opened, false; };
    QVERIFY(activate(form.get()));
    clickNode(form->Tree()->View(), node(QStringLiteral("0002 膳食科")));
    QCOMPARE(QApplication::focusWidget(), form->Tree()->View());
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Return);
    QCOMPARE(opened, 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseDepartment")), 4);
}

// Would break if an employee could be made outside a department (a person filed nowhere).
void tst_wBaseOrganization::newEmployeeNeedsADepartment()
{
    form->Tree()->View()->setCurrentItem(node(QStringLiteral("root")));
    form->btnNewEmployeeClick();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("请选择一个部门后再重试。")});
    QVERIFY(dialogs->calls.isEmpty());
}

void tst_wBaseOrganization::moveEmployee_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("refusedTable"); // the row the database refuses to change
    QTest::addColumn<bool>("moved");
    QTest::newRow("confirmed") << int(TMessageSink::Yes) << QString() << true;
    QTest::newRow("not confirmed") << int(TMessageSink::No) << QString() << false;
    QTest::newRow("the link row refused") << int(TMessageSink::Yes) << QStringLiteral("BaseEmployeeDepartment") << false;
    QTest::newRow("the tree row refused") << int(TMessageSink::Yes) << QStringLiteral("BaseInfoTree") << false;
}

// Dragging 王伟 from 营养科 onto 膳食科. Would break if the tree row and the link row could
// disagree (one moved, the other not), or if "No" moved anything.
void tst_wBaseOrganization::moveEmployee()
{
    QFETCH(int, answer);
    QFETCH(QString, refusedTable);
    QFETCH(bool, moved);
    if (!refusedTable.isEmpty())
        Refuse(*fx->db, refusedTable, QStringLiteral("UPDATE"), QStringLiteral("1 = 1"));
    fx->messages.sink().answers = {answer};
    form->TvwInforDragDrop(node(QStringLiteral("0101 王伟")), node(QStringLiteral("0002 膳食科")));
    QCOMPARE(departmentOfLink(wangwei), moved ? catering : nutrition);
    QCOMPARE(parentRowOf(wangwei, onkEmployee), moved ? cateringRow : nutritionRow);
    QTRY_VERIFY(!form->Tree()->Filling());
    QCOMPARE(node(QStringLiteral("0101 王伟"))->parent()->text(0),
             moved ? QStringLiteral("0002 膳食科") : QStringLiteral("0001 营养科"));
    if (!refusedTable.isEmpty())
        QVERIFY(fx->messages.texts().last().startsWith(QStringLiteral("移动该员工失败！")));
    QCOMPARE(fx->db->connection()->TransactionDepth(), 0);
}

// The editor files 王伟 in 膳食科 and renames him; his node follows. Would break if the node
// stayed under the old department or kept the old caption.
void tst_wBaseOrganization::editEmployeeMovesItsNode()
{
    dialogs->onEmployee = [this](TDataObjectRoot *record, int) {
        auto *e = static_cast<TBaseEmployee *>(record);
        e->LoadDepartmentLink();
        e->DepartmentLinks().front()->SetDepartmentID(catering);
        e->Person()->SetShow(QStringLiteral("王伟东"));
        QString message;
        return e->Update(message) == 0;
    };
    form->Tree()->View()->setCurrentItem(node(QStringLiteral("0101 王伟")));
    form->btnEditClick();
    QTreeWidgetItem *moved = node(QStringLiteral("0101 王伟东"));
    QVERIFY(moved);
    QCOMPARE(moved->parent()->text(0), QStringLiteral("0002 膳食科"));
    QCOMPARE(parentRowOf(wangwei, onkEmployee), cateringRow);
    QCOMPARE(fx->messages.texts(), QStringList());
}

void tst_wBaseOrganization::deleteDepartment_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<bool>("refused");
    QTest::newRow("with an employee node") << QStringLiteral("0001 营养科") << true;
    QTest::newRow("with a sub-department") << QStringLiteral("0003 厨房") << true;
    QTest::newRow("with an employee filed but no node") << QStringLiteral("0002 膳食科") << true;
    QTest::newRow("empty") << QStringLiteral("0004 面点组") << false;
}

// Would break if a department still holding employees (by node or only by link) could be
// deleted, or if a delete left its node or kept its code taken.
void tst_wBaseOrganization::deleteDepartment()
{
    QFETCH(QString, department);
    QFETCH(bool, refused);
    AddEmployee(*fx->db, QStringLiteral("0102"), QStringLiteral("李娜"), catering); // no node
    fx->messages.sink().answers = {TMessageSink::Yes};
    const QString code = department.left(4);
    form->Tree()->View()->setCurrentItem(node(department));
    form->btnDeleteClick();
    if (refused) {
        QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("不能够删除该部门。请先删除其下的员工,然后重试!")});
        QVERIFY(node(department));
        QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cDeleteFlag FROM BaseDepartment WHERE cCode = '%1'").arg(code)), 0);
    } else {
        QVERIFY(!node(department));
        QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseDepartment WHERE cCode = '%1'").arg(code)), 0);
        QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cInfoName = '%1'").arg(department)), 0);
        // The selection moved on; the button did not delete that node too.
        QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseDepartment WHERE cDeleteFlag = 1")), 1);
    }
}

void tst_wBaseOrganization::rightsEnableActions_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<QList<bool>>("enabled"); // new department, new employee, edit, delete
    QTest::newRow("open only") << int(pvAccess) << QList<bool>{false, false, false, false};
    QTest::newRow("add") << int(pvAccess | pvAdd) << QList<bool>{true, true, false, false};
    QTest::newRow("modify") << int(pvAccess | pvModify) << QList<bool>{false, false, true, false};
    QTest::newRow("delete") << int(pvAccess | pvDelete) << QList<bool>{false, false, false, true};
}

// Would break if an operator who may only open the window could add, change or delete.
void tst_wBaseOrganization::rightsEnableActions()
{
    QFETCH(int, rights);
    QFETCH(QList<bool>, enabled);
    fx->rights[smOrganization] = rights;
    form->ApplyRights();
    QList<bool> actual;
    for (const char *name : {"btnNewDepartment", "btnNewEmployee", "btnEdit", "btnDelete"})
        actual << form->findChild<QToolButton *>(QString::fromLatin1(name))->isEnabled();
    QCOMPARE(actual, enabled);
    // The handlers check again: a disabled action does nothing when reached another way.
    form->Tree()->View()->setCurrentItem(node(QStringLiteral("0004 面点组")));
    fx->messages.sink().answers = {TMessageSink::Yes};
    form->btnDeleteClick();
    QCOMPARE(node(QStringLiteral("0004 面点组")) == nullptr, enabled[3]);
}

QTEST_MAIN(tst_wBaseOrganization)
#include "tst_wBaseOrganization.moc"
