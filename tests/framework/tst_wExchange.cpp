// Grid and form exchange: keys in any letter case, Tag cells, round trips and conversion errors.
#include "uTControls.h"
#include "wExchange.h"
#include "wTvxCurEdit.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

class tst_wExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnByKey();
    void formToGridAndBack();
    void tagCellThatIsNotANumber();
    void valueCellThatIsNotANumberStopsTheRest();
};

namespace {

// Each entry is "title=key,number"; an '@' on the key marks the column that holds a control's Tag,
// and a '#' marks a number. The tests address cells as Cells(column, row), with the first entry at
// column 1, so #cMffs is column 3.
void setUp(TvxStringGrid &grid)
{
    SetupGridColumns({QStringLiteral("编码=cRecipeCode,80"), QStringLiteral("ID=@cRecipeID,40"), QStringLiteral("份量=#cMffs,60"),
                      QStringLiteral("备注=cMemo,80"), QStringLiteral("日期=cDate,80")},
                     &grid);
    grid.ResizeRows(5);
}

} // namespace

// A key is found whatever its letter case, but its marker is part of it; a wrapper made before the
// columns still finds them.
void tst_wExchange::columnByKey()
{
    TvxStringGrid grid;
    TWapperGrid early(&grid); // made before the columns: follows them once they are set
    setUp(grid);
    TWapperGrid wrapper(&grid);
    // "#CMFFS" finds "#cMffs", so index 2 writes Cells(3, 2).
    wrapper.ColumnByKey(QStringLiteral("#CMFFS"))[2] = QStringLiteral("3.5");
    QCOMPARE(grid.Cells(3, 2), QStringLiteral("3.5"));
    QCOMPARE(early.ColumnByKey(QStringLiteral("#cMffs"))[2], QStringLiteral("3.5"));
    try {
        // Without its '#' the key matches no column and EControlError is thrown.
        wrapper.ColumnByKey(QStringLiteral("cMffs"));
        QFAIL("a key without its marker found a column");
    } catch (const EControlError &e) {
        QCOMPARE(e.Message(), QStringLiteral("not Found column: cMffs"));
    }
}

void tst_wExchange::formToGridAndBack()
{
    TvxStringGrid grid;
    setUp(grid);
    TWapperGrid wrapper(&grid);
    TGridFormExchange exchange;
    exchange.SetGrid(&wrapper);
    QLineEdit code;
    TvxCurEdit portion;
    QPlainTextEdit memo;
    QDateEdit date;
    // One control can be bound twice: false binds its text to cRecipeCode, true binds its Tag to
    // @cRecipeID.
    exchange.Add(&code, QStringLiteral("cRecipeCode"), false);
    exchange.Add(&code, QStringLiteral("@cRecipeID"), true);
    exchange.Add(&portion, QStringLiteral("#cMffs"), false);
    exchange.Add(&memo, QStringLiteral("cMemo"), false);
    exchange.Add(&date, QStringLiteral("cDate"), false);
    code.setText(QStringLiteral("R0012"));
    SetControlTag(&code, 88);
    // Four decimals must survive as text: the cell reads "-0.1235".
    portion.SetValue(TCurrency::Parse(QStringLiteral("-0.1235")));
    memo.setPlainText(QStringLiteral("少盐\n少油"));
    date.setDate(QDate(2025, 1, 29));
    exchange.FormToGrid(3);
    QCOMPARE(grid.Cells(2, 3), QStringLiteral("88"));
    QCOMPARE(grid.Cells(3, 3), QStringLiteral("-0.1235"));

    QLineEdit code2;
    TvxCurEdit portion2;
    QPlainTextEdit memo2;
    QDateEdit date2;
    TGridFormExchange back;
    back.SetGrid(&wrapper);
    // Keys in upper case bind the same columns, so reading row 3 back must give every value
    // written.
    back.Add(&code2, QStringLiteral("CRECIPECODE"), false);
    back.Add(&code2, QStringLiteral("@CRECIPEID"), true);
    back.Add(&portion2, QStringLiteral("#CMFFS"), false);
    back.Add(&memo2, QStringLiteral("CMEMO"), false);
    back.Add(&date2, QStringLiteral("CDATE"), false);
    back.GridToForm(3);
    QCOMPARE(code2.text(), code.text());
    QCOMPARE(ControlTag(&code2), 88);
    QCOMPARE(portion2.Value(), portion.Value());
    QCOMPARE(memo2.toPlainText(), memo.toPlainText());
    QCOMPARE(date2.date(), date.date());
}

// A Tag cell that is not a number sets the Tag to 0 and throws nothing, overwriting the 5 set
// before.
void tst_wExchange::tagCellThatIsNotANumber()
{
    TvxStringGrid grid;
    setUp(grid);
    TWapperGrid wrapper(&grid);
    TGridFormExchange exchange;
    exchange.SetGrid(&wrapper);
    QLineEdit code;
    SetControlTag(&code, 5);
    exchange.Add(&code, QStringLiteral("@cRecipeID"), true);
    grid.SetCells(2, 1, QStringLiteral("abc"));
    exchange.GridToForm(1);
    QCOMPARE(ControlTag(&code), 0);
}

// Controls are filled in the order they were added: the empty portion cell throws before the memo
// is reached, so the memo keeps "unchanged" though its cell holds "new".
void tst_wExchange::valueCellThatIsNotANumberStopsTheRest()
{
    TvxStringGrid grid;
    setUp(grid);
    TWapperGrid wrapper(&grid);
    TGridFormExchange exchange;
    exchange.SetGrid(&wrapper);
    TvxCurEdit portion;
    QLineEdit memo;
    memo.setText(QStringLiteral("unchanged"));
    exchange.Add(&portion, QStringLiteral("#cMffs"), false);
    exchange.Add(&memo, QStringLiteral("cMemo"), false);
    grid.SetCells(4, 1, QStringLiteral("new"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, exchange.GridToForm(1)); // empty portion cell
    QCOMPARE(memo.text(), QStringLiteral("unchanged"));
    // Text that is not a number ("x1") throws the same way as an empty cell.
    grid.SetCells(3, 1, QStringLiteral("x1"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, exchange.GridToForm(1));
}

QTEST_MAIN(tst_wExchange)
#include "tst_wExchange.moc"
