// The contact-person editor: a new contact typed in by hand with the mnemonic code proposed on
// entry only, the code rule, a display name another live person holds, a change of a record
// alone written by the save, dates left unchecked stored as none, and no state stored as 0.
#include "CompanyFixture.h"
#include "FormFixture.h"
#include "Hand.h"
#include "RecordingDialogs.h"
#include "wBaseLinkMan.h"
#include "wLinkRecordTabs.h"
#include "wTvxInputs.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace OrgFixture;
using namespace CompanyFixture;

class tst_wBaseLinkMan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newContactByHand();
    void codeRule_data();
    void codeRule();
    void duplicateDisplayName();
    void workRecordAloneIsSaved();
    void noStateStoredAsZero();

private:
    template <typename T>
    T *child(QWidget *in, const char *name) const
    {
        T *c = in->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("control %s missing", name);
        return c;
    }
    std::unique_ptr<TBaseLinkMan> open(int person);
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TfmBaseLinkMan> form;
};

void tst_wBaseLinkMan::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
    form = std::make_unique<TfmBaseLinkMan>();
}

void tst_wBaseLinkMan::cleanup()
{
    form.reset();
    dialogs.reset();
    fx.reset();
}

std::unique_ptr<TBaseLinkMan> tst_wBaseLinkMan::open(int person)
{
    auto p = fx->db->engine()->NewObject<TBaseLinkMan>();
    if (person > 0) {
        p->SetID(person);
        p->Load();
    } else {
        p->SetType(lmtContact);
        p->SetModified(false);
    }
    form->SetLinkMan(p.get());
    form->SetListButtonsVisible(false);
    return p;
}

// Would break if the mnemonic code were not proposed when the operator enters it empty, or were
// proposed again when the focus only comes back to it from another window: the operator who
// emptied it on purpose would find it filled behind his back.
void tst_wBaseLinkMan::newContactByHand()
{
    auto p = open(-1);
    form->resize(720, 560);
    form->show();
    QVERIFY(activate(form.get()));
    auto *mnemonic = child<QLineEdit>(form.get(), "edtMnemonicCode");
    typeInto(child<QLineEdit>(form.get(), "edtSurname"), QStringLiteral("李"));
    tabInto(child<QLineEdit>(form.get(), "edtName"));
    CommitText(QApplication::focusWidget(), QStringLiteral("经理"));
    typeInto(child<QComboBox>(form.get(), "cboShow")->lineEdit(), QStringLiteral("李经理"));
    click(mnemonic);
    QCOMPARE(mnemonic->text(), QStringLiteral("LJL"));

    // Emptied on purpose, it stays empty while the operator looks at another window.
    QTest::keyClick(mnemonic, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(mnemonic, Qt::Key_Backspace);
    QWidget other;
    other.setWindowTitle(QStringLiteral("另一个窗口"));
    other.resize(200, 100);
    other.show();
    QVERIFY(activate(&other));
    QVERIFY(activate(form.get()));
    QCOMPARE(QApplication::focusWidget(), mnemonic);
    QCOMPARE(mnemonic->text(), QString());

    // Left and entered again by the keyboard, it is proposed again; the operator types his own.
    QTest::keyClick(mnemonic, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), mnemonic);
    QCOMPARE(mnemonic->text(), QStringLiteral("LJL"));
    QTest::keyClick(mnemonic, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(mnemonic, QStringLiteral("lijl"));
    typeInto(child<QLineEdit>(form.get(), "edtMobilePhone"), QStringLiteral("13800000000"));
    click(child<QPushButton>(form.get(), "btnSaveAndClose"));
    QVERIFY(!form->isVisible());
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseLinkMan WHERE cShow = '李经理' AND cSurname = '李' AND cName = '经理' "
                                          "AND cMnemonicCode = 'lijl' AND cMobilePhone = '13800000000' AND cType = 2 AND cID = %1")
                               .arg(p->ID())),
             1);
}

void tst_wBaseLinkMan::codeRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused with message
    QTest::addColumn<QString>("message");
    QTest::newRow("padded") << "7" << "0007" << "数据已成功保存。";
    QTest::newRow("five digits stay") << "12345" << "12345" << "数据已成功保存。";
    QTest::newRow("letters") << "7a" << "" << "编码不符号规则，请重试。";
    QTest::newRow("negative") << "-1" << "" << "编码不符号规则，请重试。";
}

// Would break if a code were saved unpadded, a full table's "-1" stored as "00-1", or a person
// saved as an employee.
void tst_wBaseLinkMan::codeRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    auto p = open(-1);
    QCOMPARE(form->windowTitle(), QStringLiteral("未命名-联系人"));
    child<QLineEdit>(form.get(), "edtCode")->setText(typed);
    child<QComboBox>(form.get(), "cboShow")->setEditText(QStringLiteral("李经理"));
    QString text;
    QCOMPARE(form->SaveRecord(text), stored.isEmpty() ? -1 : 0);
    QCOMPARE(fx->messages.texts(), QStringList{message});
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseLinkMan WHERE cCode = '%1' AND cType = 2").arg(stored)),
             stored.isEmpty() ? 0 : 1);
}

// Would break if the name check missed employees or the reason did not reach the operator.
void tst_wBaseLinkMan::duplicateDisplayName()
{
    fx->db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES ('0050', '王伟', 1)"));
    auto p = open(-1);
    child<QComboBox>(form.get(), "cboShow")->setEditText(QStringLiteral("王伟"));
    QString text;
    QCOMPARE(form->SaveRecord(text), -1);
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("保存数据出现错误，请重试。该人名称已经存在！")});
    QVERIFY(!p->Stored());
}

// A stored contact whose only change is one of its work records. Would break if that change
// were dropped (nothing written), or unchecked dates were stored as a date.
void tst_wBaseLinkMan::workRecordAloneIsSaved()
{
    const int person = AddContact(*fx->db, QStringLiteral("0101"), QStringLiteral("李经理"));
    auto p = open(person);
    TLinkWorkTab *work = form->WorkTab();
    child<QLineEdit>(work, "edtCompanyName")->setText(QStringLiteral("康源"));
    child<TvxDatePicker>(work, "dtpStartTimeW")->SetDate(QDate());
    child<TvxDatePicker>(work, "DTPEndTimeW")->SetDate(QDate());
    child<QPushButton>(work, "btnInsertW")->click();
    QVERIFY(form->HasChanges());
    QString text;
    QCOMPARE(form->SaveRecord(text), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseLinkWork WHERE cLinkmanID = %1 AND cStartTime IS NULL "
                                          "AND cEndTime IS NULL")
                               .arg(person)),
             1);

    // Shown again: the dates unchecked.
    auto again = std::make_unique<TfmBaseLinkMan>();
    auto reloaded = fx->db->engine()->NewObject<TBaseLinkMan>();
    reloaded->SetID(person);
    reloaded->Load();
    again->SetLinkMan(reloaded.get());
    TLinkWorkTab *shown = again->WorkTab();
    shown->Grid()->SetCurrentCell(1, 1);
    child<QPushButton>(shown, "btnEditW")->click();
    QVERIFY(!child<TvxDatePicker>(shown, "dtpStartTimeW")->Checked());
    QVERIFY(!child<TvxDatePicker>(shown, "DTPEndTimeW")->Checked());
}

// Would break if the empty state were stored as 3, or a new contact were not of kind 2.
void tst_wBaseLinkMan::noStateStoredAsZero()
{
    auto p = open(-1);
    child<QComboBox>(form.get(), "cboShow")->setEditText(QStringLiteral("李经理"));
    child<QComboBox>(form.get(), "cboState")->setCurrentIndex(-1);
    QString text;
    QCOMPARE(form->SaveRecord(text), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cState FROM BaseLinkMan WHERE cID = %1").arg(p->ID())), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cType FROM BaseLinkMan WHERE cID = %1").arg(p->ID())), int(lmtContact));
}

QTEST_MAIN(tst_wBaseLinkMan)
#include "tst_wBaseLinkMan.moc"
