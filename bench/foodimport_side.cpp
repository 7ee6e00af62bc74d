// The program's side of bench_foodimport: one import of a workbook into the database that a home
// folder's configuration names, in a process of its own, from its start (connecting to the
// database) to its end. It links only the program's own libraries: the bench that starts it holds
// the test support and the workbook writer, which the program does not load.
//
//   bench_foodimport_side <home folder> <workbook>
//
// Prints the number of foods stored.
#include "uTFoodElement.h"
#include "uTqrInifile.h"
#include "uTvxEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_foodimport_side <home folder> <workbook>\n");
        return 2;
    }
    const QString home = args[1];
    qputenv("KVS_HOME", QFile::encodeName(home));
    TvxEngine engine({}, std::make_unique<TqrInifile>(home + QStringLiteral("/kvs.cfg")));
    if (!engine.Connection()->Connected()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(engine.ConnectError()));
        return 1;
    }
    engine.InitServices();
    const int rows = engine.NewObject<TFoodElementManager>()->ImportFromExcel(args[2]);
    QTextStream(stdout) << rows << Qt::endl;
    return 0;
}
