// The nutrient list form over a whole food table (--scale foods, 50,000 by default; 38 columns),
// as the operator waits for it:
//   - opening the table: from the hand-over of a fresh manager until every row is in the painted
//     grid, beside the anchor of reading the same rows and filling a plain QTableView +
//     QStandardItemModel with the same texts (goal: at most 1.5 times the anchor);
//   - a search: the term typed into the name box of the query panel, then from the Enter key
//     that runs it to the window's paint that shows the first screen of the answer, and to the
//     paint that shows the whole answer (every matching food in the grid, checked against the
//     bare query's rows), beside the anchor of the bare query through a dataset, every matching
//     row read; goal: the whole answer within the bare query of the same run + 10 ms.
// The two sides alternate over the runs; min / median / max are printed beside the goal, with the
// load.
//
//   - the three composition tables at hospital scale (nutrients, fatty acids, amino acids; --scale
//     foods, 50,000 by default, against 1,000): from the hand-over of a fresh manager to the
//     painted first screen (goal under 100 ms), then the longest event-loop pass while the rest of
//     the table comes in (goal under 50 ms) and the time until every row is in, and the memory
//     the process holds with the whole table shown (goal: within 30 MB of the same form at 1,000
//     foods). Anchor in the same run, alternated with the form: the bare read of the table
//     through a dataset.
//
//   bench_wFoodElementManager [--usda ABBREV.txt] [--runs N] [--term TEXT] [--scale N] [--only search]
//
// Without --usda the foods are made up; with it the table searched is the USDA Standard Reference
// abbreviated table (8,463 foods). The search looks for TEXT in the food name ("RICE" for the USDA
// table, "食物12" otherwise: 1,111 of 50,000 foods). --only search times the search alone. Under
// `valgrind --tool=callgrind --instr-atstart=no` each search side and each anchor side is a dump
// of its own ("search", "anchor"): their instructions, which the machine's load does not move.
#include "BenchData.h"
#include "BenchSupport.h"
#include "PassWatch.h"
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

#include <valgrind/callgrind.h>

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

//! Times a search's answer as the operator sees it: from Arm (just before the key) to the end of
//! the window's first paint after it, which shows the answer's first screen, and to the end of
//! the first paint that shows the whole answer (the list complete, every expected row in the
//! grid). The window paints itself and every child in its update request.
class TSearchPaints : public QObject
{
public:
    TSearchPaints(QWidget *window, TfmCompositionManager *form, TvxStringGrid *grid, int expected)
        : m_window(window), m_form(form), m_grid(grid), m_expected(expected)
    {
        window->installEventFilter(this);
    }
    void Arm()
    {
        firstMs = wholeMs = -1;
        longestPassMs = 0;
        m_armed = true;
        TPassWatch::Start();
        CALLGRIND_START_INSTRUMENTATION;
        m_clock.start();
    }
    double firstMs = -1, wholeMs = -1, longestPassMs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_armed || watched != m_window || event->type() != QEvent::UpdateRequest)
            return false;
        watched->event(event);
        const double at = double(m_clock.nsecsElapsed()) / 1e6;
        if (firstMs < 0)
            firstMs = at;
        if (m_form->ListComplete() && m_grid->RowCount() - 2 == m_expected) {
            wholeMs = at;
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("search");
            m_armed = false;
            TPassWatch::Stop();
            longestPassMs = TPassWatch::instance().longestWall;
        }
        return true;
    }

private:
    QWidget *m_window;
    TfmCompositionManager *m_form;
    TvxStringGrid *m_grid;
    int m_expected;
    bool m_armed = false;
    QElapsedTimer m_clock;
};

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
            Alternate(i, formSide, anchorSide);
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
    // --only search: the search alone (no scale tables, no open of the whole table).
    const bool searchOnly = argValue(args, QStringLiteral("--only")) == QLatin1String("search");

    TTestDatabase db;
    std::printf("engine: %s; load average %s\n", qPrintable(TTestDatabase::engineName()), qPrintable(loadAverage()));
    if (scale > 0 && !searchOnly) {
        benchAtScale<TfmFoodElementManager, TFoodElementManager>(db, "基础信息 (nutrients)", QStringLiteral("TFoodElement"), scale, runs);
        benchAtScale<TfmFatElementManager, TFatElementManager>(db, "脂肪酸", QStringLiteral("TFatElement"), scale, runs);
        benchAtScale<TfmAminoElementManager, TAminoElementManager>(db, "氨基酸", QStringLiteral("TAminoElement"), scale, runs);
    }
    // The table the operator searches: the hospital's, at the scale asked (or the USDA table).
    const int foods = usda.isEmpty() ? std::max(scale, 1000) : 0;
    if (usda.isEmpty()) {
        FillFoodTable(db.connection(), QStringLiteral("TFoodElement"), foods);
    } else {
        QTemporaryDir dir;
        const QString workbook = dir.path() + QStringLiteral("/foods.xlsx");
        WriteFoodWorkbook(workbook, UsdaFoods(usda));
        auto importer = db.engine()->NewObject<TFoodElementManager>();
        importer->ImportFromExcel(workbook);
    }
    // A table in use on a server has its statistics; one filled a moment ago has none.
    if (db.isPostgres())
        db.exec(QStringLiteral("ANALYZE TFoodElement"));

    TfmFoodElementManager form;
    form.resize(1400, 800);
    form.show();
    QTest::qWaitForWindowActive(&form);
    TvxStringGrid *grid = form.findChild<TvxStringGrid *>();

    TStats formOpen, anchorOpen;
    int shown = 0;
    const QStringList columns = [] {
        QStringList keys;
        TfmFoodElementManager specs;
        TvxStringGrid *g = specs.findChild<TvxStringGrid *>();
        for (int c = 1; c < g->ColCount(); ++c)
            keys << g->GetColumnKey(c);
        return keys;
    }();
    if (!searchOnly) {
        QTableView view;
        QStandardItemModel model;
        view.setModel(&model);
        view.resize(1400, 800);
        view.show();
        QTest::qWaitForWindowExposed(&view);
        // The anchor's texts are made the way the grid shows them: numbers as plain text.
        for (int i = 0; i < runs; ++i) {
            const auto formSide = [&] {
                formOpen.add(timed([&] {
                    form.TakeManager(db.engine()->NewObject<TFoodElementManager>());
                    grid->viewport()->repaint();
                    readRest(form);
                }));
                shown = grid->RowCount() - 2;
            };
            const auto anchorSide = [&] {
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
            };
            Alternate(i, formSide, anchorSide);
        }
    } else {
        form.TakeManager(db.engine()->NewObject<TFoodElementManager>());
        readRest(form);
        shown = grid->RowCount() - 2;
    }

    // The anchor's view of the open went with its block: the form is the active window again, so
    // that its keys reach it as the operator's do.
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qFatal("the form did not become the active window again after the open's anchor view");

    // The search as the operator makes it: the query panel shown by its button, the name typed
    // into its box, Enter pressed. Timed from the Enter key to the form's paint (the window paints
    // itself and the grid in one update request) that shows the first screen of the answer, and
    // to the paint that shows the whole answer, every matching food in the grid; each answer is
    // checked against the bare query's. The anchor, alternated with it, is the bare query through
    // a dataset, every matching row read.
    QToolButton *queryState = form.findChild<QToolButton *>(QStringLiteral("btnQueryState"));
    QTest::mouseClick(queryState, Qt::LeftButton, {}, queryState->rect().center());
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("edtFD_name"));
    name->setFocus();
    for (const QChar c : term)
        typeCharacter(name, c);
    if (name->text() != term)
        qFatal("the name box holds \"%s\", not the term typed", qPrintable(name->text()));
    const auto bareQuery = [&] {
        auto rows = std::make_unique<TClientDataSet>(db.connection());
        rows->SetCommandText(QStringLiteral("SELECT * FROM TFoodElement WHERE ") +
                             db.connection()->Dialect().LikeClause(QStringLiteral("cFD_name"), QStringLiteral(":name")) +
                             QStringLiteral(" ORDER BY cID"));
        rows->SetParam(QStringLiteral("name"), SqlLikeContains(term));
        rows->Open();
        return rows;
    };
    QStringList expected;
    for (auto rows = bareQuery(); !rows->Eof(); rows->Next())
        expected << rows->FieldByName(QStringLiteral("cFoodCode")).AsString().trimmed();
    TSearchPaints paints(&form, &form, grid, int(expected.size()));
    TStats firstScreen, whole, longestPass, anchorSearch, share;
    const TLoadSpan load;
    for (int i = 0; i < runs; ++i) {
        double bare = 0, answer = 0;
        const auto searchSide = [&] {
            // The answer before stays until the key comes: the grid shows the whole table again.
            form.TakeManager(db.engine()->NewObject<TFoodElementManager>());
            readRest(form);
            // As while the operator types: what the whole table left to do (giving back its room) is
            // done.
            if (!runUntil([&] { return !form.WholeListWorkPending(); }, 60000))
                qFatal("the whole table's work was not done within a minute");
            name->setFocus();
            runUntil([] { return false; }, 100);
            paints.Arm();
            QTest::keyClick(name, Qt::Key_Return);
            if (!runUntil([&] { return paints.wholeMs >= 0; }, 60000))
                qFatal("the whole answer was not painted within a minute (%d rows in the grid, %lld expected)",
                       grid->RowCount() - 2, qlonglong(expected.size()));
            QStringList codes;
            for (int r = 1; r < grid->RowCount() - 1; ++r)
                codes << grid->GetCellByKey(QStringLiteral("cFoodCode"), r).trimmed();
            if (codes != expected)
                qFatal("the grid's answer (%lld rows) is not the bare query's (%lld rows)", qlonglong(codes.size()),
                       qlonglong(expected.size()));
            firstScreen.add(paints.firstMs);
            whole.add(paints.wholeMs);
            longestPass.add(paints.longestPassMs);
            answer = paints.wholeMs;
        };
        const auto anchorSide = [&] {
            CALLGRIND_START_INSTRUMENTATION;
            anchorSearch.add(bare = timed([&] { bareQuery(); }));
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("anchor");
        };
        Alternate(i, searchSide, anchorSide);
        share.add(answer - bare);
    }

    std::printf("engine: %s, %d foods x %d columns\n", qPrintable(TTestDatabase::engineName()), shown, int(columns.size()));
    if (!searchOnly) {
        std::printf("open the table to every row, form: %s\n", qPrintable(formOpen.text()));
        std::printf("open the table, anchor:      %s (read + QStandardItemModel + QTableView)\n", qPrintable(anchorOpen.text()));
        std::printf("ratio of the medians:        %.2f (goal <= 1.5)\n", formOpen.median() / anchorOpen.median());
    }
    std::printf("search \"%s\" at %d foods (%lld found), Enter to the painted grid:\n", qPrintable(term), shown,
                qlonglong(expected.size()));
    std::printf("  its first screen painted     %s\n", qPrintable(firstScreen.text()));
    std::printf("  the whole answer painted     %s\n", qPrintable(whole.text()));
    std::printf("  anchor, the bare query       %s\n", qPrintable(anchorSearch.text()));
    std::printf("  the program's share (whole answer - bare query, each run) %s   goal: within 10 ms\n",
                qPrintable(share.text()));
    std::printf("  the longest pass of the event loop from the key to the whole answer %s\n", qPrintable(longestPass.text()));
    std::printf("  %s\n", qPrintable(load.text()));
    return 0;
}
