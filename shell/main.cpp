#include "uTAppController.h"
#include "uTEngine.h"
#include "uTFirstAdministrator.h"
#include "uTFormContext.h"
#include "uTReportManager.h"
#include "uTMessages.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "wDialogMessages.h"
#include "wFirstAdministrator.h"
#include "wLocalUIService.h"
#include "wReportPreview.h"
#include "wSubBaseService.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

namespace {

//! "kvs --init-database": creates the first administrator from what the installer types.
int runInitDatabase(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvs"));
    DebugLogLevel = 2;
    QTextStream err(stderr);
    int rc = 0;
    {
        TEngine engine;
        if (!engine.Connection()->Connected()) {
            err << "数据库连接失败，未创建管理员。" << Qt::endl;
            rc = 2;
        } else {
            engine.InitServices();
            if (!FirstAdministrator::IsNeeded(engine.Connection())) {
                err << "数据库中已有操作员帐号，未创建管理员。" << Qt::endl;
                rc = 1;
            } else {
                QString account, password, confirmation;
                if (!FirstAdministrator::ReadAnswer("管理员帐号: ", false, account)
                    || !FirstAdministrator::ReadAnswer("密码: ", true, password)
                    || !FirstAdministrator::ReadAnswer("再次输入密码: ", true, confirmation)) {
                    err << "输入不完整，未创建管理员。" << Qt::endl;
                    rc = 1;
                } else if (const QString problem = FirstAdministrator::Validate(account, password, confirmation); !problem.isEmpty()) {
                    err << problem << Qt::endl;
                    rc = 1;
                } else {
                    try {
                        FirstAdministrator::Create(engine.Connection(), account, password);
                        err << "系统管理员“" << account.trimmed() << "”已创建。" << Qt::endl;
                    } catch (const EDataError &e) {
                        err << e.Message() << Qt::endl;
                        rc = 1;
                    }
                }
            }
        }
    }
    ShutdownLocalLog();
    return rc;
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "kvs " << KVS_VERSION << Qt::endl;
            return 0;
        }
        if (qstrcmp(argv[i], "--init-database") == 0)
            return runInitDatabase(argc, argv);
    }

    DebugLogLevel = 2;
    QApplication app(argc, argv);
    // One look on every desktop, whatever style the desktop would lend the dialogs.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setApplicationName(QStringLiteral("kvs"));
    QApplication::setApplicationVersion(QStringLiteral(KVS_VERSION));
    // Between two states no window may be shown; the program ends only through Quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // The interface is Chinese whatever the desktop's language: dates, numbers and Qt's texts.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Qt's own Chinese texts, so that standard buttons read 是/否/取消.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    InstallMessageSink(std::make_unique<TDialogMessageSink>());
    TSystemUtilities::SetWindowServiceFactory([] { return std::make_unique<TLocalUIService>(); });
    TSystemUtilities::SetBaseServiceFactory([] { return std::make_unique<TSubBaseService>(); });
    InstallDictionaryLookup();

    InstallReportPreview();
    // The clinical windows print by report key through the report manager of the engine.
    ClinicalReports::SetPrinter([](const QString &key, const QString &masterSql, QString &message) {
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
            message = QString::fromUtf8(e.what());
            return -1;
        }
    });

    int rc = 0;
    {
        auto controller = std::make_unique<TAppController>();
        controller->Initialize();
        TClientConnection *connection = Engine->Connection();
        bool goOn = true;
        if (connection->Connected() && FirstAdministrator::IsNeeded(connection)) {
            if (!connection->Dialect().isPostgres()) {
                TfmFirstAdministrator first(connection);
                goOn = first.exec() == QDialog::Accepted;
            } else {
                Messages().Show(TMessageSink::Kind::Information, AppTitle(),
                                QStringLiteral("数据库中还没有操作员帐号，请先在服务器上运行 kvs --init-database 创建系统管理员。"));
            }
        }
        if (goOn) {
            controller->toState(asStateStart);
            rc = QApplication::exec();
        }
    }
    ShutdownLocalLog();
    return rc;
}
