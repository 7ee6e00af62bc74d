#include "uTAppController.h"
#include "uTBackgroundWork.h"
#include "uTCommandLine.h"
#include "uTEngine.h"
#include "uTFirstAdministrator.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "uTLocalService.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTvxSystemSettings.h"
#include "wFirstAdministrator.h"
#include "wLocalUIService.h"
#include "wProgramSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

//! Qt's own Chinese texts, so that standard buttons read 是/否/取消 and the usage reads 用法.
//! --help, --version and a wrong option: answered on the terminal, without a display.
int runWithoutWindow(int argc, char *argv[], const TCommandLine &commandLine)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvs"));
    QTranslator translator;
    LoadQtTranslation(translator);
    switch (commandLine.action()) {
    case TCommandLine::Action::Version:
        QTextStream(stdout) << "kvs " << KVS_VERSION << Qt::endl;
        return 0;
    case TCommandLine::Action::Help:
        QTextStream(stdout) << commandLine.helpText();
        return 0;
    default:
        QTextStream(stderr) << commandLine.error() << Qt::endl << Qt::endl << commandLine.helpText();
        return 1;
    }
}

//! "kvs --init-database": creates the first administrator from what the installer types.
int runInitDatabase(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvs"));
    InstallLocalLogHandler();
    DebugLogLevel = 2;
    QTextStream err(stderr);
    int rc = 0;
    {
        TEngine engine;
        if (!engine.Connection()->Connected()) {
            err << "数据库连接失败，未创建管理员。" << Qt::endl << engine.ConnectError() << Qt::endl;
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
                    // The hospital's name printed at the top of every report; an empty answer
                    // (or none, at the end of a pipe) leaves it as it is.
                    QString company;
                    if (rc == 0 && FirstAdministrator::ReadAnswer("单位名称（打印在每张报表的顶部，可留空）: ", false, company)
                        && !company.trimmed().isEmpty()) {
                        if (engine.Settings()->SetValue(QStringLiteral("COMPANY"), company.trimmed()))
                            err << "单位名称已设为“" << company.trimmed() << "”。" << Qt::endl;
                        else
                            err << "单位名称没有保存。" << Qt::endl;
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
    ConfigureHeap();
    ConfigureLocalTime();
    // The program's own options are read before QApplication, which needs a display.
    const TCommandLine commandLine(ArgumentList(argc, argv));
    switch (commandLine.action()) {
    case TCommandLine::Action::Run:
        break;
    case TCommandLine::Action::InitDatabase:
        return runInitDatabase(argc, argv);
    default:
        return runWithoutWindow(argc, argv, commandLine);
    }

    DebugLogLevel = 2;
    QApplication app(argc, argv);
    InstallLocalLogHandler();
    QApplication::setApplicationName(QStringLiteral("kvs"));
    QApplication::setApplicationVersion(QStringLiteral(KVS_VERSION));
    // The desktop entry the installation puts in the application menu (its name and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("kvs"));
    QTranslator qtTranslator;
    SetUpAsTheProgram(qtTranslator);
    // The help entries of every subsystem's windows open the one help file.
    Help::SetOpener([] { SystemUtilities->GetLocalService()->ShowHelp(); });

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
    // The windows are gone: the work beside them ends before the application object, each kind
    // waited for within its bound.
    const bool ended = TBackgroundWork::End();
    ShutdownLocalLog();
    // Work left past its bound may still use what the statics hold: the process then ends without
    // destroying them.
    if (!ended) {
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
