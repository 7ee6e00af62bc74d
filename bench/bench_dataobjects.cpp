// Cost of the data-object layer over plain Qt SQL: single-row inserts inside one transaction and
// loads by key, each beside the same statements run through QSqlQuery directly. The record is a
// table-description record (its statements and row reader come from its column list), as every
// record class of the program is. The two sides alternate over many short samples (the side that
// runs first changes every sample) so that caches and the machine's load fall on both; each
// sample gives one ratio, printed as min/median/max beside the goal.
// Runs on SQLite, or on PostgreSQL when KVS_TEST_DRIVER=QPSQL (see the test command).
#include "BenchSupport.h"
#include "TestSupport.h"
#include "uTdbTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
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

constexpr int kSamples = 61;
constexpr int kInsertsPerSample = 300;
constexpr int kLoadsPerSample = 500;

struct TSpread
{
    double min, median, max;
};

TSpread spread(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.first(), v[v.size() / 2], v.last()};
}

//! Runs the two sides kSamples times, alternating which goes first; answers the ratios b/a and
//! the rates (runs per second) of each side.
struct TComparison
{
    QList<double> ratios, rateA, rateB;
};

TComparison compare(int perSample, const std::function<void(int)> &a, const std::function<void(int)> &b)
{
    TComparison c;
    for (int s = 0; s < kSamples; ++s) {
        double ta = 0, tb = 0;
        if (s % 2 == 0) {
            ta = timed([&] { a(s); });
            tb = timed([&] { b(s); });
        } else {
            tb = timed([&] { b(s); });
            ta = timed([&] { a(s); });
        }
        c.ratios << tb / ta;
        c.rateA << perSample * 1000.0 / ta;
        c.rateB << perSample * 1000.0 / tb;
    }
    return c;
}

QString line(const QString &what, const TComparison &c, const QString &goal)
{
    const TSpread r = spread(c.ratios);
    const TSpread a = spread(c.rateA);
    const TSpread b = spread(c.rateB);
    return QStringLiteral("%1: data objects / raw Qt SQL min %2x / median %3x / max %4x   goal: %5\n"
                          "    raw %6/s, data objects %7/s (medians)\n")
        .arg(what)
        .arg(r.min, 0, 'f', 2)
        .arg(r.median, 0, 'f', 2)
        .arg(r.max, 0, 'f', 2)
        .arg(goal)
        .arg(a.median, 0, 'f', 0)
        .arg(b.median, 0, 'f', 0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TTestDatabase db;
    db.exec(db.connection()->Dialect().ExpandTypes(
        QStringLiteral("CREATE TABLE BenchItem (cID {KEY}, cCode VARCHAR(20), cName VARCHAR(50), cAmount {FLOAT})")));
    QSqlDatabase &raw = db.connection()->Database();
    double sink = 0;

    // Inserts: each side writes its own rows, one transaction per sample.
    QSqlQuery insertQuery(raw);
    insertQuery.prepare(QStringLiteral("INSERT INTO BenchItem (cCode, cName, cAmount) VALUES (:c, :n, :a) RETURNING cID"));
    auto item = db.engine()->NewObject<TBenchItem>();
    const TComparison inserts = compare(
        kInsertsPerSample,
        [&](int s) {
            raw.transaction();
            for (int i = 0; i < kInsertsPerSample; ++i) {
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
        [&](int s) {
            TTransactionGuard guard(db.connection());
            for (int i = 0; i < kInsertsPerSample; ++i) {
                item->Clear();
                item->SetCode(QStringLiteral("O%1-%2").arg(s).arg(i));
                item->SetName(QStringLiteral("食物%1").arg(i));
                item->SetAmount(i * 0.5);
                item->Insert();
                sink += item->ID();
            }
            guard.Commit();
        });

    // Loads by key over the rows written above, the same keys on both sides.
    const int rows = db.scalar(QStringLiteral("SELECT count(*) FROM BenchItem")).toInt();
    QSqlQuery loadQuery(raw);
    loadQuery.setForwardOnly(true);
    loadQuery.prepare(QStringLiteral("SELECT cID, cCode, cName, cAmount FROM BenchItem WHERE (cID = :id)"));
    const auto key = [rows](int s, int i) { return 1 + (s * kLoadsPerSample + i * 7) % rows; };
    const TComparison loads = compare(
        kLoadsPerSample,
        [&](int s) {
            for (int i = 0; i < kLoadsPerSample; ++i) {
                loadQuery.bindValue(QStringLiteral(":id"), key(s, i));
                loadQuery.exec();
                if (loadQuery.next()) {
                    sink += loadQuery.value(0).toInt() + loadQuery.value(3).toDouble();
                    sink += loadQuery.value(1).toString().trimmed().size() + loadQuery.value(2).toString().trimmed().size();
                }
                loadQuery.finish();
            }
        },
        [&](int s) {
            for (int i = 0; i < kLoadsPerSample; ++i) {
                item->SetID(key(s, i));
                item->Load();
                sink += item->ID() + item->cAmount() + item->cCode().size() + item->cName().size();
            }
        });

    out << "engine: " << TTestDatabase::engineName() << ", " << kSamples << " samples; load average " << loadAverage() << "\n";
    out << line(QStringLiteral("inserts"), inserts, QStringLiteral("within 1.2x"));
    out << line(QStringLiteral("loads by key"), loads, QStringLiteral("within 1.1x"));
    return sink > 0 ? 0 : 1;
}
