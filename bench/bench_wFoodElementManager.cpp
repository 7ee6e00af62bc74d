// The nutrient list form over a whole food table (8,500 foods, 38 columns), as the operator waits
// for it:
//   - opening the table: from the hand-over of a fresh manager to the painted grid, beside the
//     anchor of reading the same rows and filling a plain QTableView + QStandardItemModel with
//     the same texts (goal: at most 1.5 times the anchor);
//   - a search: from the keystroke that runs it (Enter in the name box) to the repainted grid,
//     beside the anchor of the bare query through a dataset (goal: under 20 ms).
// The two sides alternate over the runs; min / median / max are printed beside the goal.
//
//   bench_wFoodElementManager [--usda ABBREV.txt] [--runs N] [--term TEXT]
//
// Without --usda the foods are made up; with it they are the USDA Standard Reference abbreviated
// table (8,463 foods). The search looks for TEXT in the food name ("RICE" for the USDA table,
// "食物12" otherwise).
#include "BenchSupport.h"
#include "TestFoods.h"
#include "TestSupport.h"
#include "uTCurrency.h"
#include "uTFoodElement.h"
#include "wFoodElementManager.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString usda = argValue(args, QStringLiteral("--usda"));
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("9")).toInt());
    const QString term = argValue(args, QStringLiteral("--term"), usda.isEmpty() ? QStringLiteral("食物12") : QStringLiteral("RICE"));

    TTestDatabase db;
    {
        QTemporaryDir dir;
        const QString workbook = dir.path() + QStringLiteral("/foods.xlsx");
        WriteFoodWorkbook(workbook, usda.isEmpty() ? SyntheticFoods(8500) : UsdaFoods(usda));
        auto importer = db.engine()->NewObject<TFoodElementManager>();
        importer->ImportFromExcel(workbook);
    }

    TfmFoodElementManager form;
    form.resize(1400, 800);
    form.show();
    QTest::qWaitForWindowActive(&form);
    TvxStringGrid *grid = form.findChild<TvxStringGrid *>();

    QTableView view;
    QStandardItemModel model;
    view.setModel(&model);
    view.resize(1400, 800);
    view.show();
    QTest::qWaitForWindowExposed(&view);

    // The anchor's texts are made the way the grid shows them: numbers as plain text.
    const QStringList columns = [] {
        QStringList keys;
        TfmFoodElementManager specs;
        TvxStringGrid *g = specs.findChild<TvxStringGrid *>();
        for (int c = 1; c < g->ColCount(); ++c)
            keys << g->GetColumnKey(c);
        return keys;
    }();
    TStats formOpen, anchorOpen;
    int shown = 0;
    for (int i = 0; i < runs; ++i) {
        formOpen.add(timed([&] {
            form.TakeManager(db.engine()->NewObject<TFoodElementManager>());
            grid->viewport()->repaint();
        }));
        shown = grid->RowCount() - 2;
        anchorOpen.add(timed([&] {
            TClientDataSet rows(db.connection());
            rows.SetCommandText(QStringLiteral("SELECT * FROM TFoodElement ORDER BY cID"));
            rows.Open();
            model.clear();
            model.setColumnCount(int(columns.size()));
            for (rows.First(); !rows.Eof(); rows.Next()) {
                QList<QStandardItem *> items;
                items.reserve(columns.size());
                for (const QString &key : columns) {
                    const TField f = rows.FieldByName(FieldNameOfKey(key));
                    items << new QStandardItem(ColumnKindOfKey(key) == TvxColumnKind::Number ? FloatToText(f.AsFloat())
                                                                                             : f.AsString().trimmed());
                }
                model.appendRow(items);
            }
            view.viewport()->repaint();
        }));
    }

    form.findChild<QToolButton *>(QStringLiteral("btnQueryState"))->click();
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("edtFD_name"));
    name->setText(term);
    form.activateWindow();
    QTest::qWaitForWindowActive(&form);
    TStats search, anchorSearch;
    int found = 0;
    for (int i = 0; i < runs; ++i) {
        name->setFocus();
        search.add(timed([&] {
            QTest::keyClick(name, Qt::Key_Return);
            grid->viewport()->repaint();
        }));
        found = grid->RowCount() - 2;
        anchorSearch.add(timed([&] {
            TClientDataSet rows(db.connection());
            rows.SetCommandText(QStringLiteral("SELECT * FROM TFoodElement WHERE ") +
                                db.connection()->Dialect().LikeClause(QStringLiteral("cFD_name"), QStringLiteral(":name")) +
                                QStringLiteral(" ORDER BY cID"));
            rows.SetParam(QStringLiteral("name"), SqlLikeContains(term));
            rows.Open();
        }));
    }

    std::printf("engine: %s, %d foods x %d columns\n", qPrintable(TTestDatabase::engineName()), shown, int(columns.size()));
    std::printf("open the table, form:        %s\n", qPrintable(formOpen.text()));
    std::printf("open the table, anchor:      %s (read + QStandardItemModel + QTableView)\n", qPrintable(anchorOpen.text()));
    std::printf("ratio of the medians:        %.2f (goal <= 1.5)\n", formOpen.median() / anchorOpen.median());
    std::printf("search \"%s\" (%d found), keystroke to painted grid: %s (goal < 20 ms)\n", qPrintable(term), found,
                qPrintable(search.text()));
    std::printf("search anchor, the bare query: %s\n", qPrintable(anchorSearch.text()));
    return 0;
}
