// Audit lines written through WriteLog on the embedded database, against plain inserts of the
// same lines into the same day table. Usage: bench_auditlog [lines] (default 100000). Every line
// is its own durable commit on both sides, so the rate follows the disk's sync time; a smaller
// count gives the same ratio sooner.
#include "TestSupport.h"
#include "uTSystemLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < lines; ++i)
        if (!record.WriteLog(QStringLiteral("病人信息修改 ID(%1)").arg(i)))
            return 1;
    const double auditSeconds = t.nsecsElapsed() / 1e9;

    const QString table = db.engine()->AuditLog()->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    const QString computer = TRecordState::GetComputerName() + QLatin1Char(':');
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO %1 (cOperateID, cOperateDate, cOperateMean) VALUES (:op, :at, :line)").arg(table));
    t.restart();
    for (int i = 0; i < lines; ++i) {
        ds.SetParam(QStringLiteral("op"), -1);
        ds.SetParam(QStringLiteral("at"), QDateTime::currentDateTime());
        ds.SetParam(QStringLiteral("line"), computer + QStringLiteral("病人信息修改 ID(%1)").arg(i));
        ds.Execute();
    }
    const double plainSeconds = t.nsecsElapsed() / 1e9;

    std::printf("audit lines through WriteLog: %d in %.2f s = %.0f lines/s\n", lines, auditSeconds, lines / auditSeconds);
    std::printf("plain inserts, same table:    %d in %.2f s = %.0f lines/s\n", lines, plainSeconds, lines / plainSeconds);
    std::printf("WriteLog time / plain insert time: %.2f (goal: at most 2)\n", auditSeconds / plainSeconds);
    return 0;
}
