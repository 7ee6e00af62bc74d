// Items and depots reached from report conditions on the program's own windows and base-data
// service: the item condition's "..." opens 选择物料, 分级 builds "食材/肉类", 新建物料 makes
// "鸡胸肉" with a unit and an item category added on the spot, and the new item is picked; the
// depot condition on an empty database offers "-添加新项-", the depot editor saves "主仓库" with
// two places, a keeper and the company's-own mark, the combo selects it, the place condition
// lists its places, and the mark is still there when the depot is opened again. With
// KVS_SHOT_DIR set, each step leaves a picture there.
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTBaseDepot.h"
#include "uTConditionPanelManager.h"
#include "uTReportCondition.h"
#include "wBaseCorporation.h"
#include "wBaseDepot.h"
#include "wBaseInfoTree.h"
#include "wBaseItem.h"
#include "wBasePickers.h"
#include "wBaseSystemDictionary.h"
#include "wConditionPanel.h"
#include "wCompanyTree.h"
#include "wCorporationSelectView.h"
#include "wItemSelectView.h"
#include "wItemSort.h"
#include "wTvxSelectObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

class tst_wItemScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void itemFromTheItemCondition();
    void depotFromTheDepotCondition();

private:
    static void press(QWidget *w, const char *name) { click(child<QAbstractButton>(w, name)); }
    //! Answers the next node-name dialog with the name.
    static void nameNextNode(const QString &name)
    {
        WhenModal<TfmBaseInfoTree>([name](TfmBaseInfoTree *d) {
            QVERIFY(activate(d));
            typeInto(child<QLineEdit>(d, "edtTreeName"), name);
            press(d, "btnOK");
        });
    }
    //! Answers the next dictionary dialog with a code and a name.
    static void addNextDictionaryItem(const QString &code, const QString &name)
    {
        WhenModal<TfmBaseSystemDictionary>([code, name](TfmBaseSystemDictionary *d) {
            QVERIFY(activate(d));
            typeInto(child<QLineEdit>(d, "edtCode"), code);
            typeInto(child<QLineEdit>(d, "edtName"), name);
            press(d, "btnOK");
        });
    }
    static QTreeWidgetItem *node(QTreeWidget *view, const QString &caption)
    {
        const auto found = view->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    //! A report's condition form: the panels stacked in a window.
    QWidget *conditionForm(int kind, const QString &caption)
    {
        host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("查询条件"));
        host->resize(420, 90);
        auto *layout = new QVBoxLayout(host.get());
        TConditionPanelManager kinds;
        RegisterStandardConditionKinds(kinds);
        TConditionInfo info;
        info.caption = caption;
        info.kind = kind;
        info.variable = QStringLiteral("V");
        layout->addWidget(CreatePanel(kinds, info, host.get()));
        layout->addStretch(1);
        host->show();
        return host.get();
    }

    std::unique_ptr<TShellFixture> f;
    std::unique_ptr<QWidget> host;
};

void tst_wItemScenario::init()
{
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
    // As the program does at start-up: the item editor's units and categories come from it,
    // its guarantee company from the companies.
    InstallDictionaryLookup();
    InstallGuaranteeCompanyLookup();
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
}

void tst_wItemScenario::cleanup()
{
    host.reset();
    f.reset();
}

// Would break if the item condition's chooser did not reach the select view, the classification
// window could not start an empty tree, a category or the new item were filed elsewhere or
// without its count, a unit or category added on the spot were not chosen, or the picked item
// did not reach the condition.
void tst_wItemScenario::itemFromTheItemCondition()
{
    QWidget *form = conditionForm(12, QStringLiteral("物料"));
    TShellFixture::shot(form, QStringLiteral("item_01_condition"));
    bool picked = false;
    WhenModal<TfmItemSelectView>([&](TfmItemSelectView *view) {
        view->resize(420, 520);
        QTRY_VERIFY(child<QPushButton>(view, "btnOK")->isEnabled());
        TShellFixture::shot(view, QStringLiteral("item_02_empty_select_view"));
        // 分级: 食材 under the root, 肉类 under 食材.
        WhenModal<TfmItemSort>([](TfmItemSort *sort) {
            QVERIFY(activate(sort));
            auto *tree = child<QTreeWidget>(sort, "tvBaseInfoTree");
            QTRY_VERIFY(child<QPushButton>(sort, "btnNode")->isEnabled());
            clickNode(tree, tree->topLevelItem(0));
            nameNextNode(QStringLiteral("食材"));
            press(sort, "btnChildNode");
            QTRY_VERIFY(node(tree, QStringLiteral("食材")));
            clickNode(tree, node(tree, QStringLiteral("食材")));
            nameNextNode(QStringLiteral("肉类"));
            press(sort, "btnChildNode");
            QTRY_VERIFY(node(tree, QStringLiteral("肉类")));
            tree->expandAll();
            TShellFixture::shot(sort, QStringLiteral("item_03_classification"));
            press(sort, "btnClose");
        });
        press(view, "btnTreeManage");
        press(view, "btnRefresh");
        QTreeWidget *tree = view->TreeView();
        QTRY_VERIFY(node(tree, QStringLiteral("肉类")));
        QTreeWidgetItem *meat = node(tree, QStringLiteral("肉类"));
        if (!meat->parent()->isExpanded())
            clickArrow(tree, meat->parent());
        clickNode(tree, meat);
        // 新建物料: the editor, with a unit and an item category added on the spot.
        WhenModal<TfmBaseItem>([](TfmBaseItem *editor) {
            QVERIFY(activate(editor));
            typeInto(child<QLineEdit>(editor, "edtShortName"), QStringLiteral("鸡胸肉"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(child<QLineEdit>(editor, "edtGoodsName")->text(), QStringLiteral("鸡胸肉"));
            auto *units = child<QComboBox>(editor, "cboUnit");
            addNextDictionaryItem(QStringLiteral("101"), QStringLiteral("袋"));
            QVERIFY(chooseInCombo(units, QStringLiteral("-添加单位-"), true, QStringLiteral("袋")));
            QVERIFY(VerifyModalsAnswered());
            QVERIFY(activate(editor)); // as the window manager does when the dialog closes
            QVERIFY(chooseInCombo(units, QStringLiteral("千克"), false));
            addNextDictionaryItem(QStringLiteral("01"), QStringLiteral("肉类"));
            QVERIFY(chooseInCombo(child<QComboBox>(editor, "cboGoodSort"), QStringLiteral("-添加物料类别-"), false, QStringLiteral("肉类")));
            QVERIFY(VerifyModalsAnswered());
            QVERIFY(activate(editor));
            TShellFixture::shot(editor, QStringLiteral("item_04_editor"));
            auto *pages = child<QTabWidget>(editor, "pgcItem");
            clickTab(pages, pages->widget(2));
            // The guarantee company, made in the company view that "..." opens.
            WhenModal<TfmCorporationSelectView>([](TfmCorporationSelectView *companies) {
                companies->resize(480, 560);
                QTRY_VERIFY_WITH_TIMEOUT(!companies->Tree()->Filling(), TestModal::kLaterMs);
                QVERIFY(activate(companies));
                auto *tree = child<QTreeWidget>(companies, "TvwInfor");
                clickNode(tree, tree->topLevelItem(0));
                WhenModal<TfmBaseCorporation>([](TfmBaseCorporation *company) {
                    QVERIFY(activate(company));
                    typeInto(child<QLineEdit>(company, "edtShortName"), QStringLiteral("康源"));
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    auto *name = child<QLineEdit>(company, "edtName");
                    QCOMPARE(QApplication::focusWidget(), name);
                    QTest::keyClick(name, Qt::Key_End);
                    CommitText(name, QStringLiteral("食品有限公司"));
                    press(company, "btnSaveAndClose");
                });
                press(companies, "btnNewCorporation");
                TShellFixture::shot(companies, QStringLiteral("item_05_guarantee_company_view"));
                press(companies, "btnOk");
            });
            press(editor, "btnCompanySelect");
            QCOMPARE(child<QLineEdit>(editor, "edtCompanyName")->text(), QStringLiteral("康源食品有限公司"));
            TShellFixture::shot(editor, QStringLiteral("item_05_editor_shelf_life"));
            press(editor, "btnSaveAndClose");
        });
        press(view, "btnNewItem");
        QTreeWidgetItem *made = node(tree, QStringLiteral("鸡胸肉"));
        QVERIFY(made);
        QCOMPARE(made->parent()->text(0), QStringLiteral("肉类"));
        clickNode(tree, made);
        TShellFixture::shot(view, QStringLiteral("item_06_select_view"));
        picked = true;
        press(view, "btnOK");
    });
    press(form, "btnChoose");
    QVERIFY(picked);
    QCOMPARE(child<QLineEdit>(form, "edtCode")->text(), QStringLiteral("0001"));
    QCOMPARE(child<QLineEdit>(form, "edtName")->text(), QStringLiteral("鸡胸肉"));
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT cAscriptionCount FROM BaseItems WHERE cShortName = '鸡胸肉'")), 1);
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM BaseItems I JOIN BaseProductLife L ON L.cGoodsID = I.cID "
                                                  "JOIN BaseCorporation C ON C.cID = L.cCompanyID WHERE I.cShortName = '鸡胸肉' AND C.cShortName = '康源'")),
             1);
    // Each editor says once that it saved: the company, then the item.
    QCOMPARE(f->messages->texts().count(QStringLiteral("数据已成功保存。")), 2);
    TShellFixture::shot(form, QStringLiteral("item_07_condition_filled"));
}

// Would break if an empty depot table offered no add entry, the depot editor lost a place, a
// keeper or the company's-own mark, or the saved depot were not chosen in the combo.
void tst_wItemScenario::depotFromTheDepotCondition()
{
    {
        TClientDataSet ds(Engine->Connection());
        ds.SetCommandText(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES ('0007', '李库管', 1)"));
        ds.Execute();
    }
    QWidget *form = conditionForm(10, QStringLiteral("仓库"));
    QVERIFY(activate(form));
    auto *combo = child<QComboBox>(form, "cboValue");
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("-添加新项-"));
    TShellFixture::shot(form, QStringLiteral("depot_01_condition"));
    WhenModal<TfmBaseDepot>([](TfmBaseDepot *editor) {
        QVERIFY(activate(editor));
        QCOMPARE(child<QLineEdit>(editor, "edtCode")->text(), QStringLiteral("0001"));
        typeInto(child<QLineEdit>(editor, "edtShortName"), QStringLiteral("主仓库"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(child<QLineEdit>(editor, "edtName")->text(), QStringLiteral("主仓库"));
        click(child<QCheckBox>(editor, "chkIsLocal"));
        TShellFixture::shot(editor, QStringLiteral("depot_02_basic"));
        auto *tabs = child<QTabWidget>(editor, "PgcDepot");
        clickTab(tabs, tabs->widget(1));
        typeInto(child<QLineEdit>(editor, "EdtKeeperCode"), QStringLiteral("0007"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(child<QLineEdit>(editor, "EdtKeeperName")->text(), QStringLiteral("李库管"));
        typeInto(child<QLineEdit>(editor, "edtDuty"), QStringLiteral("库管员"));
        press(editor, "btnInsertKeeper");
        TShellFixture::shot(editor, QStringLiteral("depot_03_keepers"));
        clickTab(tabs, tabs->widget(2));
        for (const auto &[code, name] : {std::pair{"01", "冷藏区"}, std::pair{"02", "干货区"}}) {
            typeInto(child<QLineEdit>(editor, "edtPartCode"), QString::fromUtf8(code));
            typeInto(child<QLineEdit>(editor, "edtPartShortName"), QString::fromUtf8(name));
            typeInto(child<QLineEdit>(editor, "edtPartCapacity"), QStringLiteral("20"));
            press(editor, "btnInsertPart");
        }
        TShellFixture::shot(editor, QStringLiteral("depot_04_places"));
        press(editor, "btnSaveAndClose");
    });
    QVERIFY(chooseInCombo(combo, QStringLiteral("-添加新项-"), true, QStringLiteral("0001 主仓库")));
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(f->messages->texts().contains(QStringLiteral("数据已成功保存。")));
    TShellFixture::shot(form, QStringLiteral("depot_05_condition_filled"));
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM BaseDepotKeeper WHERE cDeleteFlag = 0")), 1);

    QWidget *places = conditionForm(11, QStringLiteral("库位"));
    auto *placeCombo = child<QComboBox>(places, "cboValue");
    QCOMPARE(placeCombo->count(), 2);
    QCOMPARE(placeCombo->itemText(1), QStringLiteral("0001 主仓库 / 02 干货区"));

    auto depot = Engine->NewObject<TBaseDepotManager>()->NewDepot();
    depot->SetID(TShellFixture::scalar(QStringLiteral("SELECT cID FROM BaseDepot")));
    QVERIFY(depot->Load());
    TfmBaseDepot reopened;
    reopened.SetDepot(depot.get());
    reopened.show();
    QVERIFY(child<QCheckBox>(&reopened, "chkIsLocal")->isChecked());
    TShellFixture::shot(&reopened, QStringLiteral("depot_06_reopened"));
}

QTEST_MAIN(tst_wItemScenario)
#include "tst_wItemScenario.moc"
