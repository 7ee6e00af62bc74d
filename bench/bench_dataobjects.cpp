// Cost of the data-object layer over plain Qt SQL: single-row inserts inside one transaction and
// loads by key, each beside the same statements run through QSqlQuery directly. The record is a
// table-description record (its statements and row reader come from its column list), as every
// record class of the program is.
//
// Two measures, each with its anchor (the raw side) in the same run:
//   - time: the two sides alternate over many short samples (the side that runs first changes
//     every sample), so that caches and the machine's load fall on both; each sample gives one
//     ratio of wall time and one of the thread's processor time, printed as min / median / max.
//     On PostgreSQL the wall time holds the server's work too, which the processor time of this
//     process leaves out.
//   - instructions: where valgrind is installed, the bench runs itself again under callgrind and
//     counts the instructions of each side alone (the client's only, on PostgreSQL), a figure
//     the machine's load does not move.
// Runs on SQLite, or on PostgreSQL when KVS_TEST_DRIVER=QPSQL (see the test command).
//
//   bench_dataobjects [--samples N] [--callgrind 0|1]
#include "BenchSupport.h"
#include "TestSupport.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "uTdbTable.h"

#include <valgrind/callgrind.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

#define KVS_TDB_BENCHITEM(X) \
    X(cID, Identity, _, ro) \
    X(cCode, Text, Code, rw) \
    X(cName, Text, Name, rw) \
    X(cAmount, Float, Amount, rw)

const TTdbTableDef &benchTable()
{
    static const TTdbTableDef def(QStringLiteral("BenchItem"), {KVS_TDB_BENCHITEM(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

class TBenchItem : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BENCHITEM(KVS_TDB_INDEX) };
    TBenchItem() : TTdbRecord(benchTable()) {}
    KVS_TDB_BENCHITEM(KVS_TDB_ACCESSORS)
};

// Short samples: a moment of load beside the bench spoils few of them, and the median of many
// tells a few per cent apart.
constexpr int kInsertsPerSample = 100;
constexpr int kLoadsPerSample = 100;
// What each side does under callgrind, after as much again to warm it.
constexpr int kCountedInserts = 2000;
constexpr int kCountedLoads = 4000;

struct TSpread
{
    double min, median, max;
};

TSpread spread(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.first(), v[v.size() / 2], v.last()};
}

//! The ratios (objects / raw) of the samples by wall and by processor time, and each side's rate
//! (runs a second) by wall time.
struct TComparison
{
    QList<double> wall, cpu, rateRaw, rateObjects;
};

//! Both sides of one measure: each runs n operations of sample s.
struct TSides
{
    std::function<void(int s, int n)> raw, objects;
};

TComparison compare(int samples, int perSample, const TSides &sides)
{
    TComparison c;
    const auto run = [&](const std::function<void(int, int)> &side, int s, double &wall, double &cpu) {
        const double cpuBefore = threadCpuMs();
        wall = timed([&] { side(s, perSample); });
        cpu = threadCpuMs() - cpuBefore;
    };
    for (int s = 0; s < samples; ++s) {
        double rawWall = 0, rawCpu = 0, objWall = 0, objCpu = 0;
        Alternate(s, [&] { run(sides.raw, s, rawWall, rawCpu); }, [&] { run(sides.objects, s, objWall, objCpu); });
        c.wall << objWall / rawWall;
        // The thread's processor time is counted in scheduler ticks on some kernels: a sample
        // with none on a side tells nothing.
        if (rawCpu > 0 && objCpu > 0)
            c.cpu << objCpu / rawCpu;
        c.rateRaw << perSample * 1000.0 / rawWall;
        c.rateObjects << perSample * 1000.0 / objWall;
    }
    return c;
}

QString ratioText(const QList<double> &ratios)
{
    if (ratios.isEmpty())
        return QStringLiteral("no samples");
    const TSpread r = spread(ratios);
    return QStringLiteral("min %1x / median %2x / max %3x").arg(r.min, 0, 'f', 2).arg(r.median, 0, 'f', 3).arg(r.max, 0, 'f', 2);
}

//! The instructions a side's operation takes (raw, objects), or -1 where they were not counted.
struct TCount
{
    double raw = -1, objects = -1;
};

QString lines(const QString &what, int samples, const TComparison &c, const TCount &count, double goal, bool postgres)
{
    QString out = QStringLiteral("%1 (%2 samples of %3):\n").arg(what).arg(samples).arg(what == QLatin1String("inserts") ? kInsertsPerSample : kLoadsPerSample);
    if (count.raw > 0)
        out += QStringLiteral("    instructions%1: raw %2, data objects %3 an operation: %4x   goal: within %5x\n")
                   .arg(postgres ? QStringLiteral(" (the client's)") : QString())
                   .arg(count.raw, 0, 'f', 0)
                   .arg(count.objects, 0, 'f', 0)
                   .arg(count.objects / count.raw, 0, 'f', 3)
                   .arg(goal);
    out += QStringLiteral("    wall time, data objects / raw Qt SQL: %1%2\n")
               .arg(ratioText(c.wall), postgres ? QStringLiteral("   (client and server)") : QStringLiteral("   goal: within %1x").arg(goal));
    out += QStringLiteral("    processor time of this process: %1%2\n")
               .arg(ratioText(c.cpu), postgres ? QStringLiteral("   (the client's only)") : QString());
    out += QStringLiteral("    raw %1/s, data objects %2/s (medians by wall time)\n")
               .arg(spread(c.rateRaw).median, 0, 'f', 0)
               .arg(spread(c.rateObjects).median, 0, 'f', 0);
    return out;
}

//! The instructions callgrind counted in its numbered dump, from the file's "totals:" line.
double dumpedInstructions(const QString &file)
{
    QFile dump(file);
    if (!dump.open(QIODevice::ReadOnly))
        return -1;
    double count = -1;
    while (!dump.atEnd()) {
        const QByteArray line = dump.readLine();
        if (line.startsWith("totals:"))
            count = line.mid(7).trimmed().toDouble();
    }
    return count;
}

//! Runs this bench again under callgrind, in counting mode; the instructions an operation takes
//! for the inserts and the loads. Empty counts without valgrind.
std::pair<TCount, TCount> countUnderCallgrind(const QString &self)
{
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    QTemporaryDir dir;
    if (valgrind.isEmpty() || !dir.isValid())
        return {};
    const QString out = dir.filePath(QStringLiteral("callgrind.out"));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(valgrind, {QStringLiteral("--tool=callgrind"), QStringLiteral("-q"), QStringLiteral("--collect-atstart=no"),
                       QStringLiteral("--callgrind-out-file=") + out, self, QStringLiteral("--count")});
    // Under callgrind the counting mode runs some fifty times slower: minutes, not more.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(5000);
        qWarning("the count under callgrind did not end within ten minutes, or failed");
        return {};
    }
    // The counting mode dumps, in this order: raw inserts, object inserts, raw loads, object loads.
    double n[4];
    for (int i = 0; i < 4; ++i)
        n[i] = dumpedInstructions(out + QLatin1Char('.') + QString::number(i + 1));
    return {{n[0] / kCountedInserts, n[1] / kCountedInserts}, {n[2] / kCountedLoads, n[3] / kCountedLoads}};
}

//! Under callgrind: each side once to warm it, then again counted alone and dumped.
void countSide(const std::function<void(int, int)> &side, int s, int n, const char *name)
{
    side(s, n);
    CALLGRIND_TOGGLE_COLLECT;
    side(s + 1, n);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(name);
}

} // namespace

int main(int argc, char *argv[])
{
    // The allocator and the local time zone set as the program sets them at its start.
    ConfigureHeap();
    ConfigureLocalTime();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool counting = args.contains(QStringLiteral("--count"));
    const int samples = std::max(11, argValue(args, QStringLiteral("--samples"), QStringLiteral("601")).toInt());
    const bool callgrind = argValue(args, QStringLiteral("--callgrind"), QStringLiteral("1")) != QLatin1String("0");
    QTextStream out(stdout);
    const TLoadSpan load;
    TTestDatabase db;
    const bool postgres = db.isPostgres();
    db.exec(db.connection()->Dialect().ExpandTypes(
        QStringLiteral("CREATE TABLE BenchItem (cID {KEY}, cCode VARCHAR(20), cName VARCHAR(50), cAmount {FLOAT})")));
    QSqlDatabase &raw = db.connection()->Database();
    double sink = 0;

    // Inserts: each side writes its own rows, one transaction per sample.
    QSqlQuery insertQuery(raw);
    insertQuery.prepare(QStringLiteral("INSERT INTO BenchItem (cCode, cName, cAmount) VALUES (:c, :n, :a) RETURNING cID"));
    auto item = db.engine()->NewObject<TBenchItem>();
    const TSides inserts{[&](int s, int n) {
                             raw.transaction();
                             for (int i = 0; i < n; ++i) {
                                 insertQuery.bindValue(QStringLiteral(":c"), QStringLiteral("R%1-%2").arg(s).arg(i));
                                 insertQuery.bindValue(QStringLiteral(":n"), QStringLiteral("食物%1").arg(i));
                                 insertQuery.bindValue(QStringLiteral(":a"), i * 0.5);
                                 insertQuery.exec();
                                 insertQuery.next();
                                 sink += insertQuery.value(0).toInt();
                                 insertQuery.finish();
                             }
                             raw.commit();
                         },
                         [&](int s, int n) {
                             TTransactionGuard guard(db.connection());
                             for (int i = 0; i < n; ++i) {
                                 item->Clear();
                                 item->SetCode(QStringLiteral("O%1-%2").arg(s).arg(i));
                                 item->SetName(QStringLiteral("食物%1").arg(i));
                                 item->SetAmount(i * 0.5);
                                 item->Insert();
                                 sink += item->ID();
                             }
                             guard.Commit();
                         }};

    // Loads by key over the rows written, the same keys on both sides.
    QSqlQuery loadQuery(raw);
    loadQuery.setForwardOnly(true);
    loadQuery.prepare(QStringLiteral("SELECT cID, cCode, cName, cAmount FROM BenchItem WHERE (cID = :id)"));
    int rows = 0;
    const auto key = [&rows](int s, int i) { return 1 + (s * kLoadsPerSample + i * 7) % rows; };
    const TSides loads{[&](int s, int n) {
                           for (int i = 0; i < n; ++i) {
                               loadQuery.bindValue(QStringLiteral(":id"), key(s, i));
                               loadQuery.exec();
                               if (loadQuery.next()) {
                                   sink += loadQuery.value(0).toInt() + loadQuery.value(3).toDouble();
                                   sink += loadQuery.value(1).toString().trimmed().size() + loadQuery.value(2).toString().trimmed().size();
                               }
                               loadQuery.finish();
                           }
                       },
                       [&](int s, int n) {
                           for (int i = 0; i < n; ++i) {
                               item->SetID(key(s, i));
                               item->Load();
                               sink += item->ID() + item->cAmount() + item->cCode().size() + item->cName().size();
                           }
                       }};

    if (counting) {
        countSide(inserts.raw, 0, kCountedInserts, "raw inserts");
        countSide(inserts.objects, 0, kCountedInserts, "object inserts");
        rows = db.scalar(QStringLiteral("SELECT count(*) FROM BenchItem")).toInt();
        countSide(loads.raw, 0, kCountedLoads, "raw loads");
        countSide(loads.objects, 0, kCountedLoads, "object loads");
        return sink > 0 ? 0 : 1;
    }

    const TComparison insertTimes = compare(samples / 3, kInsertsPerSample, inserts);
    rows = db.scalar(QStringLiteral("SELECT count(*) FROM BenchItem")).toInt();
    const TComparison loadTimes = compare(samples, kLoadsPerSample, loads);
    const auto [insertCount, loadCount] = callgrind ? countUnderCallgrind(QCoreApplication::applicationFilePath()) : std::pair<TCount, TCount>{};

    out << "engine: " << TTestDatabase::engineName() << "; " << load.text() << "\n";
    out << lines(QStringLiteral("inserts"), samples / 3, insertTimes, insertCount, 1.2, postgres);
    out << lines(QStringLiteral("loads by key"), samples, loadTimes, loadCount, 1.1, postgres);
    out << "load average at the end: " << loadAverage() << "\n";
    return sink > 0 ? 0 : 1;
}
