#include "uTEngine.h"
#include "uTMessages.h"
#include "uTSystemLog.h"
#include "wReportPreview.h"

#include <QApplication>
#include <QLabel>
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

    InstallReportPreview();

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
