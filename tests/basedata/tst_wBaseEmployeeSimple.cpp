// The short employee editor: the display name built from the trimmed names, the two checks with
// the focus on what is missing, and the save through the employee with its preset department.
#include "FormFixture.h"
#include "OrgFixture.h"
#include "RecordingDialogs.h"
#include "wBaseEmployeeSimple.h"

#include "Hand.h"
#include "TestModal.h"

#include <QLineEdit>
#include <QTest>

using namespace OrgFixture;

class tst_wBaseEmployeeSimple : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void save_data();
    void save();
    void escapeAsksOnlyAboutInput_data();
    void escapeAsksOnlyAboutInput();
};

void tst_wBaseEmployeeSimple::save_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // the control that takes the focus, empty when saved
    QTest::newRow("no surname") << QStringLiteral(" ") << QStringLiteral("伟") << QStringLiteral("请输入姓氏。") << QStringLiteral("edtSurname");
    QTest::newRow("no name") << QStringLiteral("王") << QString() << QStringLiteral("请输入名字。") << QStringLiteral("edtName");
    QTest::newRow("a live person's display name") << QStringLiteral("李") << QStringLiteral("娜")
                                                  << QStringLiteral("保存数据出现错误，请重试。该人名称已经存在！") << QString();
    QTest::newRow("blanks around the names") << QStringLiteral(" 王 ") << QStringLiteral(" 伟") << QStringLiteral("数据已成功保存。")
                                             << QString();
}

// Would break if a check were skipped, the display name kept stray blanks (a second "王伟"
// that looks the same), or the employee were saved without its department.
void tst_wBaseEmployeeSimple::save()
{
    QFETCH(QString, surname);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TFormFixture fx;
    TRecordingDialogs dialogs;
    const int department = AddDepartment(*fx.db, QStringLiteral("0001"), QStringLiteral("营养科"));
    AddEmployee(*fx.db, QStringLiteral("0002"), QStringLiteral("李娜"), department);
    auto employee = fx.db->engine()->NewObject<TBaseEmployee>();
    employee->DepartmentLinks().push_back(employee->NewDepartmentLink());
    employee->DepartmentLinks().front()->SetDepartmentID(department);
    TfmBaseEmployeeSimple form;
    form.SetEmployee(employee.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QLineEdit *>(QStringLiteral("edtSurname"))->setText(surname);
    form.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
    QString reason;
    form.SaveRecord(reason);
    QCOMPARE(fx.messages.texts(), QStringList{message});
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    if (message == QStringLiteral("数据已成功保存。")) {
        QCOMPARE(employee->Person()->Show(), QStringLiteral("王伟"));
        QCOMPARE(employee->Person()->Code(), QStringLiteral("0003"));
        QCOMPARE(fx.scalarInt(QStringLiteral("SELECT cDepartmentID FROM BaseEmployeeDepartment WHERE cEmployeeID = %1")
                                  .arg(employee->Person()->ID())),
                 department);
    }
}

void tst_wBaseEmployeeSimple::escapeAsksOnlyAboutInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");
    QTest::newRow("untouched") << QString() << false;
    QTest::newRow("a surname typed") << QStringLiteral("wang") << true;
}

// Would break if the department a new employee is made in (given by the node the employee
// picker's 新建员工 was pressed on) counted as the operator's input: Esc on the untouched form
// asked whether to drop changes nobody made.
void tst_wBaseEmployeeSimple::escapeAsksOnlyAboutInput()
{
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    TFormFixture fx;
    const int department = AddDepartment(*fx.db, QStringLiteral("0001"), QStringLiteral("营养科"));
    auto employee = fx.db->engine()->NewObject<TBaseEmployee>();
    employee->DepartmentLinks().push_back(employee->NewDepartmentLink());
    employee->DepartmentLinks().front()->SetDepartmentID(department);
    TfmBaseEmployeeSimple form;
    form.SetEmployee(employee.get());
    // Asked, 否 keeps the form and 是 then closes it.
    if (asked)
        fx.messages.sink().answers = {TMessageSink::No, TMessageSink::Yes};
    bool closedByEscape = false;
    WhenModal<TfmBaseEmployeeSimple>([&](TfmBaseEmployeeSimple *shown) {
        QWidget *surname = shown->findChild<QLineEdit *>(QStringLiteral("edtSurname"));
        click(surname);
        QTest::keyClicks(surname, typed);
        QTest::keyClick(surname, Qt::Key_Escape);
        closedByEscape = !shown->isVisible();
        if (shown->isVisible())
            QTest::keyClick(surname, Qt::Key_Escape);
    });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(closedByEscape, !asked);
    QCOMPARE(fx.messages.texts(), asked ? QStringList(2, QStringLiteral("数据已更改但还没有保存，确认要关闭吗？")) : QStringList());
}

QTEST_MAIN(tst_wBaseEmployeeSimple)
#include "tst_wBaseEmployeeSimple.moc"
