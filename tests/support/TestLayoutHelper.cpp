// Every test and benchmark lays rich text out with the layout helper of its own build tree: a
// test binary does not sit beside the program.
#include "TestLayoutHelper.h"
#include "uTTextMeasure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

QString BuiltLayoutHelper()
{
    return QStringLiteral(KVS_TEXTMEASURE);
}

int RunSlowLayoutHelper(int argc, char *argv[])
{
    if (argc < 3 || qstrcmp(argv[1], "--slow-layout-helper") != 0)
        return -1;
    QGuiApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    QFile pids(dir.filePath(QStringLiteral("pids")));
    if (pids.open(QIODevice::Append))
        pids.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    pids.close();
    return TTextMeasure::RunWorker([&dir](int) {
        const QDeadlineTimer most(60000);
        while (!dir.exists(QStringLiteral("answer")) && !most.hasExpired()) {
        }
    });
}

QStringList SlowLayoutHelperArguments(const QString &folder)
{
    return {QStringLiteral("--slow-layout-helper"), folder};
}

namespace {
void useBuiltLayoutHelper()
{
    TTextMeasure::SetWorker(BuiltLayoutHelper());
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(useBuiltLayoutHelper)
