// The department combo: "-添加新项-" even on an empty database, a department made there filed in
// the organisation tree in the same transaction, and the employee picker's look-up by code; the
// record combos on a database that cannot give their list.
#include "FormFixture.h"
#include "CompanyFixture.h"
#include "OrgFixture.h"
#include "RecordingDialogs.h"
#include "uTBaseSave.h"
#include "wBasePickers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace OrgFixture;

using TMakeCombo = std::function<std::unique_ptr<TvxComboBox>(QComboBox *)>;
Q_DECLARE_METATYPE(TMakeCombo)

class tst_wBasePickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addDepartmentFromCombo_data();
    void addDepartmentFromCombo();
    void typedTextLeavingTheCombo_data();
    void typedTextLeavingTheCombo();
    void employeeByCode_data();
    void employeeByCode();
    void companyAndContactByCode_data();
    void companyAndContactByCode();
    void failedListIsSaid_data();
    void failedListIsSaid();
};

void tst_wBasePickers::addDepartmentFromCombo_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("nodeRefused");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("departments");
    QTest::newRow("saved") << true << false << QStringList{QStringLiteral("0001 营养科"), QStringLiteral("-添加新项-")} << 1;
    QTest::newRow("cancelled") << false << false << QStringList{QStringLiteral("-添加新项-")} << 0;
    QTest::newRow("its node refused") << true << true << QStringList{QStringLiteral("-添加新项-")} << 0;
}

// On a new database the combo still offers "-添加新项-"; a department made there is chosen and
// filed under the tree's root with the tree's caption, or, when its node cannot be written,
// not kept at all. Would break if a department could stay without its node.
void tst_wBasePickers::addDepartmentFromCombo()
{
    QFETCH(bool, saved);
    QFETCH(bool, nodeRefused);
    QFETCH(QStringList, items);
    QFETCH(int, departments);
    TFormFixture fx;
    TRecordingDialogs dialogs;
    if (nodeRefused)
        Refuse(*fx.db, QStringLiteral("BaseInfoTree"), QStringLiteral("INSERT"), QStringLiteral("1 = 1"));
    dialogs.onDepartment = [saved](TDataObjectRoot *record) {
        if (!saved)
            return false;
        auto *d = static_cast<TBaseDepartment *>(record);
        d->SetCode(QStringLiteral("0001"));
        d->SetShortName(QStringLiteral("营养科"));
        d->SetSurname(QStringLiteral("临床营养科"));
        // As the department editor saves: the record's own unit, with what the picker stores with it.
        QString message;
        return RunBaseSave(d->Connection(), *d, [d] { d->Insert(); }, message, {}, d);
    };
    QComboBox combo;
    TvxComboBox_Department picker(&combo);
    QCOMPARE(combo.count(), 1);
    combo.setCurrentIndex(0);
    Q_EMIT combo.activated(0);
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    QCOMPARE(texts, items);
    QCOMPARE(fx.scalarInt(QStringLiteral("SELECT count(*) FROM BaseDepartment")), departments);
    QCOMPARE(fx.scalarInt(QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cTypeID = 5 AND cCombinedTypeID = 1 AND cParentID = 0 "
                                         "AND cInfoName = '0001 临床营养科'")),
             departments);
    QCOMPARE(picker.SelectedKey() > 0, departments == 1);
    QCOMPARE(fx.db->connection()->TransactionDepth(), 0);
}

void tst_wBasePickers::typedTextLeavingTheCombo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("no such department") << QStringLiteral("abc") << true;
    QTest::newRow("a department, other letter case and blanks") << QStringLiteral(" 0001 kitchen ") << false;
}

// Would break if typed text that names no department were let through (the form would read a
// key the text does not stand for).
void tst_wBasePickers::typedTextLeavingTheCombo()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    TFormFixture fx;
    TRecordingDialogs dialogs;
    AddDepartment(*fx.db, QStringLiteral("0001"), QStringLiteral("Kitchen"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("-员工资料"));
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    auto *next = new QLineEdit(&window);
    TvxComboBox_Department picker(combo);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->setFocus();
    combo->setEditText(typed);
    next->setFocus();
    QCOMPARE(fx.messages.texts(), refused ? QStringList{QStringLiteral("所输入的<部门信息>不存在！")} : QStringList{});
    if (refused)
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(combo));
}

void tst_wBasePickers::employeeByCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("an employee") << QStringLiteral("0002") << QStringLiteral("王伟");
    QTest::newRow("a contact person's code: the chooser, cancelled") << QStringLiteral("0003") << QString();
}

// Would break if a contact person could be chosen as an employee.
void tst_wBasePickers::employeeByCode()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    TFormFixture fx;
    TRecordingDialogs dialogs;
    AddEmployee(*fx.db, QStringLiteral("0002"), QStringLiteral("王伟"), -1);
    fx.db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES ('0003', '联系人', 2)"));
    QLineEdit code;
    QLineEdit shown;
    QToolButton choose;
    TvxGroup_Employee picker(&code, &shown, &choose);
    code.setText(typed);
    code.setModified(true);
    Q_EMIT code.editingFinished();
    QCOMPARE(shown.text(), name);
    QCOMPARE(dialogs.calls.size(), name.isEmpty() ? 1 : 0);
    std::unique_ptr<TDataObjectRoot> chosen = picker.GetObject();
    QCOMPARE(chosen != nullptr, !name.isEmpty());
}

void tst_wBasePickers::companyAndContactByCode_data()
{
    QTest::addColumn<int>("kind"); // TCompanyKind; 0 the contact picker
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // empty: the chooser opened and was cancelled
    // 0001 康源 customer and provider, 0002 绿源 provider only; 0101 a contact, 0102 an employee.
    QTest::newRow("customer") << int(ckCustomer) << "0001" << "康源有限公司";
    QTest::newRow("provider picker, a provider-only code") << int(ckProvider) << "0002" << "绿源有限公司";
    QTest::newRow("provider picker, a code of both") << int(ckProvider) << "0001" << "康源有限公司";
    QTest::newRow("customer picker, a provider's code") << int(ckCustomer) << "0002" << "";
    QTest::newRow("outsourcing picker, a customer's code") << int(ckDepositary) << "0001" << "";
    QTest::newRow("contact") << 0 << "0101" << "李经理";
    QTest::newRow("contact picker, an employee's code") << 0 << "0102" << "";
}

// Would break if a picker found a company of another role, or a contact picker an employee.
void tst_wBasePickers::companyAndContactByCode()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    TFormFixture fx;
    TRecordingDialogs dialogs;
    for (const auto &[code, shortName, client] : {std::tuple{"0001", "康源", true}, std::tuple{"0002", "绿源", false}}) {
        auto c = fx.db->engine()->NewObject<TBaseCorporation>();
        c->SetCode(QLatin1String(code));
        c->SetShortName(QString::fromUtf8(shortName));
        c->SetName(QString::fromUtf8(shortName) + QStringLiteral("有限公司"));
        c->SetIsClient(client);
        c->SetIsProvider(true);
        c->Insert();
    }
    CompanyFixture::AddContact(*fx.db, QStringLiteral("0101"), QStringLiteral("李经理"));
    AddEmployee(*fx.db, QStringLiteral("0102"), QStringLiteral("王伟"), -1);
    QLineEdit code;
    QLineEdit shown;
    QToolButton choose;
    std::unique_ptr<TvxGroup> picker;
    if (kind == 0)
        picker = std::make_unique<TvxGroup_LinkMan>(&code, &shown, &choose);
    else
        picker = std::make_unique<TvxGroup_BaseCorporation>(&code, &shown, &choose, kind);
    code.setText(typed);
    code.setModified(true);
    Q_EMIT code.editingFinished();
    QCOMPARE(shown.text(), name);
    QCOMPARE(dialogs.calls,
             name.isEmpty() ? QStringList{kind == 0 ? QStringLiteral("select contact") : QStringLiteral("select company %1").arg(kind)}
                            : QStringList());
    std::unique_ptr<TDataObjectRoot> chosen = picker->GetObject();
    QCOMPARE(chosen != nullptr, !name.isEmpty());
}

void tst_wBasePickers::failedListIsSaid_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<TMakeCombo>("make");
    QTest::newRow("departments") << QStringLiteral("BaseDepartment") << TMakeCombo([](QComboBox *combo) {
        return std::unique_ptr<TvxComboBox>(std::make_unique<TvxComboBox_Department>(combo));
    });
    QTest::newRow("depots, add item") << QStringLiteral("BaseDepot") << TMakeCombo([](QComboBox *combo) {
        return std::unique_ptr<TvxComboBox>(std::make_unique<TvxComboBox_BaseDepot>(combo, 1));
    });
    QTest::newRow("depots, all item") << QStringLiteral("BaseDepot") << TMakeCombo([](QComboBox *combo) {
        return std::unique_ptr<TvxComboBox>(std::make_unique<TvxComboBox_BaseDepot>(combo, 2));
    });
    QTest::newRow("depot places") << QStringLiteral("BaseDepotPart") << TMakeCombo([](QComboBox *combo) {
        return std::unique_ptr<TvxComboBox>(std::make_unique<TvxComboBox_DepotPlace>(combo));
    });
}

// Breaks when a record combo whose list cannot be read (a session the server ended, a table gone)
// stays silent, says a general text in place of the lost connection, or offers items: those of an
// earlier fill, or an "all" or add item that would stand for records nobody could read.
void tst_wBasePickers::failedListIsSaid()
{
    QFETCH(QString, table);
    QFETCH(TMakeCombo, make);
    TFormFixture fx;
    AddDepartment(*fx.db, QStringLiteral("0001"), QStringLiteral("营养科"));
    fx.db->exec(QStringLiteral("INSERT INTO BaseDepot (cCode, cShortName, cName) VALUES ('01', '主仓库', '主仓库')"));
    fx.db->exec(QStringLiteral("INSERT INTO BaseDepotPart (cCode, cShortName, cName, cDepotID) "
                               "SELECT '01', '货架', '货架', cID FROM BaseDepot"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("-员工资料"));
    auto *shown = new QComboBox(&window);
    const std::unique_ptr<TvxComboBox> filled = make(shown);
    int records = 0;
    for (int i = 0; i < shown->count(); ++i)
        records += shown->itemData(i).toInt() > 0 ? 1 : 0;
    QCOMPARE(records, 1);
    if (fx.db->isPostgres())
        fx.db->EndSessions();
    else
        fx.db->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1Gone").arg(table));

    // A combo of a window opened now, and the one on screen filled again.
    auto *opened = new QComboBox(&window);
    const std::unique_ptr<TvxComboBox> empty = make(opened);
    filled->FillList();
    QCOMPARE(opened->count(), 0);
    QCOMPARE(shown->count(), 0);
    const QStringList said = fx.messages.texts();
    QCOMPARE(said.size(), 2);
    for (const QString &text : said)
        QVERIFY2(text.contains(fx.db->isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误")),
                 qPrintable(text));
}

QTEST_MAIN(tst_wBasePickers)
#include "tst_wBasePickers.moc"
