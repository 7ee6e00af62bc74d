#include "uTBaseSave.h"

#include "uTMessages.h"

bool RunBaseSave(TClientConnection *connection, TRecordState &record, const std::function<void()> &writes,
                 QString &message)
{
    const int keyBefore = record.ID();
    const bool modifiedBefore = record.Modified();
    try {
        TTransactionGuard guard(connection);
        writes();
        if (!guard.Commit()) {
            message = QStringLiteral("事务已回滚。");
            record.SetID(keyBefore);
            record.SetModified(modifiedBefore);
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        message = DescribeError(QString(), e).text;
    }
    record.SetID(keyBefore);
    record.SetModified(modifiedBefore);
    return false;
}
