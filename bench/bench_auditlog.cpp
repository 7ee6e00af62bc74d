// Audit lines written through WriteLog on the embedded database, against plain inserts of the
// same lines into the same day table, in ten alternating blocks; min / median / max of the blocks
// and of their ratio beside the goal. Usage: bench_auditlog [lines] (default 100000). Every line
// is its own durable commit on both sides, so the rate follows the disk's sync time; a smaller
// count gives the same ratio sooner.
#include "BenchSupport.h"
#include "TestSupport.h"
#include "uTSystemLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {
class TBenchRecord : public TvxDataObject
{
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    TTestDatabase db;
    TBenchRecord record;
    record.SetConnection(db.connection());
    record.Connect();

    const QString table = db.engine()->AuditLog()->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    const QString computer = TRecordState::GetComputerName() + QLatin1Char(':');
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO %1 (cOperateID, cOperateDate, cOperateMean) VALUES (:op, :at, :line)").arg(table));

    // The sides take turns in blocks; each pair of blocks gives one ratio.
    constexpr int kBlocks = 10;
    const int perBlock = std::max(1, lines / kBlocks);
    const TLoadSpan load;
    TStats audit{{}, 1}, plain{{}, 1}, ratio{{}, 2};
    bool failed = false;
    for (int b = 0; b < kBlocks; ++b) {
        const double a = timed([&] {
            for (int i = 0; i < perBlock; ++i)
                failed = !record.WriteLog(QStringLiteral("病人信息修改 ID(%1)").arg(b * perBlock + i)) || failed;
        });
        const double p = timed([&] {
            for (int i = 0; i < perBlock; ++i) {
                ds.SetParam(QStringLiteral("op"), -1);
                ds.SetParam(QStringLiteral("at"), QDateTime::currentDateTime());
                ds.SetParam(QStringLiteral("line"), computer + QStringLiteral("病人信息修改 ID(%1)").arg(b * perBlock + i));
                ds.Execute();
            }
        });
        audit.add(a);
        plain.add(p);
        ratio.add(a / p);
    }
    if (failed)
        return 1;
    std::printf("audit lines through WriteLog, %d a block: %s\n", perBlock, qPrintable(audit.text()));
    std::printf("  anchor: plain inserts, same table:     %s\n", qPrintable(plain.text()));
    std::printf("WriteLog / plain insert, per block:      %s  goal: at most 2\n",
                qPrintable(ratio.text().remove(QStringLiteral(" ms"))));
    std::printf("%s\n", qPrintable(load.text()));
    return 0;
}
