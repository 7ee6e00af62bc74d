// The recipe list, the recipe picker and the print-portions dialog.
#include "Hand.h"
#include "TestModal.h"
#include "WindowServiceFixture.h"
#include "uTMenu.h"
#include "uTRecipe.h"
#include "wMenuManager.h"
#include "wRecipeManager.h"
#include "wRecipePrintSetup.h"
#include "wSelectRecipe.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Each test gets a fresh TWindowServiceFixture from init() and loses it in cleanup(), so the rows,
// rights and messages one test sets never reach the next.
class tst_wRecipeManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup()
    {
        // Runs before the fixture is reset; its result is thrown away here, so a test that needs
        // its modal handlers to have run checks this itself, as viewedRecordLeavesTheList does.
        VerifyModalsAnswered();
        fx.reset();
    }
    void query_data();
    void query();
    void rights_data();
    void rights();
    void rowCallback();
    void viewedRecordLeavesTheList_data();
    void viewedRecordLeavesTheList();
    void picker_data();
    void picker();
    void printPortions();
    void longListReadInParts();

private:
    QStringList codes(TvxStringGrid *grid);
    std::unique_ptr<TWindowServiceFixture> fx;
};

void tst_wRecipeManager::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smRecipe] = kAllPrivileges;
    // Two codes start with 4Z and one with 5A, and 鸡 is in the names of 4Z00001 and 5A00001 only;
    // the query and picker rows are worked out from these three recipes.
    fx->db->exec(QStringLiteral("INSERT INTO TRecipe (cRCode, cSpmc, cJgfs) VALUES ('4Z00001', '白切鸡', 1), "
                                "('4Z00002', '米饭', 1), ('5A00001', '鸡蛋羹', 2)"));
}

// Reads rows 1 to RowCount()-2, leaving out the header row and the grid's last row, and skips rows
// whose code is blank, so empty rows never show up as codes.
QStringList tst_wRecipeManager::codes(TvxStringGrid *grid)
{
    QStringList c;
    for (int r = 1; r < grid->RowCount() - 1; ++r)
        if (!grid->GetCellByKey(QStringLiteral("cRCode"), r).trimmed().isEmpty())
            c << grid->GetCellByKey(QStringLiteral("cRCode"), r).trimmed();
    return c;
}

void tst_wRecipeManager::query_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("shown");
    // "0000" is in all three codes, so it keeps every recipe; "4Z" with "鸡" keeps only 4Z00001,
    // because 米饭 lacks 鸡 and 5A00001 lacks 4Z; a literal "%" is in no code, so it keeps none.
    QTest::newRow("empty boxes: every recipe") << "" << "" << QStringList{"4Z00001", "4Z00002", "5A00001"};
    QTest::newRow("code anywhere") << "0000" << "" << QStringList{"4Z00001", "4Z00002", "5A00001"};
    QTest::newRow("code and name") << "4Z" << "鸡" << QStringList{"4Z00001"};
    QTest::newRow("a percent sign is no wildcard") << "%" << "" << QStringList{};
}

void tst_wRecipeManager::query()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    TfmRecipeManager form;
    // The form takes over the manager, and the query runs through it.
    form.TakeManager(fx->db->engine()->NewObject<TRecipeManager>());
    form.findChild<QLineEdit *>(QStringLiteral("edtRCode"))->setText(code);
    form.findChild<QLineEdit *>(QStringLiteral("edtSpmc"))->setText(name);
    form.btnQueryClick();
    QTEST(codes(form.findChild<TvxStringGrid *>(QStringLiteral("GrdRecipeManager"))), "shown");
}

void tst_wRecipeManager::rights_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("canAdd");
    QTest::addColumn<bool>("canModify");
    // Each button follows its own bit: pvModify alone enables 修改, and pvAdd enables 新增 without 修改.
    QTest::newRow("browse only: the editor could not save") << int(pvBrowse) << false << false;
    QTest::newRow("modify") << int(pvBrowse | pvModify) << false << true;
    QTest::newRow("add") << int(pvAdd) << true << false;
}

void tst_wRecipeManager::rights()
{
    QFETCH(int, rights);
    // Set before the form is built, because the buttons are read straight after construction.
    fx->rights[smRecipe] = rights;
    TfmRecipeManager form;
    QTEST(form.findChild<QToolButton *>(QStringLiteral("btnNew"))->isEnabled(), "canAdd");
    QTEST(form.findChild<QToolButton *>(QStringLiteral("btnModifie"))->isEnabled(), "canModify");
}

// A saved new recipe takes the first free row; a deleted one's row goes and the rows below
// move up.
void tst_wRecipeManager::rowCallback()
{
    TfmRecipeManager form;
    auto manager = fx->db->engine()->NewObject<TRecipeManager>();
    // A raw pointer is kept because the unique_ptr is moved into the form, which owns the manager
    // from then on.
    TRecipeManager *m = manager.get();
    form.TakeManager(std::move(manager));
    auto *grid = form.findChild<TvxStringGrid *>(QStringLiteral("GrdRecipeManager"));
    auto recipe = m->NewRecipe();
    recipe->SetRCode(QStringLiteral("4Z00003"));
    recipe->SetSpmc(QStringLiteral("炒青菜"));
    recipe->SetJgfs(4);
    recipe->Insert();
    // -1 marks a new recipe; UpdateRow writes back the row it used. With rows 1 to 3 loaded, that
    // is row 4.
    int row = -1;
    form.UpdateRow(recipe.get(), row);
    QCOMPARE(row, 4);
    QCOMPARE(codes(grid), (QStringList{"4Z00001", "4Z00002", "5A00001", "4Z00003"}));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("@cRID"), 4), QString::number(recipe->ID()));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("#cJgfs"), 4).toDouble(), 4.0);
    // A null recipe with row 1 deletes that row, so the later codes move up one row each.
    row = 1;
    form.UpdateRow(nullptr, row);
    QCOMPARE(codes(grid), (QStringList{"4Z00002", "5A00001", "4Z00003"}));
}

void tst_wRecipeManager::viewedRecordLeavesTheList_data()
{
    QTest::addColumn<bool>("menus");
    QTest::newRow("standard recipes") << false;
    QTest::newRow("nutrition menus") << true;
}

// Would break if a record viewed and closed unsaved left its list blank: the list was read again
// under the grid, whose rows not written out yet then read nothing, and 修改 on the blank row
// said that no recipe was chosen.
void tst_wRecipeManager::viewedRecordLeavesTheList()
{
    QFETCH(bool, menus);
    // Menu rights and menus are set in both cases, so one body serves either list through
    // TListManagerForm.
    fx->rights[smMenu] = kAllPrivileges;
    fx->db->exec(QStringLiteral("INSERT INTO TMenu (cMenuCode, cSpmc) VALUES ('2A00001', '普食'), ('2A00002', '软食')"));
    std::unique_ptr<TListManagerForm> form;
    if (menus) {
        auto list = std::make_unique<TfmMenuManager>();
        list->TakeManager(fx->db->engine()->NewObject<TMenuManager>());
        form = std::move(list);
    } else {
        auto list = std::make_unique<TfmRecipeManager>();
        list->TakeManager(fx->db->engine()->NewObject<TRecipeManager>());
        form = std::move(list);
    }
    form->resize(900, 500);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *grid = form->findChild<TvxStringGrid *>();
    const QString codeKey = menus ? QStringLiteral("cMenuCode") : QStringLiteral("cRCode");
    // A snapshot of every cell from column 1 onward, each row joined by '|', so the whole visible
    // list can be compared before and after each viewing.
    const auto shownRows = [grid] {
        QStringList rows;
        for (int r = 1; r < grid->RowCount() - 1; ++r) {
            QStringList cells;
            for (int c = 1; c < grid->ColCount(); ++c)
                cells << grid->Cells(c, r);
            rows << cells.join(u'|');
        }
        return rows;
    };
    const QStringList before = shownRows();
    QVERIFY(!grid->GetCellByKey(codeKey, 1).isEmpty());
    QStringList opened;
    const QString codeEdit = menus ? QStringLiteral("edtMenuCode") : QStringLiteral("edtRCode");
    // The handler for each editor that opens: it records the code shown and closes the editor
    // through btnClose, without saving.
    const auto viewAndClose = [&opened, codeEdit](QDialog *editor) {
        QVERIFY(activate(editor));
        auto *code = editor->findChild<QLineEdit *>(codeEdit);
        QVERIFY(code);
        opened << code->text();
        click(child<QAbstractButton>(editor, "btnClose"));
    };
    // The handler is registered before the double-click that opens the dialog modally;
    // VerifyModalsAnswered then checks that it ran.
    WhenModal<QDialog>(viewAndClose);
    doubleClickRow(grid, 1, codeKey);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(shownRows(), before);
    WhenModal<QDialog>(viewAndClose);
    // The test expects 修改 to open the same first record that the double-click opened.
    click(child<QToolButton>(form.get(), "btnModifie"));
    QVERIFY(VerifyModalsAnswered());
    // No message at all, in particular not the one saying no recipe is chosen.
    QCOMPARE(fx->messages.texts(), QStringList());
    const QString first = grid->GetCellByKey(codeKey, 1);
    QCOMPARE(opened, (QStringList{first, first}));
    QCOMPARE(shownRows(), before);
}

void tst_wRecipeManager::picker_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("code prefix and name") << "4Z" << "鸡" << QStringList{"4Z00001"};
    // The picker matches the code only as a prefix, unlike the list query, so "00001" finds
    // nothing; the name is still matched anywhere.
    QTest::newRow("code is a prefix only") << "00001" << "" << QStringList{};
    QTest::newRow("name anywhere") << "" << "鸡" << QStringList{"4Z00001", "5A00001"};
}

// Would break if a filter were wrong, OK on an empty row closed the picker, OK did not give the
// chosen code, name and key, or Cancel touched the caller's recipe.
void tst_wRecipeManager::picker()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, shown);
    TRecipe recipe;
    // A marker name shows whether Cancel wrote anything into the caller's recipe.
    recipe.SetSpmc(QStringLiteral("原来的"));
    TfmSelectRecipe picker;
    picker.SetRecipe(&recipe);
    picker.LoadRecipes();
    auto *grid = picker.findChild<TvxStringGrid *>(QStringLiteral("grdSelectRecipe"));
    picker.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(code);
    picker.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
    // The grid is read straight after setText, with no query button pressed, so the picker filters
    // as the boxes change.
    QCOMPARE(codes(grid), shown);
    picker.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QCOMPARE(recipe.cSpmc(), QStringLiteral("原来的"));

    ShownByTheTest(&picker);
    picker.open();
    // Row shown.size()+1 is the first row after the matches: row 2 for one match, and row 1 when
    // nothing matches.
    grid->SetCurrentCell(1, int(shown.size()) + 1); // an empty row
    picker.btnOKClick();
    QVERIFY(picker.isVisible());
    // With no match there is no row left to choose.
    if (shown.isEmpty())
        return;
    grid->SetCurrentCell(1, 1);
    picker.btnOKClick();
    QVERIFY(!picker.isVisible());
    QCOMPARE(recipe.cRCode(), shown.first());
    QCOMPARE(recipe.ID(), fx->scalarInt(QStringLiteral("SELECT cRID FROM TRecipe WHERE cRCode = '%1'").arg(shown.first())));
}

void tst_wRecipeManager::printPortions()
{
    // The dialog opens in the servings edit: what is typed at once is the servings to print.
    QString focused;
    WhenModal<TfmRecipePrintSetup>([&focused](TfmRecipePrintSetup *dialog) {
        QCOMPARE(dialog->findChild<TvxCurEdit *>(QStringLiteral("edtJgfs"))->AsFloat(), 4.0);
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        auto *servings = dialog->findChild<TvxCurEdit *>(QStringLiteral("edtPrint_Jgfs"));
        // Select all first, so "10" replaces the text in the edit rather than being added to it.
        servings->selectAll();
        QTest::keyClicks(servings, QStringLiteral("10"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    // OK returns the servings typed; Cancel returns -1.
    QCOMPARE(fx->service->ShowRecipePrintSetupForm(4), 10.0);
    QCOMPARE(focused, QStringLiteral("edtPrint_Jgfs"));
    WhenModal<TfmRecipePrintSetup>([](TfmRecipePrintSetup *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click(); });
    QCOMPARE(fx->service->ShowRecipePrintSetupForm(4), -1.0);
}

QTEST_MAIN(tst_wRecipeManager)
#include "tst_wRecipeManager.moc"

// Would break if the recipe list were read whole before the form shows (a long wait at every
// opening of the recipe window), or if the parts lost, repeated or reordered a recipe: the
// recipes show in the order they were written in, whatever their codes.
void tst_wRecipeManager::longListReadInParts()
{
    // Clears the three rows from init(), so the list holds only the 450 written here.
    fx->db->exec(QStringLiteral("DELETE FROM TRecipe"));
    QStringList written;
    for (int i = 0; i < 450; ++i) {
        // Codes that do not sort the way the recipes were written.
        const QString code = QStringLiteral("4Z%1").arg((i * 7919) % 100000, 5, 10, QLatin1Char('0'));
        fx->db->exec(QStringLiteral("INSERT INTO TRecipe (cRCode, cSpmc, cJgfs) VALUES ('%1', '菜%2', 1)").arg(code).arg(i));
        written << code;
    }
    TfmRecipeManager form;
    form.TakeManager(fx->db->engine()->NewObject<TRecipeManager>());
    form.resize(900, 500);
    auto *grid = form.findChild<TvxStringGrid *>(QStringLiteral("GrdRecipeManager"));
    // Before show(), the list is not complete and holds fewer rows than were written, so reading
    // waits for the form to appear.
    QVERIFY(!form.ListComplete());
    QVERIFY(codes(grid).size() < written.size());
    form.show();
    // Processes events and waits up to 20 seconds for the remaining parts to load.
    QTRY_VERIFY_WITH_TIMEOUT(form.ListComplete(), 20000);
    // Exact equality with the writing order rules out lost, repeated or reordered recipes.
    QCOMPARE(codes(grid), written);
}
