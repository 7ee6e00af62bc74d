// The actions over a whole list that the operator takes right after a list opens, before the rest
// of it is read, at hospital scale: 基础信息 (the nutrient table, 50,000 foods by default) and the
// patient register (100,000 patients by default). Each run opens the list as the operator does,
// through the program's state change and its modal window (基础信息's module window with its first
// function's list, the register's own window), waits for the first screen painted and then does
// one action by the operator's own input:
//   - a click on a title (基础信息: the food name, which sorts the whole table; the register's
//     titles do not sort);
//   - a double click on the border after a title (the column fitted to its widest text);
//   - 最合适列宽 ticked (every column fitted; 基础信息 only);
//   - Ctrl+End in the grid.
// Printed for each: the longest pass of the event loop from the input until the action's result is
// complete and painted (goal: under 50 ms), beside the most processor time one pass took (which a
// busy machine does not lengthen), and the time to that result, against the anchor of the same
// run: title click and border double click within 2x, 最合适列宽 within 4x. The rest of the list
// still being read is no result of its own: Ctrl+End is done once the grid's last row is current.
// Anchor, alternated with the runs: the bare read of the whole table through a dataset and its
// sort by the same column in memory, the least a sorted whole list costs, in one pass. The load
// average is printed.
//
//   bench_listactions [--foods N] [--patients N] [--runs N]
#include "BenchData.h"
#include "BenchSupport.h"
#include "ShellFixture.h"
#include "uTFoodElement.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "wFoodElementManager.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wModuleKvs.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

//! One list as the actions meet it: opens it as the operator does and runs the step while the
//! list's window is open (its first screen painted), then closes that window by its own close.
struct TListUnderTest
{
    const char *caption;
    std::function<void(const std::function<void()> &step)> inWindow;
    std::function<TvxStringGrid *()> grid;
    std::function<bool()> workPending; // an action over every row waits or is being done
    QString table, sortKey;            // the anchor's table, and the column the title click sorts
    std::function<QCheckBox *()> fitAll; // 最合适列宽, when the form has it
    bool titleSorts = true;
};

QPoint titlePoint(TvxStringGrid *grid, const QString &key, bool border)
{
    QHeaderView *header = grid->horizontalHeader();
    const int logical = grid->IndexOfKey(key) - 1;
    const int x = header->sectionViewportPosition(logical) + (border ? header->sectionSize(logical) - 1 : 5);
    return QPoint(x, header->height() / 2);
}

//! The longest pass of the event loop (ms), and the most processor time a pass took (ms), which
//! a busy machine does not lengthen.
struct TLongest
{
    double wall = 0, cpu = 0;

    void pass(const std::function<void()> &run)
    {
        const double cpuBefore = threadCpuMs();
        wall = std::max(wall, timed(run));
        cpu = std::max(cpu, threadCpuMs() - cpuBefore);
    }
};

//! Runs the event loop until the action's result is complete, each pass measured, and paints it.
void untilDone(const TListUnderTest &list, const std::function<bool()> &done, TLongest &longest)
{
    QDeadlineTimer hangGuard(60000);
    while (!done() && !hangGuard.hasExpired())
        longest.pass([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    if (hangGuard.hasExpired())
        qFatal("%s: the action was not done within a minute", list.caption);
    longest.pass([&] { list.grid()->viewport()->repaint(); });
}

void benchList(const TListUnderTest &list, int runs)
{
    struct TAction
    {
        const char *name;
        std::function<void()> input;
        std::function<bool()> done;
        double goal; // times the anchor; 0: none
    };
    const auto nothingWaits = [&] { return !list.workPending(); };
    QList<TAction> actions;
    if (list.titleSorts)
        actions.append({"title click",
                        [&] { QTest::mouseClick(list.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(list.grid(), list.sortKey, false)); },
                        [&] { return nothingWaits() && list.grid()->SortedColumn() == list.grid()->IndexOfKey(list.sortKey); }, 2});
    actions.append({"double click on a title border",
                    [&] { QTest::mouseDClick(list.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(list.grid(), list.sortKey, true)); },
                    nothingWaits, 2});
    actions.append({"Ctrl+End", [&] { QTest::keyClick(list.grid(), Qt::Key_End, Qt::ControlModifier); },
                    [&] { return list.grid()->Row() == list.grid()->RowCount() - 2; }, 0});
    if (list.fitAll)
        actions.append({"最合适列宽 ticked", [&] {
                            QCheckBox *fitAll = list.fitAll();
                            fitAll->setChecked(false);
                            QStyleOptionButton option;
                            option.initFrom(fitAll);
                            const QRect box = fitAll->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, fitAll);
                            QTest::mouseClick(fitAll, Qt::LeftButton, {}, box.center());
                        }, nothingWaits, 4});
    TStats anchor, sortAlone;
    const auto anchorSide = [&] {
        anchor.add(timed([&] {
            TClientDataSet rows(Engine->Connection());
            rows.SetCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY cID").arg(list.table));
            rows.Open();
            sortAlone.add(timed([&] { rows.SetIndexFieldNames(list.sortKey); }));
        }));
    };
    struct TResult
    {
        TStats pass, passCpu, result;
    };
    QList<TResult> results(actions.size());
    // The window's first opening in the process makes its forms: not one of the runs.
    list.inWindow([] {});
    for (int i = 0; i < runs; ++i) {
        for (int a = 0; a < actions.size(); ++a) {
            const TAction &action = actions.at(a);
            if ((i + a) % 2)
                anchorSide();
            list.inWindow([&] {
                list.grid()->setFocus();
                QElapsedTimer since;
                since.start();
                TLongest longest;
                longest.pass(action.input);
                untilDone(list, action.done, longest);
                results[a].pass.add(longest.wall);
                results[a].passCpu.add(longest.cpu);
                results[a].result.add(since.nsecsElapsed() / 1e6);
            });
            if ((i + a) % 2 == 0)
                anchorSide();
        }
    }
    const double anchorMedian = anchor.median();
    for (int a = 0; a < actions.size(); ++a) {
        const TAction &action = actions.at(a);
        const TResult &r = results.at(a);
        std::printf("  %-34s longest pass %s (goal < 50 ms)\n", action.name, qPrintable(r.pass.text()));
        std::printf("  %-34s its processor time %s (robust under load)\n", "", qPrintable(r.passCpu.text()));
        const QString goal = action.goal > 0 ? QStringLiteral("goal within %1x").arg(action.goal) : QStringLiteral("no goal");
        std::printf("  %-34s to the complete result %s, median %.2fx the anchor (%s)\n", "", qPrintable(r.result.text()),
                    r.result.median() / anchorMedian, qPrintable(goal));
    }
    std::printf("  anchor: the whole table read and sorted in one pass %s\n", qPrintable(anchor.text()));
    std::printf("          of which the sort in memory %s\n", qPrintable(sortAlone.text()));
    std::fflush(stdout);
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
    const int foods = argValue(args, QStringLiteral("--foods"), QStringLiteral("50000")).toInt();
    const int patients = argValue(args, QStringLiteral("--patients"), QStringLiteral("100000")).toInt();
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("7")).toInt());

    TShellFixture f;
    f.controller->toState(asStateStart);
    if (!f.logIn(QStringLiteral("admin"), QStringLiteral("pw-1")))
        qFatal("the administrator could not log in");
    f.controller->toState(asStateHome);
    FillFoodTable(Engine->Connection(), QStringLiteral("TFoodElement"), foods);
    FillPatients(Engine->Connection(), patients);
    std::printf("engine: %s; load average %s\n", qPrintable(TTestDatabase::engineName()), qPrintable(loadAverage()));

    // The window is left to the home window after each run, as the operator closes it.
    const auto closedToHome = [&](const char *caption) {
        if (!QTest::qWaitFor([] { return int(CurrentState) == asStateHome; }, 20000))
            qFatal("%s did not close back to the home window", caption);
    };
    {
        TfmFoodElementManager *form = nullptr;
        TListUnderTest list;
        list.caption = "基础信息";
        list.inWindow = [&](const std::function<void()> &step) {
            WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
                module->resize(1366, 768);
                if (!QTest::qWaitForWindowExposed(module))
                    qFatal("the module window did not show");
                form = moduleForm<TfmFoodElementManager>(module);
                if (!form)
                    qFatal("基础信息 showed no food list");
                list.grid()->viewport()->repaint(); // the first screen painted
                step();
                QTest::mouseClick(moduleClose(module), Qt::LeftButton);
            });
            f.controller->toState(asStateBaseInfo);
            closedToHome(list.caption);
        };
        list.grid = [&] { return form->findChild<TvxStringGrid *>(); };
        list.workPending = [&] { return form->WholeListWorkPending(); };
        list.table = QStringLiteral("TFoodElement");
        list.sortKey = QStringLiteral("cFD_name");
        list.fitAll = [&] { return form->findChild<QCheckBox *>(QStringLiteral("chkOptimalGridCellWidth")); };
        std::printf("基础信息, %d foods, through its module window\n", foods);
        benchList(list, runs);
    }
    {
        TfmMedicalPatient *window = nullptr;
        TListUnderTest list;
        list.caption = "the register";
        list.inWindow = [&](const std::function<void()> &step) {
            WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *shown) {
                window = shown;
                window->resize(1366, 768);
                if (!QTest::qWaitForWindowExposed(window))
                    qFatal("the register did not show");
                list.grid()->viewport()->repaint(); // the first screen painted
                step();
                window->close();
            });
            f.controller->toState(asStatePatient);
            closedToHome(list.caption);
        };
        list.grid = [&] { return window->findChild<TvxStringGrid *>(QStringLiteral("GrdPatientManager")); };
        list.workPending = [&] { return window->WholeListWorkPending(); };
        list.table = QStringLiteral("TPatientInfo");
        list.sortKey = QStringLiteral("cName");
        list.titleSorts = false; // the register's titles do not sort
        std::printf("the register, %d patients, through its window\n", patients);
        benchList(list, runs);
    }
    return 0;
}
