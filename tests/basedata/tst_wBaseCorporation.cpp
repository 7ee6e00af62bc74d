// The company editor: a new company proposed and closed untouched, the code rule, a customer
// saved with its bank, tax number and contacts in one save, a change of the tax record alone,
// the contacts tab (no person twice, a removed person taken back as one row), and the kinds.
#include "CompanyFixture.h"
#include "FormFixture.h"
#include "RecordingDialogs.h"
#include "wBaseCorporation.h"
#include "wBasePickers.h"
#include "wTvxStringGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace OrgFixture;
using namespace CompanyFixture;

class tst_wBaseCorporation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newCompanyClosedUntouched();
    void codeRule_data();
    void codeRule();
    void customerSavedWithItsRecords();
    void taxChangeAloneAsksAndSaves();
    void contactsTab();
    void kindFixesTheRole_data();
    void kindFixesTheRole();

private:
    template <typename T>
    T *child(const char *name) const
    {
        T *c = form->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("control %s missing", name);
        return c;
    }
    void open(TBaseCorporation *company, int kind);
    void pickContact(int person, const QString &code, const QString &name);
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TfmBaseCorporation> form;
    int li = 0, zhao = 0;
};

void tst_wBaseCorporation::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
    li = AddContact(*fx->db, QStringLiteral("0101"), QStringLiteral("李经理"));
    zhao = AddContact(*fx->db, QStringLiteral("0102"), QStringLiteral("赵会计"));
    AddCompany(*fx->db, QStringLiteral("0001"), QStringLiteral("绿源"), false, true);
    form = std::make_unique<TfmBaseCorporation>();
}

void tst_wBaseCorporation::cleanup()
{
    form.reset();
    dialogs.reset();
    fx.reset();
}

void tst_wBaseCorporation::open(TBaseCorporation *company, int kind)
{
    form->SetCorporation(company);
    form->SetKind(kind);
    form->SetListButtonsVisible(false);
}

void tst_wBaseCorporation::pickContact(int person, const QString &code, const QString &name)
{
    form->LinkmanTab()->Picker()->ShowChoice(person, code, name);
}

// Would break if the proposed code counted as the operator's change (a question on closing an
// untouched window) or the window did not propose the next free code.
void tst_wBaseCorporation::newCompanyClosedUntouched()
{
    auto c = fx->db->engine()->NewObject<TBaseCorporation>();
    open(c.get(), ckCustomer);
    QCOMPARE(form->windowTitle(), QStringLiteral("未命名-往来单位"));
    QCOMPARE(child<QLineEdit>("edtCode")->text(), QStringLiteral("0002"));
    QSignalSpy closed(form.get(), &QDialog::rejected);
    form->reject();
    QCOMPARE(fx->messages.texts(), QStringList());
    QCOMPARE(closed.count(), 1);
}

void tst_wBaseCorporation::codeRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused with message
    QTest::addColumn<QString>("message");
    QTest::newRow("padded") << "12" << "0012" << "数据已成功保存。";
    QTest::newRow("letters") << "A12" << "" << "编码不符号规则，请重试。";
    QTest::newRow("negative, as a full table proposes") << "-1" << "" << "编码不符号规则，请重试。";
    QTest::newRow("used, once padded") << "1" << "" << "编码重复，请重新输入编码。";
}

// Would break if "12" were checked unpadded and saved padded, or "-1" stored as "00-1".
void tst_wBaseCorporation::codeRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    auto c = fx->db->engine()->NewObject<TBaseCorporation>();
    open(c.get(), ckCustomer);
    child<QLineEdit>("edtCode")->setText(typed);
    child<QLineEdit>("edtShortName")->setText(QStringLiteral("康源"));
    form->edtShortNameExit();
    QString text;
    QCOMPARE(form->SaveRecord(text), stored.isEmpty() ? -1 : 0);
    QCOMPARE(fx->messages.texts(), QStringList{message});
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseCorporation WHERE cCode = '%1'").arg(stored)),
             stored.isEmpty() ? 0 : 1);
}

// The customer: a bank account, a tax number and a contact made in the contact view, all
// in one save. Would break if the name and mnemonic were not proposed from the short name, or a
// record of the company were left unwritten.
void tst_wBaseCorporation::customerSavedWithItsRecords()
{
    auto c = fx->db->engine()->NewObject<TBaseCorporation>();
    open(c.get(), ckCustomer);
    child<QLineEdit>("edtShortName")->setText(QStringLiteral("康源"));
    form->edtShortNameExit();
    QCOMPARE(child<QLineEdit>("edtName")->text(), QStringLiteral("康源"));
    QCOMPARE(child<QLineEdit>("edtMnemonicCode")->text(), QStringLiteral("KY"));
    child<QLineEdit>("edtBank")->setText(QStringLiteral("工商银行"));
    child<QLineEdit>("edtBankAccount")->setText(QStringLiteral("6222 0001"));
    child<QLineEdit>("edtTax")->setText(QStringLiteral("91310000X"));
    pickContact(li, QStringLiteral("0101"), QStringLiteral("李经理"));
    child<QLineEdit>("edtDuty")->setText(QStringLiteral("采购经理"));
    child<QPushButton>("btnSave_LinkMan")->click();
    QCOMPARE(child<TvxStringGrid>("grdLinkman")->GetCellByKey(QStringLiteral("cLinkManName"), 1), QStringLiteral("李经理"));
    child<QPushButton>("btnSaveAndClose")->click();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("数据已成功保存。")});
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(c->Stored());
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cIsClient FROM BaseCorporation WHERE cID = %1").arg(c->ID())), 1);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cBankAccount FROM BaseCompanyFinance WHERE cCompanyID = %1").arg(c->ID())).toString(),
             QStringLiteral("6222 0001"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cTax FROM BaseCompanyTax WHERE cCompanyID = %1").arg(c->ID())).toString(),
             QStringLiteral("91310000X"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cDuty FROM BaseCompanyLinkman WHERE cCompanyID = %1 AND cLinkManID = %2")
                                .arg(c->ID())
                                .arg(li))
                 .toString(),
             QStringLiteral("采购经理"));
}

// Would break if a change of the tax record alone did not count as a change of the company (no
// question on closing, nothing written by the save).
void tst_wBaseCorporation::taxChangeAloneAsksAndSaves()
{
    const int id = AddCompany(*fx->db, QStringLiteral("0002"), QStringLiteral("康源"), true, false);
    auto c = fx->db->engine()->NewObject<TBaseCorporation>();
    c->SetID(id);
    QVERIFY(c->LoadCompany());
    open(c.get(), ckCompany);
    QCOMPARE(form->windowTitle(), QStringLiteral("康源-往来单位"));
    child<QLineEdit>("edtTax")->setText(QStringLiteral("91310000Y"));
    fx->messages.sink().answers = {TMessageSink::No};
    QSignalSpy closed(form.get(), &QDialog::rejected);
    form->reject(); // Esc
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("数据已更改但还没有保存，确认要关闭吗？")});
    QCOMPARE(closed.count(), 0);
    QString text;
    QCOMPARE(form->SaveRecord(text), 0);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cTax FROM BaseCompanyTax WHERE cCompanyID = %1").arg(id)).toString(),
             QStringLiteral("91310000Y"));
}

// Would break if a person could be a contact twice, or a stored entry removed and added again
// before the save ended as two rows (the stored one never deleted).
void tst_wBaseCorporation::contactsTab()
{
    const int id = AddCompany(*fx->db, QStringLiteral("0002"), QStringLiteral("康源"), true, false);
    auto stored = fx->db->engine()->NewObject<TBaseCorporation>();
    stored->SetID(id);
    QVERIFY(stored->LoadCompany() && stored->LoadLinkmen());
    auto e = stored->NewLinkman();
    e->SetLinkManID(li);
    stored->Linkmen().push_back(std::move(e));
    stored->Update();

    auto c = fx->db->engine()->NewObject<TBaseCorporation>();
    c->SetID(id);
    QVERIFY(c->LoadCompany());
    open(c.get(), ckCustomer);
    auto *grid = child<TvxStringGrid>("grdLinkman");
    pickContact(li, QStringLiteral("0101"), QStringLiteral("李经理"));
    child<QPushButton>("btnSave_LinkMan")->click();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("该联系人已加入到本单位！请重新选择一个联系人后再重试。")});

    // Remove the stored entry, then add the same person again, with another duty.
    grid->SetCurrentCell(1, 1);
    child<QPushButton>("btnEdit_LinkMan")->click();
    child<QPushButton>("btnDel_LinkMan")->click();
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cLinkManName"), 1), QString());
    pickContact(li, QStringLiteral("0101"), QStringLiteral("李经理"));
    child<QLineEdit>("edtDuty")->setText(QStringLiteral("总经理"));
    child<QPushButton>("btnSave_LinkMan")->click();
    pickContact(zhao, QStringLiteral("0102"), QStringLiteral("赵会计"));
    child<QPushButton>("btnSave_LinkMan")->click();
    QString text;
    QCOMPARE(form->SaveRecord(text), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseCompanyLinkman WHERE cCompanyID = %1 AND cLinkManID = %2").arg(id).arg(li)), 1);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cDuty FROM BaseCompanyLinkman WHERE cLinkManID = %1").arg(li)).toString(),
             QStringLiteral("总经理"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseCompanyLinkman WHERE cCompanyID = %1").arg(id)), 2);
}

void tst_wBaseCorporation::kindFixesTheRole_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("contactsTab");
    QTest::addColumn<QString>("locked"); // the box ticked and disabled
    QTest::newRow("any company") << int(ckCompany) << false << QString();
    QTest::newRow("customer") << int(ckCustomer) << true << "chkIsClient";
    QTest::newRow("provider") << int(ckProvider) << true << "chkIsProvider";
    QTest::newRow("outsourcing unit") << int(ckDepositary) << true << "chkIsDepositary";
}

// Would break if a view's kind could be unticked, or the company view offered contacts.
void tst_wBaseCorporation::kindFixesTheRole()
{
    QFETCH(int, kind);
    QFETCH(bool, contactsTab);
    QFETCH(QString, locked);
    auto c = fx->db->engine()->NewObject<TBaseCorporation>();
    open(c.get(), kind);
    auto *tabs = child<QTabWidget>("cboHealth");
    QCOMPARE(tabs->indexOf(child<QWidget>("TabSheet3")) >= 0, contactsTab);
    for (const char *box : {"chkIsClient", "chkIsProvider", "chkIsDepositary"}) {
        const bool fixed = QLatin1String(box) == locked;
        QCOMPARE(child<QCheckBox>(box)->isChecked(), fixed);
        QCOMPARE(child<QCheckBox>(box)->isEnabled(), !fixed);
    }
    QVERIFY(!form->HasChanges());
}

QTEST_MAIN(tst_wBaseCorporation)
#include "tst_wBaseCorporation.moc"
