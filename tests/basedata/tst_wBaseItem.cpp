// The item editor: many part and assembly lines shown and kept on their rows, a unit the
// dictionary lost, a unit added on the spot, number fields that hold no number, the assembly
// flag, the code check of the save, and the guarantee company found by code or chosen.
#include "CompanyFixture.h"
#include "FormFixture.h"
#include "OrgFixture.h"
#include "RecordingDialogs.h"
#include "wBaseItem.h"
#include "wBasePickers.h"
#include "wTvxSelectObject.h"
#include "wTvxStringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace OrgFixture;

class tst_wBaseItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void manyPartLines();
    void manyStoredAssemblyLines();
    void partAddedAndRemovedLeavesNoRow();
    void storedUnitKept();
    void unitAddedOnTheSpot_data();
    void unitAddedOnTheSpot();
    void badNumberRefusedAndWindowStillCloses();
    void untickedAssemblyKeepsLines();
    void duplicateCodeRefused();
    void guaranteeCompanyByCodeOrChooser_data();
    void guaranteeCompanyByCodeOrChooser();

private:
    QLineEdit *edit(const char *name) const { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) const { return form->findChild<QPushButton *>(QString::fromLatin1(name)); }
    int addItem(const QString &code, const QString &name, const QString &unit = QString())
    {
        auto item = fx->db->engine()->NewObject<TBaseItem>();
        item->Clear();
        item->SetItemCode(code);
        item->SetShortName(name);
        item->SetGoodsName(name);
        item->SetUnit(unit);
        item->SetGoodSortID(7);
        item->Insert();
        return item->ID();
    }
    //! Opens the editor on a stored item (or on the new one).
    void open(int id)
    {
        form.reset();
        item = fx->db->engine()->NewObject<TBaseItemManager>()->NewItem();
        item->Clear();
        if (id > 0) {
            item->SetID(id);
            item->Load();
        }
        form = std::make_unique<TfmBaseItem>();
        form->SetItem(item.get());
    }
    void fillNew(const QString &code, const QString &name)
    {
        edit("edtItemCode")->setText(code);
        edit("edtShortName")->setText(name);
        form->edtShortNameExit();
        form->findChild<QComboBox *>(QStringLiteral("cboGoodSort"))->setCurrentIndex(0);
    }
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TBaseItem> item;
    std::unique_ptr<TfmBaseItem> form;
    TDictionaryLookup previous;
    bool addUnit = true;
};

void tst_wBaseItem::initTestCase()
{
    previous = DictionaryLookup();
    TDictionaryLookup lookup;
    lookup.Items = [](const QString &type) {
        if (type == QStringLiteral("Unit"))
            return QList<TDictionaryLookup::Item>{{1, QStringLiteral("个")}, {2, QStringLiteral("克")}};
        return QList<TDictionaryLookup::Item>{{7, QStringLiteral("肉类")}};
    };
    lookup.NewItem = [this](const QString &) -> std::optional<TDictionaryLookup::Item> {
        if (!addUnit)
            return std::nullopt;
        return TDictionaryLookup::Item{3, QStringLiteral("千克")};
    };
    SetDictionaryLookup(lookup);
    InstallGuaranteeCompanyLookup();
}

void tst_wBaseItem::cleanupTestCase()
{
    SetDictionaryLookup(previous);
    SetGuaranteeCompanyLookup({});
}

void tst_wBaseItem::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
    open(-1);
}

void tst_wBaseItem::cleanup()
{
    form.reset();
    item.reset();
    dialogs.reset();
    fx.reset();
}

// Would break when lines past the first screenful land on the hidden row of column keys (the
// column look-ups then fail) or are lost after saving and reopening.
void tst_wBaseItem::manyPartLines()
{
    const int part = addItem(QStringLiteral("0001"), QStringLiteral("配件"));
    fillNew(QStringLiteral("0002"), QStringLiteral("主件"));
    for (int i = 0; i < 25; ++i) {
        form->PartTab()->Part()->ShowChoice(part, QStringLiteral("0001"), QStringLiteral("配件"));
        edit("edtMemo")->setText(QString::number(i));
        button("btnFrameSave")->click();
    }
    TvxStringGrid *grid = form->PartTab()->Grid();
    QCOMPARE(grid->Cells(4, 25), QStringLiteral("24"));
    QCOMPARE(grid->GetColumnKey(7).toUpper(), QStringLiteral("CID"));
    button("btnSaveAndClose")->click();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseProductPart")), 25);
    open(item->ID());
    QCOMPARE(form->PartTab()->Grid()->Cells(4, 25), QStringLiteral("24"));
    QCOMPARE(form->PartTab()->Grid()->GetColumnKey(7).toUpper(), QStringLiteral("CID"));
}

// Would break when stored assembly lines past the first screenful are not shown.
void tst_wBaseItem::manyStoredAssemblyLines()
{
    const int component = addItem(QStringLiteral("0001"), QStringLiteral("部件"));
    const int id = addItem(QStringLiteral("0002"), QStringLiteral("组件"));
    for (int i = 1; i <= 25; ++i)
        fx->db->exec(QStringLiteral("INSERT INTO AssemblyAndDisassembly (cAADGoodsID, cAADPartID, cAADQry) VALUES (%1, %2, %3)")
                         .arg(id)
                         .arg(component)
                         .arg(i));
    fx->db->exec(QStringLiteral("UPDATE BaseItems SET cAssemblyAndDisassembly = 1 WHERE cID = %1").arg(id));
    open(id);
    QCOMPARE(form->AssemblyTab()->Grid()->Cells(6, 25), QStringLiteral("25"));
    QVERIFY(form->findChild<QTabWidget *>(QStringLiteral("pgcItem"))->indexOf(form->findChild<QWidget *>(QStringLiteral("tsAssemblyAndDisassembly"))) >= 0);
}

// Would break when a line added and removed before the save is written.
void tst_wBaseItem::partAddedAndRemovedLeavesNoRow()
{
    const int part = addItem(QStringLiteral("0001"), QStringLiteral("配件"));
    fillNew(QStringLiteral("0002"), QStringLiteral("主件"));
    form->PartTab()->Part()->ShowChoice(part, QStringLiteral("0001"), QStringLiteral("配件"));
    button("btnFrameSave")->click();
    TvxStringGrid *grid = form->PartTab()->Grid();
    grid->SetCurrentCell(1, 1);
    button("btnFrameEdit")->click();
    button("btnFrameDelete")->click();
    button("btnSaveAndClose")->click();
    QVERIFY(item->Stored());
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseProductPart")), 0);
}

// Would break when a unit the dictionary no longer lists is lost on save.
void tst_wBaseItem::storedUnitKept()
{
    const int id = addItem(QStringLiteral("0001"), QStringLiteral("猪肉"), QStringLiteral("斤"));
    open(id);
    QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("cboUnit"))->currentText(), QStringLiteral("斤"));
    edit("edtColor")->setText(QStringLiteral("红"));
    button("btnSaveAndClose")->click();
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cUnit FROM BaseItems WHERE cID = %1").arg(id)).toString(), QStringLiteral("斤"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cColor FROM BaseItems WHERE cID = %1").arg(id)).toString(), QStringLiteral("红"));
}

void tst_wBaseItem::unitAddedOnTheSpot_data()
{
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("index");
    QTest::newRow("added above the add entry") << true << "千克" << 2;
    QTest::newRow("cancelled: the first unit") << false << "个" << 0;
}

// Would break when a new unit lands below the add entry, is not selected, or a cancel leaves the
// add entry chosen.
void tst_wBaseItem::unitAddedOnTheSpot()
{
    QFETCH(bool, added);
    QFETCH(QString, shown);
    QFETCH(int, index);
    addUnit = added;
    auto *unit = form->findChild<QComboBox *>(QStringLiteral("cboUnit"));
    unit->setCurrentIndex(unit->count() - 1);
    form->cboUnitChange();
    QCOMPARE(unit->currentText(), shown);
    QCOMPARE(unit->currentIndex(), index);
    QCOMPARE(unit->itemText(unit->count() - 1), QStringLiteral("-添加单位-"));
    addUnit = true;
}

// Would break when a number field that holds no number is saved, raises, or keeps the window
// from closing.
void tst_wBaseItem::badNumberRefusedAndWindowStillCloses()
{
    fillNew(QStringLiteral("0001"), QStringLiteral("鸡胸肉"));
    edit("edtForwardDay")->setText(QStringLiteral("abc"));
    button("btnSaveAndClose")->click();
    QCOMPARE(fx->messages.texts().value(0), QStringLiteral("“提前期”必须是数字，请重新输入。"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseItems")), 0);
    form->show();
    button("btnClose")->click();
    QVERIFY(!form->isVisible());
}

// Would break when unticking "可组装/拆卸" removes the stored lines.
void tst_wBaseItem::untickedAssemblyKeepsLines()
{
    const int component = addItem(QStringLiteral("0001"), QStringLiteral("部件"));
    const int id = addItem(QStringLiteral("0002"), QStringLiteral("组件"));
    fx->db->exec(QStringLiteral("INSERT INTO AssemblyAndDisassembly (cAADGoodsID, cAADPartID, cAADQry) VALUES (%1, %2, 2)").arg(id).arg(component));
    fx->db->exec(QStringLiteral("UPDATE BaseItems SET cAssemblyAndDisassembly = 1 WHERE cID = %1").arg(id));
    open(id);
    form->findChild<QCheckBox *>(QStringLiteral("cbAssemblyAndDisassembly"))->click();
    button("btnSaveAndClose")->click();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cAssemblyAndDisassembly FROM BaseItems WHERE cID = %1").arg(id)), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM AssemblyAndDisassembly")), 1);
}

// Would break when a live item's code is saved a second time.
void tst_wBaseItem::duplicateCodeRefused()
{
    addItem(QStringLiteral("0001"), QStringLiteral("猪肉"));
    fillNew(QStringLiteral("0001"), QStringLiteral("牛肉"));
    button("btnSaveAndClose")->click();
    QVERIFY(form->result() != QDialog::Accepted);
    QVERIFY(fx->messages.texts().value(0).contains(QStringLiteral("编码重复，请重新输入编码。")));
    QVERIFY(!item->Stored());
}

void tst_wBaseItem::guaranteeCompanyByCodeOrChooser_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("chooserOpened");
    // Empty typed text: the operator presses "..."; empty picked: the chooser is cancelled.
    QTest::newRow("code of a live company") << "0001" << "" << "0001" << false;
    QTest::newRow("code of a deleted company: chooser") << "0003" << "0002" << "0002" << true;
    QTest::newRow("unknown code, chooser cancelled") << "9999" << "" << "" << true;
    QTest::newRow("chosen with the button") << "" << "0002" << "0002" << true;
}

// Would break when a typed code does not find its live company, finds a deleted one, the chooser
// is not opened (or not for any company), or the company chosen is not the one saved and shown
// again on reopening.
void tst_wBaseItem::guaranteeCompanyByCodeOrChooser()
{
    QFETCH(QString, typed);
    QFETCH(QString, picked);
    QFETCH(QString, shown);
    QFETCH(bool, chooserOpened);
    TTestDatabase &db = *fx->db;
    QMap<QString, int> ids;
    ids[QStringLiteral("0001")] = CompanyFixture::AddCompany(db, QStringLiteral("0001"), QStringLiteral("康源"), true, false);
    ids[QStringLiteral("0002")] = CompanyFixture::AddCompany(db, QStringLiteral("0002"), QStringLiteral("绿源"), false, true);
    auto gone = db.engine()->NewObject<TBaseCorporationManager>()->FindByID(
        CompanyFixture::AddCompany(db, QStringLiteral("0003"), QStringLiteral("旧户"), true, false));
    gone->Delete();
    dialogs->onSelectCompany = [&](int) -> std::unique_ptr<TDataObjectRoot> {
        if (picked.isEmpty())
            return nullptr;
        return db.engine()->NewObject<TBaseCorporationManager>()->FindByID(ids.value(picked));
    };

    fillNew(QStringLiteral("0010"), QStringLiteral("鸡胸肉"));
    if (typed.isEmpty()) {
        form->btnCompanySelectClick();
    } else {
        edit("edtCompanyCode")->setText(typed);
        edit("edtCompanyCode")->setModified(true);
        form->edtCompanyCodeExit();
    }
    QCOMPARE(dialogs->calls.contains(QStringLiteral("select company 1")), chooserOpened);
    QCOMPARE(edit("edtCompanyCode")->text(), shown);
    button("btnSaveAndClose")->click();
    QVERIFY(item->Stored());
    const int saved = fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseProductLife WHERE cCompanyID > 0"));
    if (shown.isEmpty()) {
        QCOMPARE(saved, 0);
    } else {
        QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cCompanyID FROM BaseProductLife WHERE cGoodsID = %1").arg(item->ID())), ids.value(shown));
        open(item->ID());
        QCOMPARE(edit("edtCompanyCode")->text(), shown);
        QCOMPARE(edit("edtCompanyName")->text(), shown == QStringLiteral("0001") ? QStringLiteral("康源") : QStringLiteral("绿源"));
    }
}

QTEST_MAIN(tst_wBaseItem)
#include "tst_wBaseItem.moc"
