#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

//! The layout helper of this build tree, which every test and benchmark lays rich text out with
//! from its start (a test that sets another puts this one back).
QString BuiltLayoutHelper();

//! A layout helper that works (using processor time, so without falling silent) until a file
//! named "answer" appears in the folder it is given, then answers as the helper does; each one
//! started writes its process id on a line of the folder's file "pids", and again on a line of
//! "working" as each text comes. The test runs its own
//! binary so, with the arguments SlowLayoutHelperArguments gives; main calls this first, and
//! returns its code when it is not negative.
int RunSlowLayoutHelper(int argc, char *argv[]);
//! What a stand-in helper that misbehaves does when a text comes: "crash" ends it at once, "spin"
//! spends processor time for ever, "hog" takes memory until its data limit ends it; any other
//! mode returns.
void MisbehaveAsTold(const QByteArray &mode);
//! The arguments that make the test binary the slow helper working in the folder.
QStringList SlowLayoutHelperArguments(const QString &folder);
//! The arguments that make the test binary a helper that lays a text out at once but, once it
//! has told of the text's start (TTextLead), notes its process id on a line of the folder's file
//! "lead" and works until "answer" appears there before it answers the whole.
QStringList SlowAfterLeadHelperArguments(const QString &folder);

//! The main of a widgets test whose binary is also the slow layout helper: QTEST_MAIN's, the
//! helper's arguments answered first.
#define KVS_TEST_MAIN_WITH_SLOW_LAYOUT_HELPER(TestObject)                                               \
    int main(int argc, char *argv[])                                                                   \
    {                                                                                                  \
        if (const int helper = RunSlowLayoutHelper(argc, argv); helper >= 0)                           \
            return helper;                                                                             \
        QApplication app(argc, argv);                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
        TestObject test;                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                     \
        return QTest::qExec(&test, argc, argv);                                                        \
    }
