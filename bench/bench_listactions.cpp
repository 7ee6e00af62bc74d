// The actions over a whole list that the operator takes right after a list opens, before the rest
// of it is read, at hospital scale: 基础信息 (the nutrient table, 50,000 foods by default) and the
// patient register (100,000 patients by default). Each run opens the list as the operator does,
// through the program's state change and its modal window (基础信息's module window with its first
// function's list, the register's own window), waits as long as the window takes for its list's
// first paint and does one action by the operator's own input at the event loop's next turn, the
// first moment the operator can:
//   - a click on a title (基础信息: the food name, which sorts the whole table; the register's
//     titles do not sort);
//   - a double click on the border after a title (the column fitted to its widest text);
//   - 最合适列宽 ticked (every column fitted; 基础信息 only);
//   - Ctrl+End in the grid.
// Printed for each: the longest pass of the event loop from the first paint until the action's
// result is complete and painted (PassWatch.h; goal: under 50 ms of processor time), beside its
// wall time, and the time to that result, with its processor time, against the anchor of the same
// run: title click and border double click within 2x, 最合适列宽 within 4x. The rest of the list
// still being read is no result of its own; Ctrl+End is done once the last row of the whole list
// is current, and a key that has not got there within 15 s is counted as a miss, with the row it
// stayed on.
// Each list is timed twice over: at its first opening in a process after the login and the home
// window's warm-up, a process of its own per run (the window's forms made and what it loads once
// loaded within the action's passes), and opened again in the bench's own process. Anchor: the bare
// read of the whole table through a dataset and its sort by the same column in memory, the least a
// sorted whole list costs, in one pass; in the same process, before the list in half of the runs
// and after it in the other half (the side that runs second finds the table's pages read), the
// ratios printed for each order. The load average is printed.
//
//   bench_listactions [--foods N] [--patients N] [--runs N] [--only foods|register] [--wrap PROGRAM]
//
// The first openings run as
//
//   bench_listactions --side <home folder> <list: foods or register> <action> <anchor first: 0 or 1>
//
// and --wrap starts them through PROGRAM (a profiler's command), given that command line as its
// arguments: under `valgrind --tool=callgrind --instr-atstart=no` a side dumps the instructions of
// the action ("action") and of the anchor ("anchor"), figures the machine's load does not move.
#include "BenchData.h"
#include "BenchSupport.h"
#include "PassWatch.h"
#include "ProgramSide.h"
#include "ShellFixture.h"
#include "uTFoodElement.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "wFoodElementManager.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wModuleKvs.h"
#include "wTvxStringGrid.h"

#include <valgrind/callgrind.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

//! One list as the actions meet it: opens it as the operator does and runs the step while the
//! list's window is open, at the first turn of the event loop after its list's first paint, then
//! closes that window by its own close.
struct TListUnderTest
{
    const char *caption;
    std::function<void(const std::function<void()> &step)> inWindow;
    std::function<TvxStringGrid *()> grid;
    std::function<bool()> workPending; // an action over every row waits or is being done
    bool listsWholeTable = true;       // the list shows every row of its table
    QString table, sortKey;            // the anchor's table, and the column the title click sorts
    std::function<QCheckBox *()> fitAll; // 最合适列宽, when the form has it
    bool titleSorts = true;
};

//! The lists under test, opened through the program's state changes.
TListUnderTest foodList(TAppController *controller);
TListUnderTest patientRegister(TAppController *controller);

//! Runs the event loop, as the operator's window does, until the condition holds or the time has
//! passed: it waits for input between passes, woken now and then to look at the condition.
bool runLoopUntil(const std::function<bool()> &condition, int ms)
{
    const QDeadlineTimer deadline(ms);
    QTimer look;
    look.start(5);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

//! Sees the paints of a grid's cells, the first one that shows the list and every later one.
class TGridPaints : public QObject
{
public:
    //! Watches the grids that isList accepts.
    explicit TGridPaints(std::function<bool(TvxStringGrid *)> isList) : m_isList(std::move(isList)) { qApp->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto *grid = qobject_cast<TvxStringGrid *>(watched->parent()); grid && grid->viewport() == watched && m_isList(grid))
                ++paints;
        return false;
    }

private:
    std::function<bool(TvxStringGrid *)> m_isList;
};

//! Waits, as long as the window takes, for the first paint of its list, then runs the step at the
//! event loop's next turn.
void atFirstPaint(const char *caption, const std::function<bool(TvxStringGrid *)> &isList, const std::function<void()> &step)
{
    TGridPaints seen(isList);
    // Ten minutes: a loaded machine may take long, a window that never paints its list fails; a
    // program gone back to its login window (its idle logout closed the window) paints none, and
    // fails at once.
    if (!runLoopUntil([&] { return seen.paints > 0 || int(CurrentState) == asStateLogin; }, 600000))
        qFatal("%s did not paint its list within ten minutes", caption);
    if (seen.paints == 0)
        qFatal("%s did not paint its list: the program went back to its login window", caption);
    step();
}

QPoint titlePoint(TvxStringGrid *grid, const QString &key, bool border)
{
    QHeaderView *header = grid->horizontalHeader();
    const int logical = grid->IndexOfKey(key) - 1;
    const int x = header->sectionViewportPosition(logical) + (border ? header->sectionSize(logical) - 1 : 5);
    return QPoint(x, header->height() / 2);
}

struct TAction
{
    const char *name;
    std::function<void()> input;
    std::function<bool()> done;
    double goal;       // times the anchor; 0: none
    int boundMs = 60000; // a result not there by then is a miss
};

//! The actions the list offers, in the order they are reported. rows: the rows of the whole list.
QList<TAction> actionsOf(const TListUnderTest &list, int rows)
{
    const auto nothingWaits = [&list] { return !list.workPending(); };
    QList<TAction> actions;
    if (list.titleSorts)
        actions.append({"title click",
                        [&list] { QTest::mouseClick(list.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(list.grid(), list.sortKey, false)); },
                        [&list, nothingWaits] { return nothingWaits() && list.grid()->SortedColumn() == list.grid()->IndexOfKey(list.sortKey); }, 2});
    actions.append({"double click on a title border",
                    [&list] { QTest::mouseDClick(list.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(list.grid(), list.sortKey, true)); },
                    nothingWaits, 2});
    // The last row of the whole list, not of the part read so far: the key's work over the whole
    // list done, and the list holding at least the rows of the table the window lists every row of
    // (the register lists fewer than its table holds).
    actions.append({"Ctrl+End", [&list] { QTest::keyClick(list.grid(), Qt::Key_End, Qt::ControlModifier); },
                    [&list, rows, nothingWaits] {
                        const int shown = list.grid()->RowCount() - 2;
                        return nothingWaits() && (shown == rows || !list.listsWholeTable) && list.grid()->Row() == shown;
                    },
                    0, 15000});
    if (list.fitAll)
        actions.append({"最合适列宽 ticked", [&list] {
                            QCheckBox *fitAll = list.fitAll();
                            fitAll->setChecked(false);
                            QStyleOptionButton option;
                            option.initFrom(fitAll);
                            const QRect box = fitAll->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, fitAll);
                            QTest::mouseClick(fitAll, Qt::LeftButton, {}, box.center());
                        }, nothingWaits, 4});
    return actions;
}

//! One run of an action.
struct TSample
{
    double wall = 0, cpu = 0, result = 0, resultCpu = 0;
    bool reached = true;
    int row = 0; // the current row at the end
};

//! Opens the list and does the action at the first turn after its first paint, each pass of the
//! event loop measured from then until the result is complete and painted, or its bound has
//! passed.
TSample runAction(const TListUnderTest &list, const TAction &action)
{
    TSample sample;
    list.inWindow([&] {
        TPassWatch::Start();
        QElapsedTimer since;
        since.start();
        const double cpuAtInput = threadCpuMs();
        CALLGRIND_START_INSTRUMENTATION;
        list.grid()->setFocus();
        action.input();
        sample.reached = runLoopUntil(action.done, action.boundMs);
        sample.result = since.nsecsElapsed() / 1e6;
        sample.resultCpu = threadCpuMs() - cpuAtInput;
        // The result painted: the grid's next paint, when the pass that completed it left one to come.
        TGridPaints result([&list](TvxStringGrid *grid) { return grid == list.grid(); });
        if (runLoopUntil([&] { return result.paints > 0; }, 100)) {
            sample.result = since.nsecsElapsed() / 1e6;
            sample.resultCpu = threadCpuMs() - cpuAtInput;
        }
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT("action");
        TPassWatch::Stop();
        sample.wall = TPassWatch::instance().longestWall;
        sample.cpu = TPassWatch::instance().longestCpu;
        sample.row = list.grid()->Row();
    });
    if (!TPassWatch::Watches())
        qFatal("the event loop does not wait in GLib's poll: its passes cannot be timed");
    if (!sample.reached && action.boundMs >= 60000)
        qFatal("%s: %s was not done within a minute", list.caption, action.name);
    return sample;
}

//! The anchor: the whole table read through a dataset and sorted by the column in memory, in one
//! pass. Its time, that of the sort alone, and its processor time (ms).
struct TAnchorRun
{
    double whole = 0, sort = 0, cpu = 0;
};

TAnchorRun anchorRun(const TListUnderTest &list)
{
    double sort = 0;
    const double cpuBefore = threadCpuMs();
    CALLGRIND_START_INSTRUMENTATION;
    const double whole = timed([&] {
        TClientDataSet rows(Engine->Connection());
        rows.SetCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY cID").arg(list.table));
        rows.Open();
        sort = timed([&] { rows.SetIndexFieldNames(list.sortKey); });
    });
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT("anchor");
    return {whole, sort, threadCpuMs() - cpuBefore};
}

int rowsOf(const QString &table)
{
    TClientDataSet count(Engine->Connection());
    count.SetCommandText(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    count.Open();
    return count.Value(0, 0).toInt();
}

//! The results of one action over the runs.
struct TResults
{
    TStats pass, passCpu, result, resultCpu, anchorCpu;
    QList<int> missedRows; // the current row of each run that missed its result
    QMap<bool, TStats> resultByOrder, anchorByOrder; // by anchor first

    void add(const TSample &s)
    {
        pass.add(s.wall);
        passCpu.add(s.cpu);
        if (s.reached) {
            result.add(s.result);
            resultCpu.add(s.resultCpu);
        } else
            missedRows << s.row;
    }
};

void printResults(const TAction &action, const TResults &r, double anchorMedian, int runs, int rows)
{
    std::printf("  %-34s longest pass from the first paint %s\n", action.name, qPrintable(r.pass.text()));
    std::printf("  %-34s its processor time %s (goal < 50 ms; robust under load)\n", "", qPrintable(r.passCpu.text()));
    const QString goal = action.goal > 0 ? QStringLiteral("goal within %1x").arg(action.goal) : QStringLiteral("no goal");
    if (!r.result.ms.isEmpty()) {
        std::printf("  %-34s to the complete result %s, median %.2fx the anchor (%s)\n", "", qPrintable(r.result.text()),
                    r.result.median() / anchorMedian, qPrintable(goal));
        if (!r.anchorCpu.ms.isEmpty())
            std::printf("  %-34s its processor time %s, median %.2fx the anchor's %s\n", "", qPrintable(r.resultCpu.text()),
                        r.resultCpu.median() / r.anchorCpu.median(), qPrintable(r.anchorCpu.text()));
    }
    for (bool anchorFirst : {true, false})
        if (!r.resultByOrder.value(anchorFirst).ms.isEmpty())
            std::printf("  %-34s   %s: median %.2fx its anchor\n", "", anchorFirst ? "anchor first" : "list first  ",
                        r.resultByOrder.value(anchorFirst).median() / r.anchorByOrder.value(anchorFirst).median());
    if (!r.missedRows.isEmpty()) {
        QStringList shown;
        for (int row : r.missedRows)
            shown << QString::number(row);
        std::printf("  %-34s MISSED in %d of %d runs: not on the last row (%d in the table) within %d s, stayed on row %s\n", "",
                    int(r.missedRows.size()), runs, rows, action.boundMs / 1000, qPrintable(shown.join(QLatin1String(", "))));
    }
}

//! The list opened again in this process: its first opening is not one of the runs.
void benchOpenedAgain(const TListUnderTest &list, int runs)
{
    const int rows = rowsOf(list.table);
    const QList<TAction> actions = actionsOf(list, rows);
    TStats anchor, sortAlone;
    TStats anchorCpu;
    const auto anchorSide = [&] {
        const TAnchorRun run = anchorRun(list);
        anchor.add(run.whole);
        sortAlone.add(run.sort);
        anchorCpu.add(run.cpu);
    };
    QList<TResults> results(actions.size());
    list.inWindow([] {});
    for (int i = 0; i < runs; ++i) {
        for (int a = 0; a < actions.size(); ++a) {
            if ((i + a) % 2)
                anchorSide();
            results[a].add(runAction(list, actions.at(a)));
            if ((i + a) % 2 == 0)
                anchorSide();
        }
    }
    std::printf(" opened again in the same process:\n");
    for (TResults &r : results)
        r.anchorCpu = anchorCpu;
    for (int a = 0; a < actions.size(); ++a)
        printResults(actions.at(a), results.at(a), anchor.median(), runs, rows);
    std::printf("  anchor: the whole table read and sorted in one pass %s\n", qPrintable(anchor.text()));
    std::printf("          of which the sort in memory %s\n", qPrintable(sortAlone.text()));
    std::fflush(stdout);
}

//! The list's first opening after the login, a process of its own per run and action, with the
//! anchor first in half of the runs and the list first in the other half.
void benchFirstOpening(const QString &home, const QString &which, const TListUnderTest &list, int runs, const QString &wrap)
{
    const int rows = rowsOf(list.table);
    const QList<TAction> actions = actionsOf(list, rows);
    QList<TResults> results(actions.size());
    TStats anchor;
    for (int i = 0; i < runs; ++i)
        for (int a = 0; a < actions.size(); ++a) {
            const bool anchorFirst = (i + a) % 2 == 0;
            const QStringList side{QStringLiteral("--side"), home, which, QString::number(a), QString::number(int(anchorFirst))};
            QProcess p;
            p.setProgram(wrap.isEmpty() ? QCoreApplication::applicationFilePath() : wrap);
            p.setArguments(wrap.isEmpty() ? side : QStringList{QCoreApplication::applicationFilePath()} + side);
            p.start();
            if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                qFatal("the side failed: %s", p.readAllStandardError().constData());
            QMap<QString, double> v;
            for (const QString &pair : QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last().split(QLatin1Char(' ')))
                v[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1).toDouble();
            const TSample s{v.value(QStringLiteral("wall")), v.value(QStringLiteral("cpu")), v.value(QStringLiteral("result")),
                            v.value(QStringLiteral("resultcpu")), v.value(QStringLiteral("reached")) > 0, int(v.value(QStringLiteral("row")))};
            results[a].add(s);
            results[a].anchorCpu.add(v.value(QStringLiteral("anchorcpu")));
            if (s.reached)
                results[a].resultByOrder[anchorFirst].add(s.result);
            results[a].anchorByOrder[anchorFirst].add(v.value(QStringLiteral("anchor")));
            anchor.add(v.value(QStringLiteral("anchor")));
        }
    std::printf(" first opening after the login and the warm-up, a process a run (load average now %s):\n", qPrintable(loadAverage()));
    for (int a = 0; a < actions.size(); ++a)
        printResults(actions.at(a), results.at(a), anchor.median(), runs, rows);
    std::printf("  anchor: the whole table read and sorted in one pass, in the same process %s\n", qPrintable(anchor.text()));
    std::fflush(stdout);
}

//! A side: logs in as the program does, then does the anchor and one action at the list's first
//! opening, in the order asked; prints the figures on one line.
int runSide(const QStringList &args)
{
    const QString which = args.value(3);
    const int a = args.value(4).toInt();
    const bool anchorFirst = args.value(5) == QLatin1String("1");
    TProgramSide side(args.value(2));
    side.LogIn(QStringLiteral("admin"), QStringLiteral("pw-1"));
    const TListUnderTest list = which == QLatin1String("foods") ? foodList(side.controller.get()) : patientRegister(side.controller.get());
    const QList<TAction> actions = actionsOf(list, rowsOf(list.table));
    if (a < 0 || a >= actions.size())
        return 2;
    TAnchorRun anchor;
    if (anchorFirst)
        anchor = anchorRun(list);
    const TSample s = runAction(list, actions.at(a));
    if (!anchorFirst)
        anchor = anchorRun(list);
    std::printf("wall=%.3f cpu=%.3f result=%.3f resultcpu=%.3f reached=%d row=%d anchor=%.3f anchorcpu=%.3f\n", s.wall, s.cpu, s.result,
                s.resultCpu, int(s.reached), s.row, anchor.whole, anchor.cpu);
    std::fflush(stdout);
    std::_Exit(0);
}

//! The window is left to the home window after each run, as the operator closes it.
void closedToHome(const char *caption)
{
    if (!QTest::qWaitFor([] { return int(CurrentState) == asStateHome || int(CurrentState) == asStateLogin; }, 20000))
        qFatal("%s did not close back to the home window within 20 s", caption);
    if (int(CurrentState) != asStateHome)
        qFatal("%s closed to the login window, not the home window", caption);
}

TListUnderTest foodList(TAppController *controller)
{
    auto form = std::make_shared<TfmFoodElementManager *>(nullptr);
    TListUnderTest list;
    list.caption = "基础信息";
    // Kept once found: the bench looks at the grid between passes, which would lengthen them.
    auto found = std::make_shared<QPointer<TvxStringGrid>>();
    list.grid = [form, found] {
        if (!*found || !(*form)->isAncestorOf(*found))
            *found = (*form)->findChild<TvxStringGrid *>();
        return found->data();
    };
    list.inWindow = [controller, form](const std::function<void()> &step) {
        WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
            module->resize(1366, 768);
            atFirstPaint("基础信息", [form](TvxStringGrid *g) {
                for (QObject *o = g; o; o = o->parent())
                    if (auto *manager = qobject_cast<TfmFoodElementManager *>(o))
                        return (*form = manager) != nullptr;
                return false;
            }, step);
            QTest::mouseClick(moduleClose(module), Qt::LeftButton);
        });
        controller->toState(asStateBaseInfo);
        closedToHome("基础信息");
    };
    list.workPending = [form] { return (*form)->WholeListWorkPending(); };
    list.table = QStringLiteral("TFoodElement");
    list.sortKey = QStringLiteral("cFD_name");
    list.fitAll = [form] { return (*form)->findChild<QCheckBox *>(QStringLiteral("chkOptimalGridCellWidth")); };
    return list;
}

TListUnderTest patientRegister(TAppController *controller)
{
    auto window = std::make_shared<TfmMedicalPatient *>(nullptr);
    TListUnderTest list;
    list.caption = "the register";
    auto found = std::make_shared<QPointer<TvxStringGrid>>();
    list.grid = [window, found] {
        if (!*found || !(*window)->isAncestorOf(*found))
            *found = (*window)->findChild<TvxStringGrid *>(QStringLiteral("GrdPatientManager"));
        return found->data();
    };
    list.inWindow = [controller, window, grid = list.grid](const std::function<void()> &step) {
        WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *shown) {
            *window = shown;
            shown->resize(1366, 768);
            atFirstPaint("the register", [grid](TvxStringGrid *g) { return g == grid(); }, step);
            shown->close();
        });
        controller->toState(asStatePatient);
        closedToHome("the register");
    };
    list.workPending = [window] { return (*window)->WholeListWorkPending(); };
    list.listsWholeTable = false;
    list.table = QStringLiteral("TPatientInfo");
    list.sortKey = QStringLiteral("cName");
    list.titleSorts = false; // the register's titles do not sort
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator and the local time zone set as the program sets them at its start.
    ConfigureHeap();
    ConfigureLocalTime();
    // Each line as it is printed, also into a pipe: a long run shows how far it got.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--side"))
        return runSide(args);
    const int foods = argValue(args, QStringLiteral("--foods"), QStringLiteral("50000")).toInt();
    const int patients = argValue(args, QStringLiteral("--patients"), QStringLiteral("100000")).toInt();
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("7")).toInt());
    const QString wrap = argValue(args, QStringLiteral("--wrap"));
    const QString only = argValue(args, QStringLiteral("--only"));

    TShellFixture f;
    f.controller->toState(asStateStart);
    // Filled before the login: the fill takes minutes on PostgreSQL with no input, which the
    // idle logout would end. The runs themselves leave the bench's process without input while
    // the first openings run in processes of their own: the idle logout is kept out of reach.
    std::printf("filling %d foods and %d patients\n", foods, patients);
    FillFoodTable(Engine->Connection(), QStringLiteral("TFoodElement"), foods);
    FillPatients(Engine->Connection(), patients);
    f.local()->SetIdleTimeout(std::numeric_limits<qint64>::max() / 2);
    if (!f.logIn(QStringLiteral("admin"), QStringLiteral("pw-1")))
        qFatal("the administrator could not log in");
    f.controller->toState(asStateHome);
    std::printf("engine: %s; load average %s\n", qPrintable(TTestDatabase::engineName()), qPrintable(loadAverage()));

    if (only != QLatin1String("register")) {
        std::printf("基础信息, %d foods, through its module window\n", foods);
        benchFirstOpening(f.home.path(), QStringLiteral("foods"), foodList(f.controller.get()), runs, wrap);
        benchOpenedAgain(foodList(f.controller.get()), runs);
    }
    if (only != QLatin1String("foods")) {
        std::printf("the register, %d patients, through its window\n", patients);
        benchFirstOpening(f.home.path(), QStringLiteral("register"), patientRegister(f.controller.get()), runs, wrap);
        benchOpenedAgain(patientRegister(f.controller.get()), runs);
    }
    std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    return 0;
}
