#include "uTBaseSave.h"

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
    } catch (const EDataError &e) {
        message = e.Message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    record.SetID(keyBefore);
    record.SetModified(modifiedBefore);
    return false;
}
