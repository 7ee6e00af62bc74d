// The actions over a whole list that the operator takes right after a list opens, before the rest
// of it is read, at hospital scale: 基础信息 (the nutrient table, 50,000 foods by default) and the
// patient register (100,000 patients by default). Each run hands the form a fresh list, paints
// its first screen and then does one action by the operator's own input:
//   - a click on a title (基础信息: the food name, which sorts the whole table; the register: the
//     name's title);
//   - a double click on the border after a title (the column fitted to its widest text);
//   - 最合适列宽 ticked (every column fitted; 基础信息 only);
//   - Ctrl+End in the grid.
// Printed for each: the longest pass of the event loop from the input until the action is done
// and painted (goal: under 50 ms), beside the most processor time one pass took (which a busy
// machine does not lengthen), and the time to that painted result. Anchor, alternated with the
// runs: the bare read of the whole table through a dataset and its sort by the same column in
// memory, the least a sorted whole list costs, in one pass. The load average is printed.
//
//   bench_listactions [--foods N] [--patients N] [--runs N]
#include "BenchData.h"
#include "BenchSupport.h"
#include "FormFixture.h"
#include "uTFoodElement.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "uTPatientInfoManager.h"
#include "uTPatientInfos.h"
#include "wFoodElementManager.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

//! One list form as the actions meet it.
struct TListUnderTest
{
    const char *caption;
    std::function<TvxStringGrid *()> grid;
    std::function<void()> open;      // a fresh list handed over, its first screen painted
    std::function<bool()> done;      // the rest read and every action asked done
    QString table, sortKey;          // the anchor's table, and the column the title click sorts
    QCheckBox *fitAll = nullptr;     // 最合适列宽, when the form has it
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

//! Runs the event loop until the list is done with, each pass measured.
void untilDone(const TListUnderTest &list, TLongest &longest)
{
    QDeadlineTimer hangGuard(60000);
    while (!list.done() && !hangGuard.hasExpired())
        longest.pass([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    if (hangGuard.hasExpired())
        qFatal("%s: the action was not done within a minute", list.caption);
    longest.pass([&] { list.grid()->viewport()->repaint(); });
}

void benchList(TTestDatabase &db, const TListUnderTest &list, int runs)
{
    struct TAction
    {
        const char *name;
        std::function<void()> input;
    };
    QList<TAction> actions = {
        {"title click", [&] { QTest::mouseClick(list.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(list.grid(), list.sortKey, false)); }},
        {"double click on a title border", [&] { QTest::mouseDClick(list.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(list.grid(), list.sortKey, true)); }},
        {"Ctrl+End", [&] { QTest::keyClick(list.grid(), Qt::Key_End, Qt::ControlModifier); }},
    };
    if (list.fitAll)
        actions.append({"最合适列宽 ticked", [&] {
                            list.fitAll->setChecked(false);
                            QStyleOptionButton option;
                            option.initFrom(list.fitAll);
                            const QRect box = list.fitAll->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, list.fitAll);
                            QTest::mouseClick(list.fitAll, Qt::LeftButton, {}, box.center());
                        }});
    TStats anchor, sortAlone;
    const auto anchorSide = [&] {
        anchor.add(timed([&] {
            TClientDataSet rows(db.connection());
            rows.SetCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY cID").arg(list.table));
            rows.Open();
            sortAlone.add(timed([&] { rows.SetIndexFieldNames(list.sortKey); }));
        }));
    };
    for (const TAction &action : actions) {
        TStats pass, passCpu, result;
        for (int i = 0; i < runs; ++i) {
            if (i % 2)
                anchorSide();
            list.open();
            list.grid()->setFocus();
            QElapsedTimer since;
            since.start();
            TLongest longest;
            longest.pass(action.input);
            untilDone(list, longest);
            pass.add(longest.wall);
            passCpu.add(longest.cpu);
            result.add(since.nsecsElapsed() / 1e6);
            if (i % 2 == 0)
                anchorSide();
        }
        std::printf("  %-34s longest pass %s (goal < 50 ms)\n", action.name, qPrintable(pass.text()));
        std::printf("  %-34s its processor time %s (robust under load)\n", "", qPrintable(passCpu.text()));
        std::printf("  %-34s to the painted result %s\n", "", qPrintable(result.text()));
        std::fflush(stdout);
    }
    std::printf("  anchor: the whole table read and sorted in one pass %s\n", qPrintable(anchor.text()));
    std::printf("          of which the sort in memory %s\n", qPrintable(sortAlone.text()));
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

    TFormFixture fx;
    fx.rights[smPatient] = kAllPrivileges;
    FillFoodTable(fx.db->connection(), QStringLiteral("TFoodElement"), foods);
    FillPatients(fx.db->connection(), patients);
    std::printf("engine: %s; load average %s\n", qPrintable(TTestDatabase::engineName()), qPrintable(loadAverage()));

    {
        TfmFoodElementManager form;
        form.resize(1366, 700);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the food list did not show");
        TvxStringGrid *grid = form.findChild<TvxStringGrid *>();
        TListUnderTest list{"基础信息", [grid] { return grid; },
                            [&] {
                                form.TakeManager(fx.db->engine()->NewObject<TFoodElementManager>());
                                grid->viewport()->repaint();
                            },
                            [&] { return form.ListComplete() && !form.WholeListWorkPending(); },
                            QStringLiteral("TFoodElement"), QStringLiteral("cFD_name"),
                            form.findChild<QCheckBox *>(QStringLiteral("chkOptimalGridCellWidth"))};
        std::printf("基础信息, %d foods\n", foods);
        benchList(*fx.db, list, runs);
    }
    {
        std::unique_ptr<TPatientInfoManager> manager;
        std::unique_ptr<TfmMedicalPatient> window;
        TvxStringGrid *grid = nullptr;
        TListUnderTest list{"the register", [&] { return grid; },
                            [&] {
                                window.reset();
                                manager = fx.db->engine()->NewObject<TPatientInfoManager>();
                                window = std::make_unique<TfmMedicalPatient>();
                                window->resize(1366, 768);
                                grid = window->findChild<TvxStringGrid *>(QStringLiteral("GrdPatientManager"));
                                window->SetManager(manager.get());
                                window->show();
                                QApplication::processEvents();
                            },
                            [&] { return window->ListComplete(); }, QStringLiteral("TPatientInfo"), QStringLiteral("cName")};
        std::printf("the register, %d patients\n", patients);
        benchList(*fx.db, list, runs);
    }
    return 0;
}
