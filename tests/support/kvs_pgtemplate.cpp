// Makes or drops the migrated PostgreSQL database that the database tests of one test run copy:
// the test command migrates it once before the PostgreSQL leg and drops it after, in place of
// every test process migrating a database of its own.
#include "TestDatabase.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args.at(1) != QLatin1String("make") && args.at(1) != QLatin1String("drop"))) {
        std::fprintf(stderr, "usage: kvs_pgtemplate make|drop <database>\n");
        return 2;
    }
    try {
        if (args.at(1) == QLatin1String("make"))
            TTestCatalog::MakeSharedTemplate(args.at(2));
        else
            TTestCatalog::DropSharedTemplate(args.at(2));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kvs_pgtemplate %s %s: %s\n", qPrintable(args.at(1)), qPrintable(args.at(2)), e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "kvs_pgtemplate %s %s: failed\n", qPrintable(args.at(1)), qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
