// The department editor: the proposals made when the short name is left, the code rule, the
// head chosen by code, and one message for a refused save.
#include "FormFixture.h"
#include "OrgFixture.h"
#include "RecordingDialogs.h"
#include "wBaseDepartment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace OrgFixture;

class tst_wBaseDepartment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void shortNameProposals_data();
    void shortNameProposals();
    void codeRule_data();
    void codeRule();
    void headByCode_data();
    void headByCode();
    void refusedSaveShowsOneMessage();

private:
    QLineEdit *edit(const char *name) const { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TBaseDepartment> department;
    std::unique_ptr<TfmBaseDepartment> form;
};

void tst_wBaseDepartment::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
    department = fx->db->engine()->NewObject<TBaseDepartment>();
    form = std::make_unique<TfmBaseDepartment>();
    form->SetDepartment(department.get());
}

void tst_wBaseDepartment::cleanup()
{
    form.reset();
    department.reset();
    dialogs.reset();
    fx.reset();
}

void tst_wBaseDepartment::shortNameProposals_data()
{
    QTest::addColumn<QString>("fullBefore");
    QTest::addColumn<QString>("mnemonicBefore");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("mnemonic");
    QTest::newRow("both empty: both proposed") << QString() << QString() << QStringLiteral("营养科") << QStringLiteral("YYK");
    QTest::newRow("full name given: kept") << QStringLiteral("临床营养科") << QString() << QStringLiteral("临床营养科")
                                           << QStringLiteral("YYK");
    QTest::newRow("mnemonic given: kept") << QString() << QStringLiteral("NUT") << QStringLiteral("营养科") << QStringLiteral("NUT");
}

// Would break if leaving the short name overwrote a full name or mnemonic code already typed.
void tst_wBaseDepartment::shortNameProposals()
{
    QFETCH(QString, fullBefore);
    QFETCH(QString, mnemonicBefore);
    QFETCH(QString, full);
    QFETCH(QString, mnemonic);
    edit("edtSurname")->setText(fullBefore);
    edit("edtMnemonicCode")->setText(mnemonicBefore);
    edit("edtShortName")->setText(QStringLiteral("营养科"));
    form->edtShortNameExit();
    QCOMPARE(edit("edtSurname")->text(), full);
    QCOMPARE(edit("edtMnemonicCode")->text(), mnemonic);
}

void tst_wBaseDepartment::codeRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("12 is padded") << QStringLiteral("12") << QStringLiteral("0012") << QStringLiteral("部门信息保存数据成功！");
    QTest::newRow("-1 is no code") << QStringLiteral("-1") << QString() << QStringLiteral("编码不符号规则，请重试。");
    QTest::newRow("letters") << QStringLiteral("1a") << QString() << QStringLiteral("编码不符号规则，请重试。");
    QTest::newRow("a live department's code") << QStringLiteral("7") << QString() << QStringLiteral("编码重复，请重新输入编码。");
}

// Would break if "-1" (the proposal of a full table) were stored as "00-1", or a code another
// department holds passed.
void tst_wBaseDepartment::codeRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    AddDepartment(*fx->db, QStringLiteral("0007"), QStringLiteral("膳食科"));
    edit("edtCode")->setText(typed);
    edit("edtShortName")->setText(QStringLiteral("营养科"));
    form->edtShortNameExit();
    QString reason;
    form->SaveRecord(reason);
    QCOMPARE(fx->messages.texts(), QStringList{message});
    QCOMPARE(department->Stored(), !stored.isEmpty());
    if (!stored.isEmpty())
        QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cCode FROM BaseDepartment WHERE cID = %1").arg(department->ID())).toString(),
                 stored);
}

void tst_wBaseDepartment::headByCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leader"); // 1: the employee, 0: none
    QTest::newRow("an employee's code") << QStringLiteral("0031") << 1;
    QTest::newRow("a code longer than four digits") << QStringLiteral("12345") << 1;
    QTest::newRow("no such employee") << QStringLiteral("0099") << 0;
}

// Would break if a code that matches nobody left a head behind, or if person codes longer than
// four characters could not be typed.
void tst_wBaseDepartment::headByCode()
{
    QFETCH(QString, typed);
    QFETCH(int, leader);
    const int head = AddEmployee(*fx->db, typed == QStringLiteral("12345") ? typed : QStringLiteral("0031"), QStringLiteral("王主任"), -1);
    QLineEdit *code = edit("edtLeaderCode");
    code->setText(typed);
    code->setModified(true);
    Q_EMIT code->editingFinished();
    QCOMPARE(code->text(), leader ? typed : QString());
    QCOMPARE(edit("edtLeaderName")->text(), leader ? QStringLiteral("王主任") : QString());
    edit("edtCode")->setText(QStringLiteral("1"));
    edit("edtShortName")->setText(QStringLiteral("营养科"));
    form->edtShortNameExit();
    QString reason;
    QCOMPARE(form->SaveRecord(reason), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cLeaderID FROM BaseDepartment WHERE cID = %1").arg(department->ID())),
             leader ? head : 0);
}

// A duplicate name: one warning that names the reason, the editor stays open with the input, and
// the department is still new. Would break on a second, empty box or a lost input.
void tst_wBaseDepartment::refusedSaveShowsOneMessage()
{
    AddDepartment(*fx->db, QStringLiteral("0001"), QStringLiteral("营养科"));
    edit("edtCode")->setText(QStringLiteral("2"));
    edit("edtShortName")->setText(QStringLiteral("营养科"));
    form->edtShortNameExit();
    form->show();
    form->findChild<QPushButton *>(QStringLiteral("btnSaveAndClose"))->click();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("保存数据出现错误，请重试。该部门名称已经存在！")});
    QVERIFY(form->isVisible());
    QVERIFY(!department->Stored());
    QCOMPARE(edit("edtShortName")->text(), QStringLiteral("营养科"));
}

QTEST_MAIN(tst_wBaseDepartment)
#include "tst_wBaseDepartment.moc"
