/*
 * Installs the printer callback that ReportPrinting calls. Each call makes a report manager
 * through the engine and previews the report stored under the key with the master query. It
 * returns 0, or -1 with the message set when no manager can be made or printing raises.
 */
#include "uTReportPrinting.h"

#include "uTAppController.h"
#include "uTEngine.h"
#include "uTMessages.h"
#include "uTReportManager.h"
#include "uTSession.h"

void InstallReportPrinting()
{
    ReportPrinting::SetPrinter([](const QString &key, const QString &masterSql, QString &message) {
        try {
            std::unique_ptr<TDataObjectRoot> made = Engine->CreateObject(TReportManager::ClassTypeCode);
            auto *manager = dynamic_cast<TReportManager *>(made.get());
            if (!manager) {
                message = QStringLiteral("报表模块不可用。");
                return -1;
            }
            manager->PrintByKey(key, TReportQuery(masterSql), TReportPrintMode::Preview);
            return 0;
        } catch (const std::exception &e) {
            message = DescribeError(QStringLiteral("打印报表"), e).text;
            return -1;
        }
    });
}
