// The depot editor and the depot picker: the proposed code, keepers and places edited in memory
// and saved with the depot, a failed save that keeps the window open, the company's-own mark,
// a bad area, and the picker's add entry on an empty table.
#include "FormFixture.h"
#include "OrgFixture.h"
#include "RecordingDialogs.h"
#include "wBaseDepot.h"
#include "wBasePickers.h"
#include "wTvxStringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace OrgFixture;

class tst_wBaseDepot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newDepotShowsNextCode();
    void keepers();
    void placeCodes_data();
    void placeCodes();
    void failedSaveKeepsWindowOpen();
    void localMarkSurvivesReopenAndNewStartsClear();
    void badAreaRefusedAndWindowStillCloses();
    void pickerAddsOnEmptyTable();

private:
    QLineEdit *edit(const char *name) const { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) const { return form->findChild<QPushButton *>(QString::fromLatin1(name)); }
    void fillBasics(const QString &shortName)
    {
        edit("edtShortName")->setText(shortName);
        form->edtShortNameExit();
    }
    void addPlace(const QString &code, const QString &name)
    {
        edit("edtPartCode")->setText(code);
        edit("edtPartShortName")->setText(name);
        button("btnInsertPart")->click();
    }
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TBaseDepot> depot;
    std::unique_ptr<TfmBaseDepot> form;
};

void tst_wBaseDepot::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
    depot = fx->db->engine()->NewObject<TBaseDepotManager>()->NewDepot();
    form = std::make_unique<TfmBaseDepot>();
    form->SetDepot(depot.get());
}

void tst_wBaseDepot::cleanup()
{
    form.reset();
    depot.reset();
    dialogs.reset();
    fx.reset();
}

// Would break when a new depot shows no code (or a taken one) or the caption is wrong.
void tst_wBaseDepot::newDepotShowsNextCode()
{
    fx->db->exec(QStringLiteral("INSERT INTO BaseDepot (cCode, cShortName) VALUES ('0001', '旧仓')"));
    auto fresh = fx->db->engine()->NewObject<TBaseDepotManager>()->NewDepot();
    TfmBaseDepot second;
    second.SetDepot(fresh.get());
    QCOMPARE(second.findChild<QLineEdit *>(QStringLiteral("edtCode"))->text(), QStringLiteral("0002"));
    QCOMPARE(second.windowTitle(), QStringLiteral(" - 仓库属性"));
}

// Would break when a keeper without an employee is taken, or keepers past the first screenful
// are not shown.
void tst_wBaseDepot::keepers()
{
    button("btnInsertKeeper")->click();
    QCOMPARE(fx->messages.texts().value(0), QStringLiteral("请选择一个库管员，再重试。"));
    QVERIFY(depot->Keepers().empty());
    const int employee = AddEmployee(*fx->db, QStringLiteral("0007"), QStringLiteral("李库管"), -1);
    for (int i = 0; i < 20; ++i) {
        form->KeeperTab()->Keeper()->ShowPerson(employee);
        button("btnInsertKeeper")->click();
    }
    QCOMPARE(depot->Keepers().size(), size_t(20));
    TvxStringGrid *grid = form->findChild<TvxStringGrid *>(QStringLiteral("grdKeeper"));
    QCOMPARE(grid->Cells(2, 20), QStringLiteral("李库管"));
}

void tst_wBaseDepot::placeCodes_data()
{
    QTest::addColumn<bool>("removeFirst");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("places");
    QTest::newRow("live code refused") << false << "该库位已经存在！请重新输入后再重试。" << 1;
    QTest::newRow("removed code revived") << true << "" << 1;
}

// Would break when a place code is taken twice in a depot, or a removed place entered again
// becomes a second place instead of coming back.
void tst_wBaseDepot::placeCodes()
{
    QFETCH(bool, removeFirst);
    QFETCH(QString, message);
    QFETCH(int, places);
    addPlace(QStringLiteral("01"), QStringLiteral("冷藏区"));
    if (removeFirst) {
        form->PartTab()->Grid()->SetCurrentCell(1, 1);
        button("btnEditPart")->click();
        button("btnDelPart")->click();
    }
    addPlace(QStringLiteral("01"), QStringLiteral("冷冻区"));
    QCOMPARE(fx->messages.texts().value(0), message);
    QCOMPARE(int(depot->Parts().size()), places);
    QCOMPARE(depot->Parts()[0]->DeleteFlag(), false);
    QCOMPARE(depot->Parts()[0]->cShortName(), removeFirst ? QStringLiteral("冷冻区") : QStringLiteral("冷藏区"));
}

// Would break when a failing place write is reported as saved, closes the window or leaves the
// depot half stored, or when the retry writes nothing.
void tst_wBaseDepot::failedSaveKeepsWindowOpen()
{
    Refuse(*fx->db, QStringLiteral("BaseDepotPart"), QStringLiteral("INSERT"), QStringLiteral("1 = 1"));
    fillBasics(QStringLiteral("主仓库"));
    addPlace(QStringLiteral("01"), QStringLiteral("冷藏区"));
    button("btnSaveAndClose")->click();
    QVERIFY(form->result() != QDialog::Accepted);
    QVERIFY(fx->messages.texts().value(0).startsWith(QStringLiteral("保存数据出现错误，请重试。")));
    QVERIFY(!fx->messages.texts().contains(QStringLiteral("数据已成功保存。")));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseDepot")), 0);
    fx->db->exec(fx->db->isPostgres() ? QStringLiteral("DROP TRIGGER refuse_basedepotpart_insert ON BaseDepotPart")
                                      : QStringLiteral("DROP TRIGGER refuse_basedepotpart_insert"));
    button("btnSaveAndClose")->click();
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseDepotPart")), 1);
}

// Would break when "本公司仓库" is not stored, or save-and-new carries it to the next depot.
void tst_wBaseDepot::localMarkSurvivesReopenAndNewStartsClear()
{
    fillBasics(QStringLiteral("主仓库"));
    form->findChild<QCheckBox *>(QStringLiteral("chkIsLocal"))->setChecked(true);
    button("btnSaveAndNew")->click();
    QVERIFY(!form->findChild<QCheckBox *>(QStringLiteral("chkIsLocal"))->isChecked());
    QCOMPARE(edit("edtCode")->text(), QStringLiteral("0002"));
    const int id = fx->scalarInt(QStringLiteral("SELECT cID FROM BaseDepot WHERE cCode = '0001'"));
    auto reopened = fx->db->engine()->NewObject<TBaseDepotManager>()->NewDepot();
    reopened->SetID(id);
    reopened->Load();
    TfmBaseDepot again;
    again.SetDepot(reopened.get());
    QVERIFY(again.findChild<QCheckBox *>(QStringLiteral("chkIsLocal"))->isChecked());
}

// Would break when a non-numeric area is saved, raises, or keeps the window from closing.
void tst_wBaseDepot::badAreaRefusedAndWindowStillCloses()
{
    fillBasics(QStringLiteral("主仓库"));
    edit("edtArea")->setText(QStringLiteral("abc"));
    button("btnSaveAndClose")->click();
    QCOMPARE(fx->messages.texts().value(0), QStringLiteral("面积必须是数字，请重新输入。"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM BaseDepot")), 0);
    fx->messages.sink().answers = {TMessageSink::Yes};
    form->show();
    button("btnClose")->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("数据已更改但还没有保存，确认要关闭吗？"));
}

// Would break when an empty depot table offers no add entry, or a depot saved from it is not
// selected.
void tst_wBaseDepot::pickerAddsOnEmptyTable()
{
    QComboBox combo;
    TvxComboBox_BaseDepot picker(&combo, 1);
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.itemText(0), QStringLiteral("-添加新项-"));
    dialogs->onDepot = [](TDataObjectRoot *record) {
        auto *d = dynamic_cast<TBaseDepot *>(record);
        d->SetCode(QStringLiteral("0001"));
        d->SetShortName(QStringLiteral("主仓库"));
        return d->Insert();
    };
    combo.setCurrentIndex(0);
    picker.ComboSelect();
    QCOMPARE(combo.currentText(), QStringLiteral("0001 主仓库"));
    QVERIFY(picker.SelectedKey() > 0);
}

QTEST_MAIN(tst_wBaseDepot)
#include "tst_wBaseDepot.moc"
