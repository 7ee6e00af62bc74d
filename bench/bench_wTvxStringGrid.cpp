// Filling the keyed grid with 50,000 rows of 10 columns from a dataset and sorting it by a number
// column, next to a plain QTableWidget and a QTableView + QStandardItemModel filled with the same
// texts. Prints the times (best of three) and the ratios.
#include "TestSupport.h"
#include "uTCurrency.h"
#include "uTDataService.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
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

double bestOf3(const std::function<void()> &prepare, const std::function<void()> &run)
{
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        QApplication::processEvents(); // the view lays out and paints what it shows
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

//! The texts the grid shows for one record, made the way a plain table would need them.
QStringList rowTexts(TClientDataSet &ds, int r)
{
    ds.SetRecNo(r);
    QStringList out;
    for (const QString &spec : kSpecs) {
        const TvxColumnSpec s = TvxColumnSpec::Parse(spec);
        const TField f = ds.FieldByName(FieldNameOfKey(s.key));
        switch (s.kind) {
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

    TvxStringGrid grid;
    grid.resize(1000, 700);
    grid.SetOptionExs(grid.OptionExs() | goClickTitleSort);
    SetupGridColumns(kSpecs, &grid);
    grid.SetDataSet(&ds);
    grid.show();
    const double gridFill = bestOf3([&] { grid.ResizeRows(3); QApplication::processEvents(); },
                                    [&] { grid.LoadFromDataSet(&ds, true, false); });
    const double gridSort = bestOf3(
        [&] {
            ds.SetIndexFieldNames(QString());
            grid.Reload(true, false); // the next click sorts ascending again
            QApplication::processEvents();
        },
        [&] { grid.TitleClick(5); }); // 能量, a number column
    bool ordered = true;
    for (int r = 2; r <= grid.RowCount() - 2 && ordered; ++r)
        ordered = grid.Cells(5, r - 1).toDouble() <= grid.Cells(5, r).toDouble();
    ds.SetIndexFieldNames(QString());

    QTableWidget table;
    table.resize(1000, 700);
    table.show();
    const double tableFill = bestOf3([&] { table.clear(); table.setRowCount(0); QApplication::processEvents(); },
                                     [&] {
                                         table.setColumnCount(int(kSpecs.size()));
                                         table.setRowCount(ds.RecordCount());
                                         for (int r = 0; r < ds.RecordCount(); ++r) {
                                             const QStringList texts = rowTexts(ds, r);
                                             for (int c = 0; c < texts.size(); ++c)
                                                 table.setItem(r, c, new QTableWidgetItem(texts[c]));
                                         }
                                     });
    const double tableSort = bestOf3([] {}, [&] { table.sortItems(4); }); // text order only

    QTableView view;
    QStandardItemModel model;
    view.setModel(&model);
    view.resize(1000, 700);
    view.show();
    const double standardFill = bestOf3([&] { model.clear(); QApplication::processEvents(); },
                                        [&] {
                                            model.setColumnCount(int(kSpecs.size()));
                                            for (int r = 0; r < ds.RecordCount(); ++r) {
                                                const QStringList texts = rowTexts(ds, r);
                                                QList<QStandardItem *> items;
                                                items.reserve(texts.size());
                                                for (const QString &t : texts)
                                                    items << new QStandardItem(t);
                                                model.appendRow(items);
                                            }
                                        });
    // A numeric sort in the standard model needs numbers in the items.
    for (int r = 0; r < model.rowCount(); ++r)
        model.item(r, 4)->setData(model.item(r, 4)->text().toDouble(), Qt::DisplayRole);
    const double standardSort = bestOf3([&] { model.sort(0); }, [&] { model.sort(4); });

    std::printf("TvxStringGrid fill:                 %8.1f ms\n", gridFill);
    std::printf("TvxStringGrid sort by number:       %8.1f ms (rows in order: %s)\n", gridSort, ordered ? "yes" : "NO");
    std::printf("QTableWidget fill:                  %8.1f ms\n", tableFill);
    std::printf("QTableWidget sortItems (text):      %8.1f ms\n", tableSort);
    std::printf("QTableView+QStandardItemModel fill: %8.1f ms\n", standardFill);
    std::printf("QStandardItemModel sort (numbers):  %8.1f ms\n", standardSort);
    std::printf("fill ratio to QTableWidget:         %8.2f (goal <= 2)\n", gridFill / tableFill);
    std::printf("fill ratio to QStandardItemModel:   %8.2f\n", gridFill / standardFill);
    std::printf("sort ratio to QStandardItemModel:   %8.2f\n", gridSort / standardSort);
    return ordered ? 0 : 1;
}
