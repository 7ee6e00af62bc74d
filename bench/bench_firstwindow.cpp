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
//
// --wrap starts each side through PROGRAM (a profiler's command, say), given the side's command
// line as its arguments. Under `valgrind --tool=callgrind --instr-atstart=no` the side counts the
// instructions of its first opening alone, a figure the machine's load does not move. Printed per module and size: min / median / max of the first opening
// beside its goal (after the home window's warm-up, and clicked the moment the home window shows,
// the two sides alternated), and of the second opening, with the load average.
#include "BenchData.h"
#include "BenchSupport.h"
#include "TestDatabase.h"
#include "uTAppController.h"
#include "uTFirstAdministrator.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <cstdio>

namespace {

//! The times one side prints (ms).
struct TSideTimes
{
    double first = 0, again = 0, warmUp = 0;
};

//! Runs one side to its end; its three lines.
TSideTimes runSide(const QString &wrap, const QStringList &arguments)
{
    const QString side = QStringLiteral(KVS_FIRSTWINDOW_SIDE);
    QProcess p;
    p.setProgram(wrap.isEmpty() ? side : wrap);
    p.setArguments(wrap.isEmpty() ? arguments : QStringList{side} + arguments);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start();
    if (!p.waitForFinished(-1))
        qFatal("the side did not run: %s", qPrintable(p.errorString()));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || lines.size() < 3)
        qFatal("the side failed: %s", p.readAllStandardError().constData());
    return {lines.value(lines.size() - 3).toDouble(), lines.value(lines.size() - 2).toDouble(), lines.last().toDouble()};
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
        QMap<int, TStats> first, atOnce, again;
        TStats warmUp;
        for (int run = 0; run < runs; ++run)
            for (int i = 0; i < states.size(); ++i) {
                // Each run starts at another module, so that none always follows the same one,
                // and the two sides of a module alternate which goes first.
                const int state = states.at((i + run) % states.size());
                const QStringList side{db.home(), account, password, QString::number(state)};
                for (int turn = 0; turn < 2; ++turn) {
                    if ((turn + run) % 2 == 0) {
                        const TSideTimes t = runSide(wrap, side);
                        first[state].add(t.first);
                        again[state].add(t.again);
                        warmUp.add(t.warmUp);
                    } else {
                        atOnce[state].add(runSide(wrap, side + QStringList{QStringLiteral("at-once")}).first);
                    }
                }
            }
        for (int state : states) {
            std::printf("  %-28s first opening after login %-40s goal: under 50 ms\n", kModules.value(state, "?"),
                        qPrintable(first[state].text()));
            std::printf("  %-28s   clicked as the home window shows %-31s goal: under 100 ms\n", "",
                        qPrintable(atOnce[state].text()));
            // The statistics window opens again on its front page: its anchor takes the first
            // function again, so that it too shows content.
            std::printf("  %-28s   anchor: opened again%s      %s\n", "", state == asStateReport ? ", its report list taken again" : "",
                        qPrintable(again[state].text()));
        }
        std::printf("  the home window shown to its warm-up done  %s (while the operator looks at it)\n", qPrintable(warmUp.text()));
        std::printf("  load average after: %s\n", qPrintable(loadAverage()));
        std::fflush(stdout);
    }
    return 0;
}
