// The evaluation item forms: the list with its embedded editor, the item editor with its inline
// range editor, the unit picker that keeps a stored unit, system items, and the rights.
#include "WindowServiceFixture.h"
#include "Hand.h"
#include "TypeText.h"
#include "uTExamineItem.h"
#include "wExamineItem.h"
#include "wExamineItemManager.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {
//! The data rows of a list grid that hold a record.
int filledRows(TvxStringGrid *grid)
{
    int n = 0;
    for (int row = 1; row < grid->RowCount() - 1; ++row)
        n += grid->GetCellByKey(QStringLiteral("@cID"), row).trimmed().isEmpty() ? 0 : 1;
    return n;
}
} // namespace

class tst_wExamineItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newItemWithRangesSavedOnce();
    void tooLongTextNamesItsField();
    void emptyRangeGridIsRefused();
    void rangeEditor_data();
    void rangeEditor();
    void deletedRangeGoesAtTheNextSave();
    void seededItemSavedUnchanged_data();
    void seededItemSavedUnchanged();
    void systemItem();
    void percentFillsAnEmptyUnit_data();
    void percentFillsAnEmptyUnit();
    void rights_data();
    void rights();
    void listFollowsTheEditor();
    void rangeChangedByKeyboard();
    void rangeTakenUpByMouse();
    void enterWalkKeepsTheNote();

private:
    template <typename T>
    T *child(QWidget *form, const char *name) const
    {
        T *w = form->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    //! An editor on the item of the given keyword (its row in the opened list), or a new one.
    void openEditor(const QString &keyword = QString());
    void addRange(const QString &min, const QString &max, const QString &result, const QString &referTo = QString());
    //! The BMI item's editor shown and active; the grid row of its range 超重 (-1 when not there).
    int showOverweightRange();
    QStringList gridRow(int row) const;
    int count(const QString &sql) { return fx->scalarInt(sql); }

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TExamineItemManager> manager;
    std::unique_ptr<TfmExamineItem> form;
    QList<int> callbackRows;
    QList<bool> callbackRecords;
};

void tst_wExamineItem::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smExamineItem] = kAllPrivileges;
    TTestDatabase *db = fx->db.get();
    manager = db->engine()->NewObject<TExamineItemManager>();
    callbackRows.clear();
    callbackRecords.clear();
}

void tst_wExamineItem::cleanup()
{
    form.reset();
    manager.reset();
    fx.reset();
}

void tst_wExamineItem::openEditor(const QString &keyword)
{
    form.reset();
    int row = -1;
    if (!keyword.isEmpty()) {
        QCOMPARE(manager->ExamineItems()->Open(), 0);
        QVERIFY(manager->ExamineItems()->DataSet()->Locate(QStringLiteral("cKeyword"), keyword));
        row = manager->ExamineItems()->DataSet()->RecNo() + 1;
    }
    form = std::make_unique<TfmExamineItem>(
        nullptr, manager.get(),
        [this](TDataObjectRoot *record, int &r) {
            callbackRows << r;
            callbackRecords << (record != nullptr);
        },
        row);
}

void tst_wExamineItem::addRange(const QString &min, const QString &max, const QString &result, const QString &referTo)
{
    child<QLineEdit>(form.get(), "edtReferTo")->setText(referTo);
    child<TvxCurEdit>(form.get(), "edtMin")->setText(min);
    child<TvxCurEdit>(form.get(), "edtMax")->setText(max);
    child<QLineEdit>(form.get(), "edtResult")->setText(result);
    child<QToolButton>(form.get(), "btnDetailSave")->click();
}

int tst_wExamineItem::showOverweightRange()
{
    openEditor(QStringLiteral("BMI"));
    form->show();
    if (!activate(form.get()))
        return -1;
    auto *grid = child<TvxStringGrid>(form.get(), "grdDetails");
    for (int row = 1; row < grid->RowCount() - 1; ++row)
        if (grid->GetCellByKey(QStringLiteral("cResult"), row) == QStringLiteral("超重"))
            return row;
    return -1;
}

QStringList tst_wExamineItem::gridRow(int row) const
{
    auto *grid = child<TvxStringGrid>(form.get(), "grdDetails");
    QStringList cells;
    for (const char *key : {"cReferTo", "cIsLevel", "#cMin", "#cMax", "cResult"})
        cells << grid->GetCellByKey(QLatin1String(key), row);
    return cells;
}

// Breaks when a new item or its ranges are not stored, the second save inserts again, or the
// creator stamp is lost.
void tst_wExamineItem::newItemWithRangesSavedOnce()
{
    openEditor();
    child<QLineEdit>(form.get(), "edtItemName")->setText(QStringLiteral("握力"));
    child<QCheckBox>(form.get(), "cbIsLevel")->setChecked(true);
    addRange(QStringLiteral("25"), QStringLiteral("100"), QStringLiteral("正常"), QStringLiteral("男"));
    addRange(QStringLiteral("0"), QStringLiteral("25"), QStringLiteral("肌力下降"), QStringLiteral("男"));
    child<QToolButton>(form.get(), "btnSaveAndClose")->click();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("营养评价信息保存成功！")});
    const int id = form->Item()->ID();
    QVERIFY(id > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem_Details WHERE cItemID = %1").arg(id)), 2);
    QCOMPARE(count(QStringLiteral("SELECT cCreator_ID FROM TExamineItem WHERE cID = %1").arg(id)), fx->op->key);
    TExamineItem stored;
    stored.SetConnection(fx->db->connection());
    stored.Connect();
    stored.SetID(id);
    stored.Load();
    QCOMPARE(stored.Evaluate(QStringLiteral("男"), 30), QStringLiteral("正常"));
    QCOMPARE(stored.GetReferenceText(QStringLiteral("男")), QStringLiteral("正常[25, 100)"));

    child<QLineEdit>(form.get(), "edtItemName")->setText(QStringLiteral("握力(kg)"));
    child<QToolButton>(form.get(), "btnSaveAndClose")->click();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem WHERE cItemName LIKE '握力%'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem_Details WHERE cItemID = %1").arg(id)), 2);
    QCOMPARE(callbackRows.size(), 2);
}

// Breaks when a text longer than its column is refused naming the column (cItemNote) instead of
// the field's caption on the form, or is stored.
void tst_wExamineItem::tooLongTextNamesItsField()
{
    openEditor();
    QTest::keyClicks(child<QLineEdit>(form.get(), "edtItemName"), QStringLiteral("grip"));
    addRange(QStringLiteral("25"), QStringLiteral("100"), QStringLiteral("正常"));
    QTest::keyClicks(child<QPlainTextEdit>(form.get(), "mmoNote"), QString(1001, QLatin1Char('a')));
    QTest::mouseClick(child<QToolButton>(form.get(), "btnSaveAndClose"), Qt::LeftButton);
    const QString said = fx->messages.texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(QStringLiteral("“说明”有1001个字符")) && !said.contains(QStringLiteral("cItemNote")), qPrintable(said));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem WHERE cItemName = 'grip'")), 0);
}

// Breaks when an item without ranges is written, or the refusal comes with a second message.
void tst_wExamineItem::emptyRangeGridIsRefused()
{
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem"));
    openEditor();
    child<QLineEdit>(form.get(), "edtItemName")->setText(QStringLiteral("无明细项目"));
    child<QToolButton>(form.get(), "btnSaveAndClose")->click();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("无明细数据，不能保存！")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem")), before);
    QVERIFY(callbackRows.isEmpty());
}

void tst_wExamineItem::rangeEditor_data()
{
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("warning");
    QTest::newRow("equal bounds accepted") << "5" << "5" << "空区间" << QString();
    QTest::newRow("no lower bound") << "" << "5" << "正常" << "<测试值下限>不允许是空值！";
    QTest::newRow("no upper bound") << "1" << "" << "正常" << "<测试值上限>不允许是空值！";
    QTest::newRow("bounds reversed") << "9" << "5" << "正常" << "<测试值下限>大于<测试值上限>，请检查输入是否正确！";
    QTest::newRow("no result") << "1" << "5" << "" << "<评价结果>不允许是空值！！";
}

// Breaks when the range editor lets an incomplete or reversed range into the grid, refuses
// equal bounds, or a cancelled edit changes the row.
void tst_wExamineItem::rangeEditor()
{
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, result);
    QFETCH(QString, warning);
    openEditor();
    addRange(min, max, result);
    QCOMPARE(fx->messages.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
    auto *grid = child<TvxStringGrid>(form.get(), "grdDetails");
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cResult"), 1), warning.isEmpty() ? result : QString());
    if (!warning.isEmpty())
        return;
    // 修改 then 取消 leaves the row as it was and the editor empty.
    const QStringList before = gridRow(1);
    grid->SetCurrentCell(1, 1);
    auto *edit = child<QToolButton>(form.get(), "btnDetailEdit");
    edit->click();
    QCOMPARE(edit->text(), QStringLiteral("取消"));
    QVERIFY(!child<QToolButton>(form.get(), "btnDetailDelete")->isEnabled());
    child<QLineEdit>(form.get(), "edtResult")->setText(QStringLiteral("改过"));
    edit->click();
    QCOMPARE(edit->text(), QStringLiteral("修改"));
    QCOMPARE(gridRow(1), before);
    QVERIFY(child<QLineEdit>(form.get(), "edtResult")->text().isEmpty());
}

// Breaks when a range deleted in the grid is deleted before the item is saved, survives the save,
// or comes back into the grid after it (then the next edit of that row saves nothing).
void tst_wExamineItem::deletedRangeGoesAtTheNextSave()
{
    openEditor(QStringLiteral("BMI"));
    const int id = form->Item()->ID();
    const QString ranges = QStringLiteral("SELECT COUNT(*) FROM TExamineItem_Details WHERE cItemID = %1").arg(id);
    const int stored = count(ranges);
    auto *grid = child<TvxStringGrid>(form.get(), "grdDetails");
    grid->SetCurrentCell(1, 1);
    child<QToolButton>(form.get(), "btnDetailDelete")->click();
    QCOMPARE(gridRow(stored).at(4), QString());
    form.reset(); // closed without saving
    QCOMPARE(count(ranges), stored);

    openEditor(QStringLiteral("BMI"));
    child<TvxStringGrid>(form.get(), "grdDetails")->SetCurrentCell(1, 1);
    child<QToolButton>(form.get(), "btnDetailDelete")->click();
    child<QToolButton>(form.get(), "btnSaveAndClose")->click();
    QCOMPARE(count(ranges), stored - 1);
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("营养评价信息保存成功！"));
    QVERIFY(!gridRow(stored - 1).at(4).isEmpty());
    QCOMPARE(gridRow(stored).at(4), QString());

    // The row the deleted one left to the first place is edited and saved: the change is stored.
    grid = child<TvxStringGrid>(form.get(), "grdDetails");
    grid->SetCurrentCell(1, 1);
    const QString rangeID = grid->GetCellByKey(QStringLiteral("@cID"), 1);
    child<QToolButton>(form.get(), "btnDetailEdit")->click();
    auto *result = child<QLineEdit>(form.get(), "edtResult");
    result->clear();
    TypeText(result, QStringLiteral("偏瘦"));
    child<QToolButton>(form.get(), "btnDetailSave")->click();
    child<QToolButton>(form.get(), "btnSaveAndClose")->click();
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cResult FROM TExamineItem_Details WHERE cID = %1").arg(rangeID)).toString(),
             QStringLiteral("偏瘦"));
    QCOMPARE(count(ranges), stored - 1);
}

void tst_wExamineItem::seededItemSavedUnchanged_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("listed");
    QTest::newRow("unit in the dictionary") << "BMI" << true;
    QTest::newRow("unit only on the item") << "TLC" << false;
    QTest::newRow("ranges by period") << "WeightChangePercent" << true;
}

// Breaks when opening and saving a seeded item rewrites its unit, its ranges or its stamps, or
// the unit dictionary lacks the units of the seeded items.
void tst_wExamineItem::seededItemSavedUnchanged()
{
    QFETCH(QString, keyword);
    QFETCH(bool, listed);
    const QString where = QStringLiteral(" FROM TExamineItem WHERE cKeyword = '%1'").arg(keyword);
    const QString itemBefore = fx->db->scalar(QStringLiteral("SELECT cItemUnit || '|' || cOperator_ID") + where).toString();
    const QString rangeSql =
        QStringLiteral("SELECT COUNT(*) FROM TExamineItem_Details d JOIN TExamineItem i ON i.cID = d.cItemID "
                       "WHERE i.cKeyword = '%1' AND d.cOperator_ID = -1")
            .arg(keyword);
    const int untouched = count(rangeSql);
    openEditor(keyword);
    auto *unit = child<QComboBox>(form.get(), "cmbUnit");
    QCOMPARE(unit->currentText(), fx->db->scalar(QStringLiteral("SELECT cItemUnit") + where).toString());
    // The units the items carry are dictionary entries (with a key); others stand as stored.
    QCOMPARE(unit->currentData().toInt() > 0, listed);
    QVERIFY(!form->HasUnsavedInput());
    child<QToolButton>(form.get(), "btnSaveAndClose")->click();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("营养评价信息保存成功！")});
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cItemUnit || '|' || cOperator_ID") + where).toString(), itemBefore);
    QCOMPARE(count(rangeSql), untouched);
}

// Breaks when a system item's keyword can be edited, its mark is not shown, or the item lets
// itself be deleted.
void tst_wExamineItem::systemItem()
{
    openEditor(QStringLiteral("BMI"));
    form->show();
    QVERIFY(child<QLineEdit>(form.get(), "edtKeyword")->isReadOnly());
    QVERIFY(child<QLabel>(form.get(), "imgSystem")->isVisible());
    // The operator with the delete right keeps the button; the item refuses.
    QVERIFY(child<QToolButton>(form.get(), "btnDelete")->isEnabled());
    child<QToolButton>(form.get(), "btnDelete")->click();
    QCOMPARE(fx->messages.texts(), (QStringList{QStringLiteral("确定删除当前营养评价信息吗？"),
                                                QStringLiteral("当前评价项目是标准项目，不能删除！\r\n只有自定义评价项目才能被删除。")}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem WHERE cKeyword = 'BMI'")), 1);
    QVERIFY(callbackRows.isEmpty());

    openEditor();
    form->show();
    QVERIFY(!child<QLineEdit>(form.get(), "edtKeyword")->isReadOnly());
    QVERIFY(!child<QLabel>(form.get(), "imgSystem")->isVisible());
}

void tst_wExamineItem::percentFillsAnEmptyUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty unit") << "" << "%";
    QTest::newRow("unit given") << "mm" << "mm";
}

// Breaks when ticking "是百分比" overwrites a unit, or leaves an empty one empty.
void tst_wExamineItem::percentFillsAnEmptyUnit()
{
    QFETCH(QString, unit);
    QFETCH(QString, after);
    openEditor();
    auto *combo = child<QComboBox>(form.get(), "cmbUnit");
    combo->setCurrentIndex(combo->findText(unit));
    QTest::mouseClick(child<QCheckBox>(form.get(), "cbIsPercent"), Qt::LeftButton);
    QCOMPARE(combo->currentText(), after);
}

void tst_wExamineItem::rights_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("remove");
    QTest::newRow("add right, new item") << int(pvAdd) << false << true << false;
    QTest::newRow("add right, stored item") << int(pvAdd) << true << false << false;
    QTest::newRow("modify right, stored item") << int(pvModify) << true << true << false;
    QTest::newRow("delete right") << int(pvDelete) << true << false << true;
}

// Breaks when an operator can save or delete what his rights on the module do not allow.
void tst_wExamineItem::rights()
{
    QFETCH(int, rights);
    QFETCH(bool, stored);
    QFETCH(bool, save);
    QFETCH(bool, remove);
    fx->rights[smExamineItem] = rights;
    openEditor(stored ? QStringLiteral("TSF") : QString());
    QCOMPARE(child<QToolButton>(form.get(), "btnSaveAndClose")->isEnabled(), save);
    QCOMPARE(child<QToolButton>(form.get(), "btnDelete")->isEnabled(), remove);
}

// Breaks when the list shows a saved item twice or not at all, keeps a deleted one, or opens
// the editor on another item than the row clicked.
void tst_wExamineItem::listFollowsTheEditor()
{
    TfmExamineItemManager list;
    list.SetManager(manager.get());
    auto *grid = child<TvxStringGrid>(&list, "grdItems");
    const int seeded = count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem"));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cItemName"), seeded), fx->db->scalar(QStringLiteral("SELECT cItemName FROM TExamineItem ORDER BY cID DESC LIMIT 1")).toString());
    QCOMPARE(filledRows(grid), seeded);

    auto *panel = child<QWidget>(&list, "plExamineItem");
    child<QToolButton>(&list, "btnNew")->click();
    auto *editor = panel->findChild<TfmExamineItem *>();
    QVERIFY(editor);
    QVERIFY(!editor->findChild<QToolButton *>(QStringLiteral("btnNext"))->isVisibleTo(editor));
    editor->findChild<QLineEdit *>(QStringLiteral("edtItemName"))->setText(QStringLiteral("小腿围"));
    editor->findChild<TvxCurEdit *>(QStringLiteral("edtMin"))->setText(QStringLiteral("31"));
    editor->findChild<TvxCurEdit *>(QStringLiteral("edtMax"))->setText(QStringLiteral("99"));
    editor->findChild<QLineEdit *>(QStringLiteral("edtResult"))->setText(QStringLiteral("正常"));
    editor->findChild<QToolButton *>(QStringLiteral("btnDetailSave"))->click();
    editor->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose"))->click();
    editor->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose"))->click();
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cItemName"), seeded + 1), QStringLiteral("小腿围"));
    QCOMPARE(filledRows(grid), seeded + 1);

    grid->SetCurrentCell(2, 2);
    child<QToolButton>(&list, "btnModifie")->click();
    editor = panel->findChild<TfmExamineItem *>();
    QCOMPARE(editor->Item()->ID(), grid->GetCellByKey(QStringLiteral("@cID"), 2).toInt());

    grid->SetCurrentCell(2, seeded + 1);
    child<QToolButton>(&list, "btnModifie")->click();
    editor = panel->findChild<TfmExamineItem *>();
    QCOMPARE(editor->Item()->cItemName(), QStringLiteral("小腿围"));
    editor->findChild<QToolButton *>(QStringLiteral("btnDelete"))->click();
    QCOMPARE(filledRows(grid), seeded);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem WHERE cItemName = '小腿围'")), 0);
}

// Would break if Enter on the row's 保存(S), reached by Tab, left the row as it was: the item's
// 保存(S) then says "保存成功" while the database keeps the old range; or if Enter on 修改, which
// closes the grid and 删除, sent the focus out of the range's inputs (to the item's 保存, or out of
// the window that holds the editor) instead of into the range taken for editing.
void tst_wExamineItem::rangeChangedByKeyboard()
{
    const int row = showOverweightRange();
    QVERIFY(row > 0);
    auto *grid = child<TvxStringGrid>(form.get(), "grdDetails");
    clickRow(grid, row);
    auto *edit = child<QToolButton>(form.get(), "btnDetailEdit");
    QVERIFY(tabTo(edit));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), QStringLiteral("取消"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(form.get(), "edtReferTo"));
    QVERIFY(tabTo(child<QLineEdit>(form.get(), "edtResult")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    CommitText(QApplication::focusWidget(), QStringLiteral("超重Ⅰ度"));
    QVERIFY(tabTo(child<QToolButton>(form.get(), "btnDetailSave")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(edit->text(), QStringLiteral("修改"));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cResult"), row), QStringLiteral("超重Ⅰ度"));
    QVERIFY(tabTo(child<QToolButton>(form.get(), "btnSaveAndClose")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("营养评价信息保存成功！")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem_Details WHERE cItemID = %1 AND cResult = '超重Ⅰ度'")
                       .arg(form->Item()->ID())),
             1);
}

// Breaks when 修改 clicked by the mouse (a tool button that takes no focus) disables the grid that
// holds the focus and leaves Qt to hand it on to whatever comes next in the window (返回 in
// 基础信息, where the next Enter closed it), instead of the range's first input.
void tst_wExamineItem::rangeTakenUpByMouse()
{
    const int row = showOverweightRange();
    QVERIFY(row > 0);
    auto *grid = child<TvxStringGrid>(form.get(), "grdDetails");
    clickRow(grid, row);
    QCOMPARE(QApplication::focusWidget(), grid);
    auto *edit = child<QToolButton>(form.get(), "btnDetailEdit");
    click(edit);
    QCOMPARE(edit->text(), QStringLiteral("取消"));
    QVERIFY(!grid->isEnabled());
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(form.get(), "edtReferTo"));
    // On by Enter to the range's 保存, which writes it; the record saved by its 保存.
    QVERIFY(tabTo(child<QLineEdit>(form.get(), "edtResult")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    CommitText(QApplication::focusWidget(), QStringLiteral("超重Ⅰ度"));
    auto *save = child<QToolButton>(form.get(), "btnDetailSave");
    for (int i = 0; i < 6 && QApplication::focusWidget() != save; ++i)
        press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), save);
    press(Qt::Key_Return);
    QCOMPARE(edit->text(), QStringLiteral("修改"));
    QVERIFY(form->isVisible());
    click(child<QToolButton>(form.get(), "btnSaveAndClose"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TExamineItem_Details WHERE cItemID = %1 AND cResult = '超重Ⅰ度'")
                       .arg(form->Item()->ID())),
             1);
}

// Breaks when Enter in the note is delivered to it as well as moving on: every walk through a
// stored item by Enter then saves its note with one more line break.
void tst_wExamineItem::enterWalkKeepsTheNote()
{
    fx->db->exec(QStringLiteral("UPDATE TExamineItem SET cItemNote = '身高体重之比' WHERE cKeyword = 'BMI'"));
    openEditor(QStringLiteral("BMI"));
    form->show();
    QVERIFY(activate(form.get()));
    auto *note = child<QPlainTextEdit>(form.get(), "mmoNote");
    int enters = 0;
    while (QApplication::focusWidget() != note && enters++ < 20)
        press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), note);
    QVERIFY(press(Qt::Key_Return) != note);
    QCOMPARE(note->toPlainText(), QStringLiteral("身高体重之比"));
    QVERIFY(!form->HasUnsavedInput());
    QVERIFY(tabTo(child<QToolButton>(form.get(), "btnSaveAndClose")));
    press(Qt::Key_Return);
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("营养评价信息保存成功！")});
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cItemNote FROM TExamineItem WHERE cKeyword = 'BMI'")).toString(),
             QStringLiteral("身高体重之比"));
}

QTEST_MAIN(tst_wExamineItem)
#include "tst_wExamineItem.moc"
