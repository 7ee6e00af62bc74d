// A customer made on the way to a report, on the program's own windows: the administrator runs a
// report with a 客户 condition, presses "...", makes a new customer in 选择客户 with a bank
// account, a tax number and a contact person made in the contact view, saves it, picks it, and
// the report runs with it; 选择供应商 does not list the new customer. With KVS_SHOT_DIR set, each
// step leaves a picture there.
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTReport.h"
#include "uTReportData.h"
#include "uTReportManager.h"
#include "wBaseCorporation.h"
#include "wBaseLinkMan.h"
#include "wCompanyTree.h"
#include "wCorporationSelectView.h"
#include "wModuleKvs.h"
#include "wReportManageForm.h"
#include "wReportManager.h"
#include "wReportQueryCondition.h"
#include "wReportService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Each test slot gets its own fixture from init and drops it in cleanup, so QTest runs init, the
// test, then cleanup around every slot and no database or window state carries between slots.
class tst_wCompanyScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void customerMadeFromAReportCondition();

private:
    // Finds the button of that object name under w and clicks it, as an operator would, instead of
    // calling the slot behind it.
    static void press(QWidget *w, const char *name) { click(child<QAbstractButton>(w, name)); }
    // Lists the captions of every item in the view's TvwInfor tree that has a parent, so group
    // nodes at the top level are left out; a tree holding only its root node gives an empty list.
    static QStringList captions(QWidget *view);
    std::unique_ptr<TShellFixture> f;
};

void tst_wCompanyScenario::init()
{
    // A fresh fixture per slot, taken to the start state before the test logs in.
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
}

void tst_wCompanyScenario::cleanup()
{
    f.reset();
}

QStringList tst_wCompanyScenario::captions(QWidget *view)
{
    QStringList out;
    // The iterator walks the whole tree depth-first, at any depth, not just the first level.
    for (QTreeWidgetItemIterator it(child<QTreeWidget>(view, "TvwInfor")); *it; ++it)
        if ((*it)->parent())
            out << (*it)->text(0);
    return out;
}

// Would break if a company view stayed empty on an engine (a statement it refuses), the editor
// lost a record of the company, the contact view could not file a new person, the picked
// customer did not reach the report's statement, or a customer showed up among the providers.
void tst_wCompanyScenario::customerMadeFromAReportCondition()
{
    // A provider that is no customer, and a report of the companies with a customer condition.
    const auto exec = [](const QString &sql) {
        // Runs a statement with no result on the engine's connection; nothing here checks that it
        // succeeded, so the later scalar queries are what expose a failed insert.
        TClientDataSet ds(Engine->Connection());
        ds.SetCommandText(sql);
        ds.Execute();
    };
    // 绿源 is a provider only (cIsClient 0), so it must appear in 选择供应商 but never in 选择客户; it also
    // takes code 0001, which makes the new customer's expected code 0002.
    exec(QStringLiteral("INSERT INTO BaseCorporation (cCode, cShortName, cName, cIsClient, cIsProvider) VALUES ('0001', '绿源', '绿源', 0, 1)"));
    const int lvyuan = TShellFixture::scalar(QStringLiteral("SELECT cID FROM BaseCorporation WHERE cCode = '0001'"));
    // Files 绿源 in the info tree under its own id, so the provider view has a child node to list.
    exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '绿源', %1, 3, 6)")
             .arg(lvyuan));
    TReport report(Engine->Connection());
    report.SetReportName(QStringLiteral("往来单位名单"));
    // The <%CONDITION%> mark is where the condition text "and cID=CUST" goes; with no other
    // filter, the single row expected at the end can only come from the picked customer.
    report.SetSqlStatement(TReportSqlTexts{QStringLiteral("SELECT cCode, cShortName FROM BaseCorporation WHERE cDeleteFlag = 0 <%CONDITION%>"),
                                           QString(), QString()}
                               .Compose());
    report.SetCondition(ComposeReportConditions(
        {TReportConditionDef{true, QStringLiteral("客户"), QStringLiteral("CUST"), QStringLiteral("and cID=CUST"), QString(), QString(), 8}}));
    report.SetGridTitle(ComposeReportGridTitle({{QStringLiteral("cCode"), QStringLiteral("编码"), 80},
                                                {QStringLiteral("cShortName"), QStringLiteral("简称"), 120}}));
    // Every right is granted, so the admin who logs in next sees the report in the list.
    report.SetRight(rrGuest | rrStock | rrBusiness | rrFinance | rrManager | rrAdmin);
    report.SetActived(true);
    QVERIFY(report.Save());

    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    QStringList listed;
    // WhenModal registers the handler before the window exists; the toState call further down
    // opens the module modally and blocks until this handler closes it.
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1400, 900);
        QTRY_VERIFY_WITH_TIMEOUT(module->Activated() && QApplication::activeModalWidget() == module, TestModal::kLaterMs);
        const auto centreOf = [module] {
            // Yields null until the module has a report service and that service has its list
            // form, so the retry below keeps polling instead of dereferencing null.
            return qobject_cast<TfmReportManager *>(module->ReportService() ? module->ReportService()->ReportListForm() : nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(centreOf() && centreOf()->isVisible(), TestModal::kLaterMs);
        TfmReportManager *centre = centreOf();
        const QList<int> reports = centre->ListedReports();
        int row = 0;
        // Rows are counted from 1, so row stays 0 when the report is not listed, and QVERIFY(row >
        // 0) catches that.
        for (int i = 0; i < reports.size(); ++i)
            if (centre->Manager()->ReportAt(reports[i])->ID() == report.ID())
                row = i + 1;
        QVERIFY(row > 0);
        centre->ShowReportOfRow(row);
        TfmReportManageForm *runner = centre->ReportForm();
        QVERIFY(runner);

        // Nested handlers follow the order the windows open: the query asks for the condition, 选择
        // opens the customer view, 新建 the editor, the contact button the contact view, and 新建
        // there the person editor.
        WhenModal<TfmReportQueryCondition>([&](TfmReportQueryCondition *condition) {
            condition->resize(420, 160);
            WhenModal<TfmCustomerSelectView>([&](TfmCustomerSelectView *customers) {
                customers->resize(480, 560);
                QTRY_VERIFY_WITH_TIMEOUT(!customers->Tree()->Filling(), TestModal::kLaterMs);
                // No customer exists yet, since the only company is a provider, so the tree shows
                // only its root.
                QCOMPARE(captions(customers), QStringList());
                QVERIFY(activate(customers));
                auto *tree = child<QTreeWidget>(customers, "TvwInfor");
                clickNode(tree, tree->topLevelItem(0));
                TShellFixture::shot(customers, QStringLiteral("c01_customers_empty"));
                WhenModal<TfmBaseCorporation>([&](TfmBaseCorporation *editor) {
                    editor->resize(720, 560);
                    QCOMPARE(editor->windowTitle(), QStringLiteral("未命名-往来单位"));
                    QVERIFY(activate(editor));
                    auto *shortName = child<QLineEdit>(editor, "edtShortName");
                    typeInto(shortName, QStringLiteral("康源"));
                    // Leaving the short name with Tab makes the editor copy it into the full name,
                    // which the next line checks.
                    QTest::keyClick(shortName, Qt::Key_Tab);
                    QCOMPARE(child<QLineEdit>(editor, "edtName")->text(), QStringLiteral("康源"));
                    TShellFixture::shot(editor, QStringLiteral("c02_company_basic"));
                    auto *tabs = child<QTabWidget>(editor, "cboHealth");
                    clickTab(tabs, child<QWidget>(editor, "TabSheet4"));
                    typeInto(child<QLineEdit>(editor, "edtBank"), QStringLiteral("工商银行"));
                    // After Tab the focus must be on the account field, because keyClicks types
                    // into whatever widget holds the focus.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(editor, "edtBankAccount"));
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6222 0001"));
                    TShellFixture::shot(editor, QStringLiteral("c03_company_finance"));
                    clickTab(tabs, child<QWidget>(editor, "TabSheet2"));
                    typeInto(child<QLineEdit>(editor, "edtTax"), QStringLiteral("91310000X"));
                    TShellFixture::shot(editor, QStringLiteral("c04_company_tax"));
                    // The contacts page holds btnLinkMan, edtLinkmanName, edtDuty and
                    // btnSave_LinkMan, which are used once the contact view closes.
                    clickTab(tabs, child<QWidget>(editor, "TabSheet3"));

                    // The contact person, made in the contact view.
                    WhenModal<TfmLinkManSelectView>([&](TfmLinkManSelectView *contacts) {
                        contacts->resize(480, 560);
                        QTRY_VERIFY_WITH_TIMEOUT(!contacts->Tree()->Filling(), TestModal::kLaterMs);
                        QVERIFY(activate(contacts));
                        auto *contactTree = child<QTreeWidget>(contacts, "TvwInfor");
                        clickNode(contactTree, contactTree->topLevelItem(0));
                        WhenModal<TfmBaseLinkMan>([&](TfmBaseLinkMan *person) {
                            person->resize(720, 560);
                            QVERIFY(activate(person));
                            QCOMPARE(person->windowTitle(), QStringLiteral("未命名-联系人"));
                            typeInto(child<QLineEdit>(person, "edtSurname"), QStringLiteral("李"));
                            typeInto(child<QLineEdit>(person, "edtName"), QStringLiteral("经理"));
                            // The display name typed here is what appears as the tree caption, in
                            // the company's contact field and as cShow in the database.
                            typeInto(child<QComboBox>(person, "cboShow")->lineEdit(), QStringLiteral("李经理"));
                            typeInto(child<QLineEdit>(person, "edtMobilePhone"), QStringLiteral("13800000000"));
                            TShellFixture::shot(person, QStringLiteral("c06_contact_editor"));
                            press(person, "btnSaveAndClose");
                        });
                        press(contacts, "btnNewEmployee");
                        // Saving the person files it in the contact view and makes it the current
                        // item.
                        QCOMPARE(contactTree->currentItem()->text(0), QStringLiteral("李经理"));
                        TShellFixture::shot(contacts, QStringLiteral("c07_contact_filed"));
                        press(contacts, "btnEditW");
                    });
                    press(editor, "btnLinkMan");
                    // Choosing the person with btnEditW must carry its display name back into the
                    // company editor.
                    QCOMPARE(child<QLineEdit>(editor, "edtLinkmanName")->text(), QStringLiteral("李经理"));
                    typeInto(child<QLineEdit>(editor, "edtDuty"), QStringLiteral("采购经理"));
                    press(editor, "btnSave_LinkMan");
                    TShellFixture::shot(editor, QStringLiteral("c08_company_contacts"));
                    press(editor, "btnSaveAndClose");
                });
                // The editor opens from this button; on return the saved company should be filed
                // and current in the tree.
                press(customers, "btnNewCorporation");
                QVERIFY(tree->currentItem());
                QCOMPARE(tree->currentItem()->text(0), QStringLiteral("康源"));
                TShellFixture::shot(customers, QStringLiteral("c09_customer_filed"));
                press(customers, "btnOk");
            });
            press(condition, "btnChoose");
            QCOMPARE(child<QLineEdit>(condition, "edtName")->text(), QStringLiteral("康源"));
            // The code follows 0001, already taken by 绿源.
            QCOMPARE(child<QLineEdit>(condition, "edtCode")->text(), QStringLiteral("0002"));
            TShellFixture::shot(condition, QStringLiteral("c10_condition_chosen"));
            press(condition, "btnOK");
        });
        press(runner, "btnQuery");
        // Column 1 is cShortName, the second entry of the grid title.
        const TReportGridModel *m = runner->GridModel();
        for (int r = 0; r < m->rowCount(); ++r)
            listed << m->data(m->index(r, 1)).toString();
        TShellFixture::shot(module, QStringLiteral("c11_report_ran"));
        module->close();
    });
    // Opens the report module modally; the call returns only after the handler above closes it,
    // and the program should then be back at home.
    f->controller->toState(asStateReport);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(listed, QStringList{QStringLiteral("康源")});
    // Each editor says once that it saved: the contact person, then the company.
    QCOMPARE(f->messages->texts().count(QStringLiteral("数据已成功保存。")), 2);

    const int company = TShellFixture::scalar(QStringLiteral("SELECT cID FROM BaseCorporation WHERE cShortName = '康源'"));
    // The account was typed with its space, and the stored value must match it exactly.
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM BaseCompanyFinance WHERE cCompanyID = %1 AND cBankAccount = '6222 0001'")
                                       .arg(company)),
             1);
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM BaseCompanyTax WHERE cCompanyID = %1 AND cTax = '91310000X'").arg(company)), 1);
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM BaseCompanyLinkman CL JOIN BaseLinkMan LM ON CL.cLinkManID = LM.cID "
                                                  "WHERE CL.cCompanyID = %1 AND LM.cShow = '李经理' AND LM.cType = 2")
                                       .arg(company)),
             1);

    // 选择供应商 lists the provider, not the new customer.
    bool providersShown = false;
    // The provider view must list 绿源 alone, so the new customer 康源 is absent.
    WhenModal<TfmProviderSelectView>([&](TfmProviderSelectView *providers) {
        providers->resize(480, 560);
        QTRY_VERIFY_WITH_TIMEOUT(!providers->Tree()->Filling(), TestModal::kLaterMs);
        QCOMPARE(captions(providers), QStringList{QStringLiteral("绿源")});
        TShellFixture::shot(providers, QStringLiteral("c12_providers"));
        providersShown = true;
        // Rejecting the view makes SelectProvider report that nothing was picked.
        providers->reject();
    });
    QVERIFY(!SystemUtilities->GetSubBaseService()->SelectProvider(nullptr));
    // Confirms the handler really ran, because a false return alone would also result if the
    // provider view never opened.
    QVERIFY(providersShown);
}

QTEST_MAIN(tst_wCompanyScenario)
#include "tst_wCompanyScenario.moc"
