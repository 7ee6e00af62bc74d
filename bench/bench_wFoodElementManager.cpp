// The nutrient list form over a whole food table (8,500 foods, 38 columns), as the operator waits
// for it:
//   - opening the table: from the hand-over of a fresh manager until every row is in the painted
//     grid, beside the anchor of reading the same rows and filling a plain QTableView +
//     QStandardItemModel with the same texts (goal: at most 1.5 times the anchor);
//   - a search: from the keystroke that runs it (Enter in the name box) to the repainted grid,
//     beside the anchor of the bare query through a dataset (goal: under 20 ms).
// The two sides alternate over the runs; min / median / max are printed beside the goal.
//
//   - the three composition tables at hospital scale (nutrients, fatty acids, amino acids; --scale
//     foods, 50,000 by default, against 1,000): from the hand-over of a fresh manager to the
//     painted first screen (goal under 100 ms), then the longest event-loop pass while the rest of
//     the table comes in (goal under 50 ms) and the time until every row is in, and the memory
//     the process holds with the whole table shown (goal: within 30 MB of the same form at 1,000
//     foods). Anchor in the same run, alternated with the form: the bare read of the table
//     through a dataset.
//
//   bench_wFoodElementManager [--usda ABBREV.txt] [--runs N] [--term TEXT] [--scale N]
//
// Without --usda the foods are made up; with it they are the USDA Standard Reference abbreviated
// table (8,463 foods). The search looks for TEXT in the food name ("RICE" for the USDA table,
// "食物12" otherwise).
#include "BenchData.h"
#include "BenchSupport.h"
#include "TestFoods.h"
#include "TestSupport.h"
#include "uTAminoElement.h"
#include "uTCurrency.h"
#include "uTFatElement.h"
#include "uTFoodElement.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "wAminoElementManager.h"
#include "wFatElementManager.h"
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
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

//! Lets the event loop run until the form holds its whole list; answers the longest pass (ms).
double readRest(TfmCompositionManager &form)
{
    double longest = 0;
    while (!form.ListComplete()) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, double(pass.nsecsElapsed()) / 1e6);
    }
    return longest;
}

//! One composition form at two sizes: the open timed beside the bare read, and the memory held.
template <typename TForm, typename TManager>
void benchAtScale(TTestDatabase &db, const char *caption, const QString &table, int scale, int runs)
{
    const int sizes[] = {1000, scale};
    double memory[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        FillFoodTable(db.connection(), table, sizes[s]);
        TForm form;
        form.resize(1366, 700);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the form did not show");
        TvxStringGrid *grid = form.template findChild<TvxStringGrid *>();
        TStats open, pass, whole, anchor;
        for (int i = 0; i < runs; ++i) {
            const auto formSide = [&] {
                QElapsedTimer all;
                all.start();
                open.add(timed([&] {
                    form.TakeManager(db.engine()->template NewObject<TManager>());
                    grid->viewport()->repaint();
                }));
                pass.add(readRest(form));
                whole.add(double(all.nsecsElapsed()) / 1e6);
            };
            const auto anchorSide = [&] {
                anchor.add(timed([&] {
                    TClientDataSet rows(db.connection());
                    rows.SetCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY cID").arg(table));
                    rows.Open();
                }));
            };
            if (i % 2) {
                anchorSide();
                formSide();
            } else {
                formSide();
                anchorSide();
            }
        }
        QApplication::processEvents();
        memory[s] = ResidentMb();
        std::printf("%s, %d foods (%d shown): open to painted first screen %s (goal < 100 ms at %d)\n", caption, sizes[s],
                    grid->RowCount() - 2, qPrintable(open.text()), scale);
        std::printf("%s, %d foods: longest event-loop pass while the rest comes in %s (goal < 50 ms)\n", caption, sizes[s],
                    qPrintable(pass.text()));
        std::printf("%s, %d foods: every row in the grid %s\n", caption, sizes[s], qPrintable(whole.text()));
        std::printf("%s, %d foods: anchor, the bare read of the table %s\n", caption, sizes[s], qPrintable(anchor.text()));
        if (s == 1) {
            std::printf("%s: resident %.1f MB at %d foods, %.1f MB at %d: %+.1f MB (goal within 30 MB)\n", caption, memory[0],
                        sizes[0], memory[1], sizes[1], memory[1] - memory[0]);
        }
    }
    FillFoodTable(db.connection(), table, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator and the local time zone set as the program sets them at its start.
    ConfigureHeap();
    ConfigureLocalTime();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString usda = argValue(args, QStringLiteral("--usda"));
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("9")).toInt());
    const QString term = argValue(args, QStringLiteral("--term"), usda.isEmpty() ? QStringLiteral("食物12") : QStringLiteral("RICE"));
    const int scale = argValue(args, QStringLiteral("--scale"), QStringLiteral("50000")).toInt();

    TTestDatabase db;
    std::printf("engine: %s; load average %s\n", qPrintable(TTestDatabase::engineName()), qPrintable(loadAverage()));
    if (scale > 0) {
        benchAtScale<TfmFoodElementManager, TFoodElementManager>(db, "基础信息 (nutrients)", QStringLiteral("TFoodElement"), scale, runs);
        benchAtScale<TfmFatElementManager, TFatElementManager>(db, "脂肪酸", QStringLiteral("TFatElement"), scale, runs);
        benchAtScale<TfmAminoElementManager, TAminoElementManager>(db, "氨基酸", QStringLiteral("TAminoElement"), scale, runs);
    }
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
            readRest(form);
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
    std::printf("open the table to every row, form: %s\n", qPrintable(formOpen.text()));
    std::printf("open the table, anchor:      %s (read + QStandardItemModel + QTableView)\n", qPrintable(anchorOpen.text()));
    std::printf("ratio of the medians:        %.2f (goal <= 1.5)\n", formOpen.median() / anchorOpen.median());
    std::printf("search \"%s\" (%d found), keystroke to painted grid: %s (goal < 20 ms)\n", qPrintable(term), found,
                qPrintable(search.text()));
    std::printf("search anchor, the bare query: %s\n", qPrintable(anchorSearch.text()));
    return 0;
}
