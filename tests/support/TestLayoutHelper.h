#pragma once

#include <QString>
#include <QStringList>

//! The layout helper of this build tree, which every test and benchmark lays rich text out with
//! from its start (a test that sets another puts this one back).
QString BuiltLayoutHelper();

//! A layout helper that works (using processor time, so without falling silent) until a file
//! named "answer" appears in the folder it is given, then answers as the helper does; each one
//! started writes its process id on a line of the folder's file "pids". The test runs its own
//! binary so, with the arguments SlowLayoutHelperArguments gives; main calls this first, and
//! returns its code when it is not negative.
int RunSlowLayoutHelper(int argc, char *argv[]);
//! The arguments that make the test binary the slow helper working in the folder.
QStringList SlowLayoutHelperArguments(const QString &folder);
