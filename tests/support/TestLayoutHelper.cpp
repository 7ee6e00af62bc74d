// Every test and benchmark lays rich text out with the layout helper of its own build tree: a
// test binary does not sit beside the program.
#include "TestLayoutHelper.h"
#include "uTTextMeasure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdlib>
#include <vector>

QString BuiltLayoutHelper()
{
    return QStringLiteral(KVS_TEXTMEASURE);
}

void MisbehaveAsTold(const QByteArray &mode)
{
    if (mode == "crash")
        abort();
    if (mode == "spin") {
        volatile quint64 spins = 0;
        for (;;)
            spins = spins + 1;
    }
    if (mode == "hog") {
        // The limit counts what is mapped for data, touched or not.
        static std::vector<char *> held;
        for (;;)
            held.push_back(new char[64 * 1024 * 1024]);
    }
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
        // Said as the text comes: a test moving on from a check knows it was under way, not
        // waiting for a helper still starting on a busy machine (one kept for the next check).
        QFile working(dir.filePath(QStringLiteral("working")));
        if (working.open(QIODevice::Append))
            working.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        working.close();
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
