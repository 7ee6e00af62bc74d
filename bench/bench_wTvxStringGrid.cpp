// Filling the keyed grid with 50,000 rows of 10 columns from a dataset and sorting it by a number
// column, next to a plain QTableWidget and a QTableView + QStandardItemModel filled with the same
// texts, each column's format string parsed once as the grid does. The sides alternate over the
// runs (--runs N); min / median / max of each, and the ratios of the medians beside their goal.
#include "BenchSupport.h"
#include "TestSupport.h"
#include "uTCurrency.h"
#include "uTDataService.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRows = 50000;

const QStringList kSpecs = {
    QStringLiteral("编码=cCode,70"),   QStringLiteral("名称=cName,120"),  QStringLiteral("类别=cSort,80"),
    QStringLiteral("单位=cUnit,50"),   QStringLiteral("能量=#cEnergy,70"), QStringLiteral("蛋白质=#cProtein,70"),
    QStringLiteral("脂肪=#cFat,70"),   QStringLiteral("单价=$cPrice,80"),  QStringLiteral("金额=$cAmount,90"),
    QStringLiteral("ID=@cID,40"),
};

//! One side's run: prepare untimed, then the step and the painting of what the view shows.
double paintedRun(const std::function<void()> &prepare, const std::function<void()> &run)
{
    prepare();
    QApplication::processEvents();
    return timed([&] {
        run();
        QApplication::processEvents(); // the view lays out and paints what it shows
    });
}

//! What a plain table needs for each column, found once per column as the keyed grid does:
//! the field and how its values are written.
struct TAnchorColumn
{
    TField field;
    TvxColumnKind kind;
};

QList<TAnchorColumn> anchorColumns(const TClientDataSet &ds)
{
    QList<TAnchorColumn> columns;
    for (const QString &spec : kSpecs) {
        const TvxColumnSpec s = TvxColumnSpec::Parse(spec);
        columns.append({ds.FieldByName(FieldNameOfKey(s.key)), s.kind});
    }
    return columns;
}

//! The texts the grid shows for one record, made the way a plain table would need them.
QStringList rowTexts(TClientDataSet &ds, const QList<TAnchorColumn> &columns, int r)
{
    ds.SetRecNo(r);
    QStringList out;
    out.reserve(columns.size());
    for (const TAnchorColumn &c : columns) {
        const TField &f = c.field;
        switch (c.kind) {
        case TvxColumnKind::Number:
            out << FloatToText(f.AsFloat());
            break;
        case TvxColumnKind::Money:
            out << TCurrency::FromDouble(f.AsFloat()).ToString();
            break;
        default:
            out << f.AsString().trimmed();
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestDatabase db;
    db.exec(db.connection()->Dialect().ExpandTypes(QStringLiteral(
        "CREATE TABLE BenchGrid (cID {KEY}, cCode VARCHAR(20), cName VARCHAR(60), cSort VARCHAR(20), cUnit VARCHAR(10), "
        "cEnergy {FLOAT}, cProtein {FLOAT}, cFat {FLOAT}, cPrice {FLOAT}, cAmount {FLOAT})")));
    // The rows come from one statement: the dataset, not the insert, is what is measured.
    db.exec(QStringLiteral(
        "INSERT INTO BenchGrid (cCode, cName, cSort, cUnit, cEnergy, cProtein, cFat, cPrice, cAmount) "
        "WITH RECURSIVE seq(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seq WHERE n < %1) "
        "SELECT 'F' || CAST(100000 + n AS VARCHAR(10)), '食物名称' || CAST((n * 7919) % %2 AS VARCHAR(10)), "
        "CASE n % 4 WHEN 0 THEN '谷类' WHEN 1 THEN '蔬菜' WHEN 2 THEN '水果' ELSE '肉类' END, '克', "
        "((n * 10007) % 90000) / 100.0, ((n * 31) % 5000) / 10.0, CASE WHEN n % 17 = 0 THEN 0 ELSE (n % 300) / 7.0 END, "
        "((n * 13) % 100000) / 100.0, ((n * 17) % 1000000) / 100.0 FROM seq")
                .arg(kRows - 1)
                .arg(kRows));
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("SELECT cID, cCode, cName, cSort, cUnit, cEnergy, cProtein, cFat, cPrice, cAmount FROM BenchGrid ORDER BY cID"));
    ds.Open();
    std::printf("engine: %s, %d rows x %d columns\n", qPrintable(TTestDatabase::engineName()), ds.RecordCount(), int(kSpecs.size()));

    const int runs = std::max(3, argValue(app.arguments(), QStringLiteral("--runs"), QStringLiteral("5")).toInt());

    TvxStringGrid grid;
    grid.resize(1000, 700);
    grid.SetOptionExs(grid.OptionExs() | goClickTitleSort);
    SetupGridColumns(kSpecs, &grid);
    grid.SetDataSet(&ds);
    grid.show();

    QTableWidget table;
    table.resize(1000, 700);
    table.show();

    // The anchor sorts as a Qt view usually does, through a proxy: sorting the standard model
    // itself leaves its items' positions unknown to them, and freeing 500,000 such items then
    // takes minutes.
    auto view = std::make_unique<QTableView>();
    auto model = std::make_unique<QStandardItemModel>();
    auto proxy = std::make_unique<QSortFilterProxyModel>();
    proxy->setDynamicSortFilter(false);
    proxy->setSourceModel(model.get());
    view->setModel(proxy.get());
    view->resize(1000, 700);
    view->show();

    const QList<TAnchorColumn> columns = anchorColumns(ds);
    const TLoadSpan load;
    TStats gridFill, tableFill, standardFill, gridSort, tableSort, standardSort;
    bool ordered = true;
    // The sides take turns, so that the machine's load falls on all of them alike.
    for (int i = 0; i < runs; ++i) {
        gridFill.add(paintedRun([&] { grid.ResizeRows(3); }, [&] { grid.LoadFromDataSet(&ds, true, false); }));
        tableFill.add(paintedRun([&] { table.clear(); table.setRowCount(0); },
                                 [&] {
                                     table.setColumnCount(int(kSpecs.size()));
                                     table.setRowCount(ds.RecordCount());
                                     for (int r = 0; r < ds.RecordCount(); ++r) {
                                         const QStringList texts = rowTexts(ds, columns, r);
                                         for (int c = 0; c < texts.size(); ++c)
                                             table.setItem(r, c, new QTableWidgetItem(texts[c]));
                                     }
                                 }));
        standardFill.add(paintedRun([&] { proxy->sort(-1); model->clear(); },
                                    [&] {
                                        model->setColumnCount(int(kSpecs.size()));
                                        for (int r = 0; r < ds.RecordCount(); ++r) {
                                            const QStringList texts = rowTexts(ds, columns, r);
                                            QList<QStandardItem *> items;
                                            items.reserve(texts.size());
                                            for (const QString &t : texts)
                                                items << new QStandardItem(t);
                                            model->appendRow(items);
                                        }
                                    }));
        // A numeric sort in the standard model needs numbers in the items.
        for (int r = 0; r < model->rowCount(); ++r)
            model->item(r, 4)->setData(model->item(r, 4)->text().toDouble(), Qt::DisplayRole);

        gridSort.add(paintedRun(
            [&] {
                grid.TitleClick(1); // another column first, so that the next click sorts ascending
                ds.SetIndexFieldNames(QString());
                grid.Reload(true, false);
            },
            [&] { grid.TitleClick(5); })); // 能量, a number column
        for (int r = 2; r <= grid.RowCount() - 2 && ordered; ++r)
            ordered = grid.Cells(5, r - 1).toDouble() <= grid.Cells(5, r).toDouble();
        ds.SetIndexFieldNames(QString());
        tableSort.add(paintedRun([&] { table.sortItems(0); }, [&] { table.sortItems(4); })); // text order only
        standardSort.add(paintedRun([&] { proxy->sort(-1); }, [&] { proxy->sort(4); }));
    }

    std::printf("TvxStringGrid fill:                 %s\n", qPrintable(gridFill.text()));
    std::printf("  anchor: QTableWidget fill:        %s\n", qPrintable(tableFill.text()));
    std::printf("  anchor: QStandardItemModel fill:  %s\n", qPrintable(standardFill.text()));
    std::printf("TvxStringGrid sort by number:       %s (rows in order: %s)\n", qPrintable(gridSort.text()), ordered ? "yes" : "NO");
    std::printf("  anchor: QTableWidget sortItems:   %s (text order)\n", qPrintable(tableSort.text()));
    std::printf("  anchor: proxy sort of the model:  %s (numbers)\n", qPrintable(standardSort.text()));
    std::printf("fill ratio to QTableWidget:         %8.2f (medians; goal: 2 or less)\n", gridFill.median() / tableFill.median());
    std::printf("fill ratio to QStandardItemModel:   %8.2f (medians)\n", gridFill.median() / standardFill.median());
    std::printf("sort ratio to QStandardItemModel:   %8.2f (medians)\n", gridSort.median() / standardSort.median());
    std::printf("%s\n", qPrintable(load.text()));
    std::fflush(stdout);
    view->setModel(nullptr);
    view.reset();
    proxy.reset();
    model.reset();
    return ordered ? 0 : 1;
}
