// The company and contact select views: each view lists only the live companies of its kind,
// OK only on the node it picks (with the view's own texts), and a new company or contact person
// filed at the chosen place in the transaction of its editor's save.
#include "CompanyFixture.h"
#include "FormFixture.h"
#include "Hand.h"
#include "RealMessageBoxes.h"
#include "RecordingDialogs.h"
#include "TestModal.h"
#include "wBaseCorporation.h"
#include "wCompanyTree.h"
#include "wCorporationSelectView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace OrgFixture;
using namespace CompanyFixture;

class tst_wCorporationSelectView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void viewsListLiveCompaniesOfTheirKind_data();
    void viewsListLiveCompaniesOfTheirKind();
    void okOnlyOnTheNodeItPicks_data();
    void okOnlyOnTheNodeItPicks();
    void findWalksForward_data();
    void findWalksForward();
    void newCompanyFiledUnderThePlace_data();
    void newCompanyFiledUnderThePlace();
    void newCompanyLeadsToOk_data();
    void newCompanyLeadsToOk();
    void newContactFiledAtThePlace_data();
    void newContactFiledAtThePlace();
    void failedFilingLeavesNoPerson();

private:
    static QTreeWidget *treeOf(QWidget *view) { return view->findChild<QTreeWidget *>(QStringLiteral("TvwInfor")); }
    static QTreeWidgetItem *node(QWidget *view, const QString &caption);
    static QStringList captions(QWidget *view);
    template <typename View>
    void load(View &view)
    {
        view.EnsureLoaded();
        QTRY_VERIFY(!view.Tree()->Filling());
    }
    //! The editor as a test's operator uses it: a new contact person with that name, saved.
    void saveContactAs(const QString &code, const QString &show);
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    int kangyuan = 0, folderRow = 0;
};

void tst_wCorporationSelectView::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
    TTestDatabase &db = *fx->db;
    // 康源: customer and provider; 绿源: provider; 外协: outsourcing unit; 旧户: a deleted customer.
    kangyuan = AddCompany(db, QStringLiteral("0001"), QStringLiteral("康源"), true, true);
    const int lvyuan = AddCompany(db, QStringLiteral("0002"), QStringLiteral("绿源"), false, true);
    const int waixie = AddCompany(db, QStringLiteral("0003"), QStringLiteral("外协"), false, false, true);
    auto old = db.engine()->NewObject<TBaseCorporation>();
    old->SetCode(QStringLiteral("0004"));
    old->SetShortName(QStringLiteral("旧户"));
    old->SetName(QStringLiteral("旧户"));
    old->SetIsClient(true);
    old->Insert();
    old->Delete();
    const int li = AddContact(db, QStringLiteral("0101"), QStringLiteral("李经理"));
    folderRow = AddCompanyNode(db, 0, QStringLiteral("本市"), -1, 1);
    const int kangRow = AddCompanyNode(db, folderRow, QStringLiteral("康源"), kangyuan, cnkCompany);
    AddCompanyNode(db, folderRow, QStringLiteral("绿源"), lvyuan, cnkCompany);
    AddCompanyNode(db, 0, QStringLiteral("外协"), waixie, cnkCompany);
    AddCompanyNode(db, folderRow, QStringLiteral("旧户"), old->ID(), cnkCompany);
    AddCompanyNode(db, kangRow, QStringLiteral("李经理"), li, cnkContact);
}

void tst_wCorporationSelectView::cleanup()
{
    dialogs.reset();
    fx.reset();
}

QTreeWidgetItem *tst_wCorporationSelectView::node(QWidget *view, const QString &caption)
{
    if (caption == QStringLiteral("root"))
        return treeOf(view)->topLevelItem(0);
    return nodeNamed(treeOf(view), caption);
}

QStringList tst_wCorporationSelectView::captions(QWidget *view)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(treeOf(view)); *it; ++it) {
        if ((*it)->parent())
            out << (*it)->text(0);
    }
    return out;
}

void tst_wCorporationSelectView::viewsListLiveCompaniesOfTheirKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("companies") << int(ckCompany) << QStringList{"本市", "康源", "绿源", "外协"};
    QTest::newRow("customers") << int(ckCustomer) << QStringList{"本市", "康源"};
    QTest::newRow("providers") << int(ckProvider) << QStringList{"本市", "康源", "绿源"};
    QTest::newRow("outsourcing units") << int(ckDepositary) << QStringList{"本市", "外协"};
    QTest::newRow("contacts") << 0 << QStringList{"本市", "康源", "李经理", "绿源", "外协"};
}

// Would break on a statement an engine refuses (the tree would stay empty without a word), a
// role filter dropped, a deleted company listed, or a company view showing contact persons.
void tst_wCorporationSelectView::viewsListLiveCompaniesOfTheirKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    if (kind == 0) {
        TfmLinkManSelectView view(fx->db->connection());
        load(view);
        QCOMPARE(captions(&view), shown);
        return;
    }
    auto view = NewCompanySelectView(kind, fx->db->connection());
    load(*view);
    QCOMPARE(captions(view.get()), shown);
    QCOMPARE(treeOf(view.get())->topLevelItem(0)->text(0), QStringLiteral("往来单位"));
}

void tst_wCorporationSelectView::okOnlyOnTheNodeItPicks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("message"); // empty: chosen
    QTest::newRow("customer, nothing selected") << int(ckCustomer) << QString() << "请选择客户信息信息。";
    QTest::newRow("customer, the root") << int(ckCustomer) << "root" << "该节点不是客户项，请选择客户信息。";
    QTest::newRow("provider, a folder") << int(ckProvider) << "本市" << "该节点不是供应商，请选择供应商信息。";
    QTest::newRow("company, nothing selected") << int(ckCompany) << QString() << "请选择往来单位信息信息。";
    QTest::newRow("outsourcing unit, the root") << int(ckDepositary) << "root" << "该节点不是委外单位，请选择委外单位信息。";
    QTest::newRow("customer, a customer") << int(ckCustomer) << "康源" << "";
    QTest::newRow("contact, a company") << 0 << "康源" << "该节点不是联系人，请选择联系人信息。";
    QTest::newRow("contact, nothing selected") << 0 << QString() << "请选择联系人信息信息。";
    QTest::newRow("contact, a contact") << 0 << "李经理" << "";
}

// Would break if a folder's or a company's key could come back as the picked record's.
void tst_wCorporationSelectView::okOnlyOnTheNodeItPicks()
{
    QFETCH(int, kind);
    QFETCH(QString, selected);
    QFETCH(QString, message);
    std::unique_ptr<TBaseForm> form;
    if (kind == 0) {
        auto view = std::make_unique<TfmLinkManSelectView>(fx->db->connection());
        load(*view);
        form = std::move(view);
    } else {
        auto view = NewCompanySelectView(kind, fx->db->connection());
        load(*view);
        form = std::move(view);
    }
    TRealMessageBoxes boxes;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    activate(form.get());
    QTreeWidget *tree = treeOf(form.get());
    if (selected.isEmpty())
        tree->setCurrentItem(nullptr);
    else
        clickNode(tree, node(form.get(), selected));
    auto *ok = form->findChild<QAbstractButton *>(kind == 0 ? QStringLiteral("btnEditW") : QStringLiteral("btnOk"));
    if (message.isEmpty()) {
        tabInto(ok);
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        if (auto *contacts = qobject_cast<TfmLinkManSelectView *>(form.get()))
            QCOMPARE(contacts->SelectedLinkManID(), fx->scalarInt(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0101'")));
        else
            QCOMPARE(static_cast<TfmCompanySelectView *>(form.get())->SelectedID(), kangyuan);
        return;
    }
    // Refused, the view stays open with the focus in the tree, where the next keys choose.
    QCOMPARE(enterAnsweringBox(ok), message);
    QVERIFY(form->isVisible());
    QCOMPARE(form->result(), 0);
    QCOMPARE(QApplication::focusWidget(), tree);
}

void tst_wCorporationSelectView::findWalksForward_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // empty: "已搜索到最后。"
    QTest::newRow("after the selection") << "root" << "源" << "康源";
    QTest::newRow("the next match after a match") << "康源" << "源" << "绿源";
    QTest::newRow("only before the selection") << "绿源" << "康" << "";
    QTest::newRow("empty text finds nothing") << "root" << "" << "";
}

// Would break if the search started over at the top or matched the selected node itself.
void tst_wCorporationSelectView::findWalksForward()
{
    QFETCH(QString, from);
    QFETCH(QString, text);
    QFETCH(QString, found);
    TfmProviderSelectView view(fx->db->connection());
    load(view);
    treeOf(&view)->setCurrentItem(node(&view, from));
    view.findChild<QLineEdit *>(QStringLiteral("edtNodeFindName"))->setText(text);
    view.btnNodeFindClick();
    if (found.isEmpty()) {
        QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("已搜索到最后。")});
        QCOMPARE(treeOf(&view)->currentItem(), node(&view, from));
    } else {
        QCOMPARE(treeOf(&view)->currentItem()->text(0), found);
    }
}

void tst_wCorporationSelectView::newCompanyFiledUnderThePlace_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("parent"); // of the new node
    QTest::newRow("saved, a folder selected") << "本市" << true << "本市";
    QTest::newRow("saved, a company selected: beside it") << "康源" << true << "本市";
    QTest::newRow("saved, nothing selected: under the root") << QString() << true << "往来单位";
    QTest::newRow("cancelled") << "本市" << false << QString();
}

// Would break if a cancelled editor left a node, the node went elsewhere than the chosen place,
// the company were not a customer in the customer view, or the node needed a refresh to show.
void tst_wCorporationSelectView::newCompanyFiledUnderThePlace()
{
    QFETCH(QString, selected);
    QFETCH(bool, saved);
    QFETCH(QString, parent);
    dialogs->onCompany = [&](TDataObjectRoot *record, int kind) {
        if (!saved)
            return false;
        auto *c = static_cast<TBaseCorporation *>(record);
        c->SetCode(QStringLiteral("0010"));
        c->SetShortName(QStringLiteral("新客户"));
        c->SetName(QStringLiteral("新客户"));
        c->SetIsClient(kind == ckCustomer);
        c->Insert();
        return true;
    };
    TfmCustomerSelectView view(fx->db->connection());
    load(view);
    treeOf(&view)->setCurrentItem(selected.isEmpty() ? nullptr : node(&view, selected));
    const int nodesBefore = fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cTypeID = 6"));
    view.btnNewCorporationClick();
    QCOMPARE(dialogs->calls, QStringList{QStringLiteral("company 2")});
    if (!saved) {
        QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cTypeID = 6")), nodesBefore);
        QVERIFY(!node(&view, QStringLiteral("新客户")));
        return;
    }
    QTreeWidgetItem *made = node(&view, QStringLiteral("新客户"));
    QVERIFY(made);
    QCOMPARE(made->parent()->text(0), parent);
    QCOMPARE(treeOf(&view)->currentItem(), made);
    QCOMPARE(fx->messages.texts(), QStringList()); // the editor says it saved
    view.btnOkClick();
    QCOMPARE(view.result(), int(QDialog::Accepted));
    // The node is stored: a refresh shows it again.
    view.btnRefreshClick();
    QTRY_VERIFY(!view.Tree()->Filling());
    QVERIFY(node(&view, QStringLiteral("新客户")));
}

void tst_wCorporationSelectView::newCompanyLeadsToOk_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("新建 by Enter") << false;
    QTest::newRow("新建 clicked") << true;
}

// Would break if 新建 clicked left the focus on 新建 after the new company was saved, where the next
// Enter opened another blank editor, instead of on 确定 with the new company's node selected, as
// the keys leave it.
void tst_wCorporationSelectView::newCompanyLeadsToOk()
{
    QFETCH(bool, byMouse);
    // The company editor as the base-data service shows it.
    dialogs->onCompany = [](TDataObjectRoot *record, int kind) {
        TfmBaseCorporation editor(QApplication::activeWindow());
        editor.SetCorporation(static_cast<TBaseCorporation *>(record));
        editor.SetKind(kind);
        editor.SetListButtonsVisible(false);
        return editor.exec() == QDialog::Accepted;
    };
    TfmCustomerSelectView view(fx->db->connection());
    view.resize(480, 560);
    view.show();
    QVERIFY(activate(&view));
    load(view);
    clickNode(treeOf(&view), node(&view, QStringLiteral("本市")));
    auto *newButton = child<QPushButton>(&view, "btnNewCorporation");
    WhenModal<TfmBaseCorporation>([](TfmBaseCorporation *editor) {
        QVERIFY(activate(editor));
        typeInto(child<QLineEdit>(editor, "edtShortName"), QStringLiteral("新客户"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        click(child<QPushButton>(editor, "btnSaveAndClose"));
    });
    if (byMouse) {
        click(newButton);
    } else {
        QVERIFY(tabTo(newButton));
        press(Qt::Key_Return);
    }
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(activate(&view));
    const int made = fx->scalarInt(QStringLiteral("SELECT cID FROM BaseCorporation WHERE cShortName = '新客户'"));
    QVERIFY(made > 0);
    QVERIFY(treeOf(&view)->currentItem());
    QCOMPARE(treeOf(&view)->currentItem()->text(0), QStringLiteral("新客户"));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&view, "btnOk"));
    // The next Enter takes the new company; no second editor opens.
    press(Qt::Key_Return);
    QCOMPARE(view.result(), int(QDialog::Accepted));
    QCOMPARE(view.SelectedID(), made);
    QCOMPARE(dialogs->calls, QStringList{QStringLiteral("company 2")});
}

void tst_wCorporationSelectView::saveContactAs(const QString &code, const QString &show)
{
    dialogs->onLinkMan = [code, show](TDataObjectRoot *record) {
        auto *p = static_cast<TBaseLinkMan *>(record);
        p->SetCode(code);
        p->SetShow(show);
        // As the contact editor does: a failed save is said and the editor stays.
        try {
            p->Insert();
            return true;
        } catch (const std::exception &e) {
            Messages().Show(TMessageSink::Kind::Warning, QStringLiteral("联系人"), QString::fromUtf8(e.what()));
            return false;
        }
    };
}

void tst_wCorporationSelectView::newContactFiledAtThePlace_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("entries"); // of the new person at 康源
    QTest::newRow("under a company") << "康源" << "康源" << 1;
    QTest::newRow("beside a contact") << "李经理" << "康源" << 1;
    QTest::newRow("under the root") << "root" << "往来单位" << 0;
}

// Would break if a contact filed under a company were not its contact, its filing count stayed
// 0, or the person kept no node.
void tst_wCorporationSelectView::newContactFiledAtThePlace()
{
    QFETCH(QString, selected);
    QFETCH(QString, parent);
    QFETCH(int, entries);
    saveContactAs(QStringLiteral("0102"), QStringLiteral("赵会计"));
    TfmLinkManSelectView view(fx->db->connection());
    load(view);
    treeOf(&view)->setCurrentItem(node(&view, selected));
    view.btnNewEmployeeClick();
    QTreeWidgetItem *made = node(&view, QStringLiteral("赵会计"));
    QVERIFY(made);
    QCOMPARE(made->parent()->text(0), parent);
    const int person = fx->scalarInt(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0102'"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cType FROM BaseLinkMan WHERE cID = %1").arg(person)), int(lmtContact));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cAscriptionCount FROM BaseLinkMan WHERE cID = %1").arg(person)), 1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseCompanyLinkman WHERE cLinkManID = %1 AND cCompanyID = %2")
                               .arg(person)
                               .arg(kangyuan)),
             entries);
    view.btnEditWClick();
    QCOMPARE(view.SelectedLinkManID(), person);
}

// Would break if the person row written by the editor stayed when its filing failed (a person
// without a node, which nobody could reach or delete, blocking its name), or if a cancelled
// editor left anything behind.
void tst_wCorporationSelectView::failedFilingLeavesNoPerson()
{
    TfmLinkManSelectView view(fx->db->connection());
    load(view);
    treeOf(&view)->setCurrentItem(node(&view, QStringLiteral("康源")));
    const int people = fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseLinkMan"));
    view.btnNewEmployeeClick(); // the operator cancels the editor
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseLinkMan")), people);

    Refuse(*fx->db, QStringLiteral("BaseInfoTree"), QStringLiteral("INSERT"), QStringLiteral("NEW.cCombinedTypeID = 2"));
    saveContactAs(QStringLiteral("0102"), QStringLiteral("赵会计"));
    view.btnNewEmployeeClick();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseLinkMan")), people);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseCompanyLinkman")), 0);
    QVERIFY(!node(&view, QStringLiteral("赵会计")));
    QCOMPARE(fx->messages.texts().size(), 1);
    QVERIFY(fx->messages.texts().front().contains(QStringLiteral("添加联系人节点时出现错误。")));
}

QTEST_MAIN(tst_wCorporationSelectView)
#include "tst_wCorporationSelectView.moc"
