#include "uTEngine.h"
#include "uTMessages.h"
#include "uTSystemLog.h"
#include "wDialogMessages.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "kvs " << KVS_VERSION << Qt::endl;
            return 0;
        }
    }

    DebugLogLevel = 2;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvs"));
    QApplication::setApplicationVersion(QStringLiteral(KVS_VERSION));
    // Qt's own Chinese texts, so that standard buttons read 是/否/取消.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    InstallMessageSink(std::make_unique<TDialogMessageSink>());

    int rc = 0;
    {
        TEngine engine;
        engine.InitServices();
        SetAppTitle(QStringLiteral("%1 V%2(%3)").arg(QStringLiteral("临床营养工作站"), QStringLiteral(KVS_VERSION), QStringLiteral("单机版")));

        QWidget window;
        window.setWindowTitle(AppTitle());
        auto *layout = new QVBoxLayout(&window);
        auto *label = new QLabel(engine.Connection()->Connected()
                                     ? QStringLiteral("数据库已连接：") + engine.Connection()->ServerCaption()
                                     : engine.ConnectError());
        layout->addWidget(label);
        window.resize(480, 200);
        window.show();
        rc = QApplication::exec();
    }
    ShutdownLocalLog();
    return rc;
}
