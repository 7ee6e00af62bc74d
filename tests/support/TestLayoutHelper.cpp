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

namespace {
//! Notes this process's id on a line of the folder's file.
void note(const QDir &dir, const QString &file)
{
    QFile f(dir.filePath(file));
    if (f.open(QIODevice::Append))
        f.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
}

//! Works until the folder holds "answer" (a minute at most).
void workUntilAnswer(const QDir &dir)
{
    const QDeadlineTimer most(60000);
    while (!dir.exists(QStringLiteral("answer")) && !most.hasExpired()) {
    }
}
} // namespace

int RunSlowLayoutHelper(int argc, char *argv[])
{
    const bool afterLead = argc >= 3 && qstrcmp(argv[1], "--slow-after-lead-helper") == 0;
    if (argc < 3 || (!afterLead && qstrcmp(argv[1], "--slow-layout-helper") != 0))
        return -1;
    QGuiApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    note(dir, QStringLiteral("pids"));
    if (afterLead) {
        return TTextMeasure::RunWorker({}, [&dir](int) {
            note(dir, QStringLiteral("lead"));
            workUntilAnswer(dir);
        });
    }
    return TTextMeasure::RunWorker([&dir](int) {
        // Said as the text comes: a test moving on from a check knows it was under way, not
        // waiting for a helper still starting on a busy machine (one kept for the next check).
        note(dir, QStringLiteral("working"));
        workUntilAnswer(dir);
    });
}

QStringList SlowAfterLeadHelperArguments(const QString &folder)
{
    return {QStringLiteral("--slow-after-lead-helper"), folder};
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
