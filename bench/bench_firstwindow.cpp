// The first opening of each module window in a fresh process after a login, as the operator meets
// it after starting the program: each run is a process of its own (bench_firstwindow_side,
// firstwindow_side.cpp) that logs in at the login window, waits for the home window and opens one
// module through the program's state change, timed to the first paint of the function the window
// opens with, its form painted with its list or tree (for the system module, its dialog): goal
// under 50 ms after the home window's warm-up and under 100 ms when clicked the moment the home
// window shows, flat from 1,000 to 100,000 patients. The same process then closes the window and
// opens it again: that second opening, which finds what a window of its kind loads once already
// loaded, is the anchor of the same run (the statistics window, which closes its reports with
// itself, with its first function taken again by a click). Each side waits, as an operator looking at the home
// window, until the home window has made ready what the module windows need; the time that took
// is printed too. The modules take turns, so that each one's runs are spread over the whole
// bench; the database holds the patients, in each food composition table the foods (--foods,
// 50,000 by default), and the recipes (--recipes, 10,000 by default). The side opens the database
// through the configuration in the fixture's own home folder.
//
//   bench_firstwindow [--sizes 1000,100000] [--foods N] [--recipes N] [--runs N] [--states 4,5,...] [--wrap PROGRAM]
//                     [--callgrind 0|1] [--clicks 250,300,450,600]
//
// --clicks times also a click at each of those instants after the home window shows (its warm-up
// starts at the home window's first paint), from the instant to the content painted, by wall and
// by the main thread's processor time from that instant (so the rest of the warm-up's step running
// then, which the click waits for, counts).
// Its anchor is the same opening after the warm-up (everything made ready): a click during the
// warm-up waits for the step running then and does what is not made ready yet itself; goal, at
// most one step (15 ms of processor time) over the anchor. It prints the processor time of the
// warm-up's longest step too.
// --wrap starts each side through PROGRAM (a profiler's command, say), given the side's command
// line as its arguments. Under `valgrind --tool=callgrind --instr-atstart=no` the side counts the
// instructions of its first opening alone, a figure the machine's load does not move. Printed per module and size: min / median / max of the first opening
// beside its goal (after the home window's warm-up, and clicked the moment the home window shows,
// the two sides alternated), and of the second opening, with the load average; beside the first
// opening after the warm-up, the processor time of the main thread and, where valgrind is installed
// (--callgrind 0 leaves it out), the instructions callgrind counts in one more side of each module;
// and the longest pass of the event loop in the second after the first opening's paint, while its
// list still comes (goal: under 50 ms of processor time).
#include "BenchData.h"
#include "BenchSupport.h"
#include "TestDatabase.h"
#include "uTAppController.h"
#include "uTFirstAdministrator.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

//! The times one side prints (ms): the first opening, the second, the warm-up, the first
//! opening's processor time.
struct TSideTimes
{
    double first = 0, again = 0, warmUp = 0, firstCpu = 0;
    //! The processor time of the warm-up's longest step before the first opening, and its number.
    double longestStep = 0;
    int longestStepNo = -1;
    //! The longest pass in the second after the first opening's paint, and its processor time.
    double after = 0, afterCpu = 0;
};

//! Runs one side to its end (through the wrapping program and its options, if given); its lines.
TSideTimes runSide(const QString &wrap, const QStringList &arguments, const QStringList &wrapOptions = {})
{
    const QString side = QStringLiteral(KVS_FIRSTWINDOW_SIDE);
    QProcess p;
    p.setProgram(wrap.isEmpty() ? side : wrap);
    p.setArguments(wrap.isEmpty() ? arguments : wrapOptions + QStringList{side} + arguments);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start();
    if (!p.waitForFinished(-1))
        qFatal("the side did not run: %s", qPrintable(p.errorString()));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    constexpr int kLines = 8;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || lines.size() < kLines)
        qFatal("the side failed: %s", p.readAllStandardError().constData());
    const QStringList own = lines.mid(lines.size() - kLines);
    return {own[0].toDouble(), own[1].toDouble(), own[2].toDouble(), own[3].toDouble(), own[4].toDouble(), own[5].toInt(),
            own[6].toDouble(), own[7].toDouble()};
}

//! The instructions of one side's first opening after the warm-up, in millions, as callgrind
//! counts them (the side starts and stops the count); -1 without valgrind.
double countInstructions(const QStringList &arguments)
{
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    QTemporaryDir dir;
    if (valgrind.isEmpty() || !dir.isValid())
        return -1;
    const QString out = dir.filePath(QStringLiteral("callgrind.out"));
    runSide(valgrind, arguments,
            {QStringLiteral("--tool=callgrind"), QStringLiteral("--instr-atstart=no"), QStringLiteral("--callgrind-out-file=") + out});
    // The dump the side asks for at the first paint is the first numbered one.
    QFile dump(out + QStringLiteral(".1"));
    if (!dump.open(QIODevice::ReadOnly))
        return -1;
    // The file's last line, "totals:", counts what the collection saw ("summary:" near its top may
    // not).
    double count = -1;
    while (!dump.atEnd()) {
        const QByteArray line = dump.readLine();
        if (line.startsWith("totals:"))
            count = line.mid(7).trimmed().toDouble() / 1e6;
    }
    return count;
}

const QMap<int, const char *> kModules = {
    {asStatePatient, "病员管理 (the register)"}, {asStateRecipe, "食谱"},       {asStateKnowledge, "知识库"},
    {asStateBaseInfo, "基础信息"},                 {asStateSystem, "系统管理"},   {asStateOrganization, "组织机构"},
    {asStateBriefnessMenu, "简易配餐"},            {asStateReport, "报表中心"},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = std::max(3, argValue(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    const int foods = argValue(args, QStringLiteral("--foods"), QStringLiteral("50000")).toInt();
    const int recipes = argValue(args, QStringLiteral("--recipes"), QStringLiteral("10000")).toInt();
    const QString wrap = argValue(args, QStringLiteral("--wrap"));
    const bool callgrind = argValue(args, QStringLiteral("--callgrind"), QStringLiteral("1")) != QLatin1String("0");
    QList<int> clicks;
    for (const QString &ms : argValue(args, QStringLiteral("--clicks")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        clicks << ms.toInt();
    const QStringList sizes = argValue(args, QStringLiteral("--sizes"), QStringLiteral("1000,100000")).split(QLatin1Char(','));
    QList<int> states = kModules.keys();
    if (const QString only = argValue(args, QStringLiteral("--states")); !only.isEmpty()) {
        states.clear();
        for (const QString &s : only.split(QLatin1Char(',')))
            states << s.toInt();
    }

    TTestDatabase db;
    const QString account = QStringLiteral("admin");
    const QString password = QStringLiteral("bench-pw-1");
    FirstAdministrator::Create(db.connection(), account, password, QStringLiteral("王主任"));
    for (const char *table : {"TFoodElement", "TAminoElement", "TFatElement"})
        FillFoodTable(db.connection(), QString::fromLatin1(table), foods);
    // Recipes of ten lines on the foods filled (codes from 100000 up).
    QStringList foodCodes;
    for (int i = 0; i < std::min(foods, 1000); ++i)
        foodCodes << QString::number(100000 + i);
    if (recipes > 0 && !foodCodes.isEmpty())
        FillRecipes(db.connection(), foodCodes, recipes, 10);
    for (const QString &size : sizes) {
        const int patients = size.toInt();
        db.exec(QStringLiteral("DELETE FROM TPatientInfo"));
        FillPatients(db.connection(), patients);
        if (!db.isPostgres())
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        std::printf("engine: %s; %d patients, %d foods a composition table, %d recipes; load average %s\n",
                    qPrintable(TTestDatabase::engineName()), patients, foods, recipes, qPrintable(loadAverage()));
        QMap<int, TStats> first, firstCpu, atOnce, atOnceCpu, again, after, afterCpu;
        QMap<int, double> instructions;
        QMap<int, QMap<int, TStats>> clicked, clickedCpu;
        TStats warmUp, longestStep;
        QMap<int, int> longestStepNo;
        double longestOfAll = -1;
        int longestOfAllNo = -1;
        for (int run = 0; run < runs; ++run)
            for (int i = 0; i < states.size(); ++i) {
                // Each run starts at another module, so that none always follows the same one,
                // and the two sides of a module alternate which goes first.
                const int state = states.at((i + run) % states.size());
                const QStringList side{db.home(), account, password, QString::number(state)};
                // The side after the warm-up, the click as the home window shows and at each
                // instant asked for, starting one further each run.
                const int sides = 2 + int(clicks.size());
                for (int turn = 0; turn < sides; ++turn) {
                    const int which = (turn + run) % sides;
                    if (which == 0) {
                        const TSideTimes t = runSide(wrap, side);
                        first[state].add(t.first);
                        firstCpu[state].add(t.firstCpu);
                        again[state].add(t.again);
                        after[state].add(t.after);
                        afterCpu[state].add(t.afterCpu);
                        warmUp.add(t.warmUp);
                        longestStep.add(t.longestStep);
                        ++longestStepNo[t.longestStepNo];
                        if (t.longestStep > longestOfAll) {
                            longestOfAll = t.longestStep;
                            longestOfAllNo = t.longestStepNo;
                        }
                    } else if (which >= 2) {
                        const int at = clicks.at(which - 2);
                        const TSideTimes t = runSide(wrap, side + QStringList{QStringLiteral("click-at=%1").arg(at)});
                        clicked[state][at].add(t.first);
                        clickedCpu[state][at].add(t.firstCpu);
                    } else {
                        const TSideTimes t = runSide(wrap, side + QStringList{QStringLiteral("at-once")});
                        atOnce[state].add(t.first);
                        atOnceCpu[state].add(t.firstCpu);
                    }
                }
            }
        if (callgrind)
            for (int state : states)
                instructions[state] = countInstructions({db.home(), account, password, QString::number(state)});
        for (int state : states) {
            std::printf("  %-28s first opening after login %-40s goal: under 50 ms\n", kModules.value(state, "?"),
                        qPrintable(first[state].text()));
            std::printf("  %-28s   its main thread's processor time %s\n", "", qPrintable(firstCpu[state].text()));
            if (instructions.value(state, -1) >= 0)
                std::printf("  %-28s   its instructions (callgrind) %.1f M%s\n", "", instructions[state],
                            state == asStateKnowledge && instructions.value(asStateBaseInfo, -1) >= 0
                                ? qPrintable(QStringLiteral("   goal: at most 基础信息's %1 M").arg(instructions[asStateBaseInfo], 0, 'f', 1))
                                : "");
            std::printf("  %-28s   the longest pass in the second after its paint %s\n", "", qPrintable(after[state].text()));
            std::printf("  %-28s     its processor time %-40s goal: under 50 ms\n", "", qPrintable(afterCpu[state].text()));
            std::printf("  %-28s   clicked as the home window shows %-31s goal: under 100 ms\n", "",
                        qPrintable(atOnce[state].text()));
            std::printf("  %-28s     its processor time %s\n", "", qPrintable(atOnceCpu[state].text()));
            // A click during the warm-up: at most one step over the same opening after the warm-up.
            for (int at : clicks) {
                std::printf("  %-28s   clicked %3d ms after the home window shows %-31s median %+.1f ms over the opening after "
                            "the warm-up\n",
                            "", at, qPrintable(clicked[state][at].text()), clicked[state][at].median() - first[state].median());
                std::printf("  %-28s     its processor time %-40s median %+.1f ms over the opening after the warm-up's "
                            "(goal: at most one step, 15 ms)\n",
                            "", qPrintable(clickedCpu[state][at].text()), clickedCpu[state][at].median() - firstCpu[state].median());
            }
            // The statistics window opens again on its front page: its anchor takes the first
            // function again, so that it too shows content.
            std::printf("  %-28s   anchor: opened again%s      %s\n", "", state == asStateReport ? ", its report list taken again" : "",
                        qPrintable(again[state].text()));
        }
        std::printf("  the home window shown to its warm-up done  %s (while the operator looks at it)\n", qPrintable(warmUp.text()));
        const auto mostOften = std::max_element(longestStepNo.cbegin(), longestStepNo.cend());
        std::printf("  the warm-up's longest step, processor time %s (most often step %d; the longest of all, step %d)   "
                    "goal: under 15 ms\n",
                    qPrintable(longestStep.text()), mostOften == longestStepNo.cend() ? -1 : mostOften.key(), longestOfAllNo);
        std::printf("  load average after: %s\n", qPrintable(loadAverage()));
        std::fflush(stdout);
    }
    return 0;
}
