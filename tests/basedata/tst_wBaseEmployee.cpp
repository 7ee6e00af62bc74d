// The employee editor: the checks before a save in their order, a duplicate name reported with
// the save's reason, nothing written for an unchanged employee, the department tab by key, the
// row tabs (a row added and removed is never written; the grid grows), one save for everything,
// and a typed code that Enter through the fields leaves as it is.
#include "FormFixture.h"
#include "Hand.h"
#include "OrgFixture.h"
#include "RecordingDialogs.h"
#include "wBaseEmployee.h"
#include "wLinkRecordTabs.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace OrgFixture;

class tst_wBaseEmployee : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void checksInOrder_data();
    void checksInOrder();
    void duplicateDisplayName();
    void unchangedEmployeeWritesNothing_data();
    void unchangedEmployeeWritesNothing();
    void departmentTabByKey();
    void rowTabs();
    void typedCodeKeptByEnter();
    void refusalLeadsToFieldOnItsPage();

private:
    template <typename T>
    T *child(const char *name) const
    {
        T *c = form->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("control %s missing", name);
        return c;
    }
    std::unique_ptr<TBaseEmployee> openEmployee(int person);
    std::unique_ptr<TBaseEmployee> newEmployee();

    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TfmBaseEmployee> form;
    int nutrition = 0, catering = 0;
};

void tst_wBaseEmployee::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
    nutrition = AddDepartment(*fx->db, QStringLiteral("0001"), QStringLiteral("营养科"));
    catering = AddDepartment(*fx->db, QStringLiteral("0002"), QStringLiteral("膳食科"));
    form = std::make_unique<TfmBaseEmployee>();
}

void tst_wBaseEmployee::cleanup()
{
    form.reset();
    dialogs.reset();
    fx.reset();
}

std::unique_ptr<TBaseEmployee> tst_wBaseEmployee::openEmployee(int person)
{
    auto e = fx->db->engine()->NewObject<TBaseEmployee>();
    e->Person()->SetID(person);
    QString message;
    if (e->Load(message) != 0)
        qFatal("no employee %d", person);
    form->SetEmployee(e.get());
    return e;
}

std::unique_ptr<TBaseEmployee> tst_wBaseEmployee::newEmployee()
{
    auto e = fx->db->engine()->NewObject<TBaseEmployee>();
    form->SetEmployee(e.get());
    return e;
}

void tst_wBaseEmployee::checksInOrder_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("show");
    QTest::addColumn<bool>("department");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field"); // where a refusal leads the focus
    QTest::newRow("code with a letter") << QStringLiteral("5a") << QString() << false << QStringLiteral("编码不符号规则，请重试。")
                                        << "edtCode";
    QTest::newRow("code -1 is no code") << QStringLiteral("-1") << QStringLiteral("王伟") << true
                                        << QStringLiteral("编码不符号规则，请重试。") << "edtCode";
    QTest::newRow("no display name") << QStringLiteral("5") << QStringLiteral(" ") << false << QStringLiteral("请选择联系人的显示名称。")
                                     << "cboShow";
    QTest::newRow("a contact person's code") << QStringLiteral("8") << QStringLiteral("王伟") << false
                                             << QStringLiteral("编码重复，请重新输入编码。") << "edtCode";
    QTest::newRow("no department") << QStringLiteral("5") << QStringLiteral("王伟") << false << QStringLiteral("请选择一个部门后再重试。")
                                   << "cmbDep_Dep";
    QTest::newRow("all given: saved, code padded") << QStringLiteral("5") << QStringLiteral("王伟") << true
                                                   << QStringLiteral("数据已成功保存。") << QString();
}

// Would break if a check were skipped or ran in another order, if "-1" became the code "00-1",
// if a person were filed without a department, or if a refusal left the focus elsewhere than on
// the field it names (the department on its own tab).
void tst_wBaseEmployee::checksInOrder()
{
    QFETCH(QString, code);
    QFETCH(QString, show);
    QFETCH(bool, department);
    QFETCH(QString, message);
    QFETCH(QString, field);
    fx->db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES ('0008', '联系人', 2)"));
    auto e = newEmployee();
    child<QLineEdit>("edtCode")->setText(code);
    child<QComboBox>("cboShow")->setEditText(show);
    form->SetDepartment(department ? nutrition : -1, false);
    form->show();
    QVERIFY(activate(form.get()));
    QString reason;
    form->SaveRecord(reason);
    QCOMPARE(fx->messages.texts(), QStringList{message});
    if (!field.isEmpty())
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(qPrintable(field)));
    if (e->Person()->Stored()) {
        QCOMPARE(e->Person()->Code(), QStringLiteral("0005"));
        QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cDepartmentID FROM BaseEmployeeDepartment WHERE cEmployeeID = %1")
                                   .arg(e->Person()->ID())),
                 nutrition);
    }
}

// Would break if the reason of a refused save were lost, or the form closed or forgot the input.
void tst_wBaseEmployee::duplicateDisplayName()
{
    AddEmployee(*fx->db, QStringLiteral("0003"), QStringLiteral("王伟"), nutrition);
    auto e = newEmployee();
    child<QComboBox>("cboShow")->setEditText(QStringLiteral("王伟"));
    form->SetDepartment(nutrition, true);
    QString reason;
    QCOMPARE(form->SaveRecord(reason), -1);
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("保存数据出现错误，请重试。该人名称已经存在！")});
    QVERIFY(!e->Person()->Stored());
    QCOMPARE(child<QComboBox>("cboShow")->currentText(), QStringLiteral("王伟"));
}

void tst_wBaseEmployee::unchangedEmployeeWritesNothing_data()
{
    QTest::addColumn<bool>("savedByOthers"); // last saved yesterday by another operator
    QTest::newRow("last saved today by this operator") << false;
    QTest::newRow("last saved yesterday by another operator") << true;
}

// Opening a stored employee and saving it without a change writes nothing and says nothing, and
// closing asks nothing: the editor shows who saved it last instead of the current operator.
void tst_wBaseEmployee::unchangedEmployeeWritesNothing()
{
    QFETCH(bool, savedByOthers);
    const int person = AddEmployee(*fx->db, QStringLiteral("0003"), QStringLiteral("王伟"), nutrition);
    fx->db->exec(QStringLiteral("UPDATE BaseLinkMan SET cOperatorID = %1, cOperateDate = '%2' WHERE cID = %3")
                     .arg(savedByOthers ? -1 : fx->op->key)
                     .arg(QDate::currentDate().addDays(savedByOthers ? -1 : 0).toString(Qt::ISODate))
                     .arg(person));
    Refuse(*fx->db, QStringLiteral("BaseLinkMan"), QStringLiteral("UPDATE"), QStringLiteral("1 = 1"));
    auto e = openEmployee(person);
    QCOMPARE(child<QLineEdit>("edtOperator")->text(), savedByOthers ? QString() : QStringLiteral("王营养师"));
    QVERIFY(form->FormCloseQuery());
    child<QPushButton>("btnSaveAndClose")->click();
    QVERIFY(fx->messages.texts().isEmpty());
    QCOMPARE(form->result(), int(QDialog::Accepted));
}

// The link shows its department by key even after the department was renamed; choosing another
// one rewrites the link row. Would break if the tab matched departments by name.
void tst_wBaseEmployee::departmentTabByKey()
{
    const int person = AddEmployee(*fx->db, QStringLiteral("0003"), QStringLiteral("王伟"), nutrition);
    fx->db->exec(QStringLiteral("UPDATE BaseDepartment SET cShortName = '临床营养科', cSurname = '临床营养科' WHERE cID = %1").arg(nutrition));
    auto e = openEmployee(person);
    auto *combo = child<QComboBox>("cmbDep_Dep");
    QCOMPARE(combo->currentData().toInt(), nutrition);
    QVERIFY(combo->isEnabled());
    combo->setCurrentIndex(combo->findData(catering));
    QString reason;
    QCOMPARE(form->SaveRecord(reason), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cDepartmentID FROM BaseEmployeeDepartment WHERE cEmployeeID = %1").arg(person)),
             catering);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseEmployeeDepartment")), 1);
}

// Twenty education rows show in a grid that grows; a post added and removed before the save is
// never written; one save writes the person's records and posts. Would break if rows were cut
// off, a removed new row were inserted, or a row tab's change did not count as a change.
void tst_wBaseEmployee::rowTabs()
{
    const int person = AddEmployee(*fx->db, QStringLiteral("0003"), QStringLiteral("王伟"), nutrition);
    {
        auto e = fx->db->engine()->NewObject<TBaseLinkMan>();
        e->SetID(person);
        e->Load();
        for (int i = 1; i <= 20; ++i) {
            e->Educations().push_back(e->NewEducation());
            e->Educations().back()->SetSchool(QStringLiteral("学校%1").arg(i));
        }
        e->Update();
    }
    auto e = openEmployee(person);
    TvxStringGrid *grid = form->EducationTab()->Grid();
    QVERIFY(grid->RowCount() - 2 >= 20);
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cSchool"), 20), QStringLiteral("学校20"));

    TEmployeeWorkTab *posts = form->PostTab();
    auto *department = posts->findChild<QComboBox *>(QStringLiteral("cboWork_Department"));
    department->setCurrentIndex(department->findData(catering));
    posts->findChild<QPushButton *>(QStringLiteral("btnWork_Save"))->click();
    posts->Grid()->SetCurrentCell(1, 1);
    posts->findChild<QPushButton *>(QStringLiteral("btnWork_Update"))->click();
    QCOMPARE(posts->EditIndex(), 0);
    posts->findChild<QPushButton *>(QStringLiteral("btnWork_Delete"))->click();
    QVERIFY(posts->Grid()->GetCellByKey(QStringLiteral("cDepartmentName"), 1).isEmpty());

    TLinkFamilyTab *family = form->FamilyTab();
    family->findChild<QLineEdit *>(QStringLiteral("edtAddress1"))->setText(QStringLiteral("长安街1号"));
    family->findChild<QPushButton *>(QStringLiteral("btnInsertF"))->click();
    fx->messages.sink().answers = {TMessageSink::No};
    QVERIFY(!form->FormCloseQuery()); // an unsaved row: closing asks, and "No" keeps the form
    QString reason;
    QCOMPARE(form->SaveRecord(reason), 0);
    QCOMPARE(fx->messages.texts(), (QStringList{QStringLiteral("数据已更改但还没有保存，确认要关闭吗？"), QStringLiteral("数据已成功保存。")}));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseEmployeeWork")), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseLinkFamily WHERE cLinkmanID = %1").arg(person)), 1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseLinkEducation WHERE cLinkmanID = %1").arg(person)), 20);
}

// Enter moves on from field to field, and on a button it presses the button. Would break if the
// field after the code were 新编码, whose press puts a new code over the one typed without a
// word; the button stays a stop of its own, reached by Tab.
void tst_wBaseEmployee::typedCodeKeptByEnter()
{
    auto e = newEmployee();
    form->show();
    QVERIFY(activate(form.get()));
    auto *code = child<QLineEdit>("edtCode");
    QCOMPARE(QApplication::focusWidget(), code);
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(code, QStringLiteral("0099"));
    QCOMPARE(press(Qt::Key_Return), child<QLineEdit>("edtMnemonicCode"));
    auto *remark = child<QWidget>("mmoRemark");
    for (int i = 0; i < 30 && QApplication::focusWidget() != remark; ++i) {
        press(Qt::Key_Return);
        QCOMPARE(code->text(), QStringLiteral("0099"));
    }
    QCOMPARE(QApplication::focusWidget(), remark);
    QVERIFY(tabTo(child<QWidget>("btnCheckCode")));
    QCOMPARE(code->text(), QStringLiteral("0099"));
}

// A save refused for the display name while a line tab is in sight leads to the name on its own
// page, the page brought forward. Would break if the focus were set on the hidden page: it stayed
// on 保存并关闭 with the line tab in sight, where the next Enter only refused again.
void tst_wBaseEmployee::refusalLeadsToFieldOnItsPage()
{
    auto e = newEmployee();
    form->show();
    QVERIFY(activate(form.get()));
    auto *pages = child<QTabWidget>("pgcEmployee");
    QVERIFY(clickTab(pages, QStringLiteral("任职")));
    click(child<QPushButton>("btnSaveAndClose"));
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("请选择联系人的显示名称。")});
    auto *show = child<QComboBox>("cboShow");
    QVERIFY(pages->currentWidget()->isAncestorOf(show));
    QCOMPARE(QApplication::focusWidget(), show);
    QVERIFY(!e->Person()->Stored());
}

QTEST_MAIN(tst_wBaseEmployee)
#include "tst_wBaseEmployee.moc"
