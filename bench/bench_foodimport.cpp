// Import of a whole food composition table (the USDA Standard Reference abbreviated table, ~8,500
// foods, every nutrient column) from a workbook, as the operator meets it. The program's side
// runs one import in a process of its own (bench_foodimport_side, foodimport_side.cpp): it
// starts as the program does, logs the operator in (the first administrator, made here) and opens
// the module window 基础信息 on the nutrient form, and once the form's first screen is painted it
// times the operator's path on a monotonic clock, from the mouse click on the import button to the grid
// painted beside "导入完毕" (the question, the file dialog, the import under the progress dialog,
// the grid showing the table again, the message). The bench also times that whole process from
// its start.
// Anchor: the database's own command-line client loading the same rows as CSV into the same
// table, a whole process: on the embedded database the sqlite3 shell's .import into a temporary
// table (the CSV lacks the key column) copied into the food table; on PostgreSQL psql's \copy,
// after deleting the rows the import replaces, in one transaction as the import does.
//
//   bench_foodimport <USDA SR abbreviated folder or its ABBREV.txt> [--runs N] [--foods N] [--wrap PROGRAM]
//                    [--recipes N]
//
// --recipes N times the import's check that no recipe, menu or recall line loses its food, at a
// hospital's scale: the .xlsx import on a database that holds N standard recipes of 20 lines
// using the foods, against the same import on a database without recipes (the anchor), the two
// alternated within each run. Both databases start each run from the workbook's foods and a
// hundred more that the workbook drops and no line uses, so that the import has to ask the
// database about those. Goal: within 1.2x of the import without recipes, as the median of the
// runs' ratios (9 runs unless --runs says otherwise).
//
// --wrap starts each of the program's sides through PROGRAM (a profiler's command, say), which is
// given the side's command line as its arguments.
//
// The engine is the tests' (KVS_TEST_DRIVER and the KVS_TEST_PG_* variables). --foods repeats the
// table under new codes, or cuts it, to N foods, to see how the cost grows. The bench writes its
// own .xlsx (shared strings, as the usual writers do), .xls and CSV of the rows. Each run times
// the three sides one after the other in a rotating order, each process starting from the same
// database (an empty table on SQLite, copied before the clock starts; the last import's rows on
// PostgreSQL, vacuumed before the clock starts); the ratios are taken within a run.
// Goal: the operator's path, from the click to the paint, within 2x of the anchor's whole
// process (a command-line client's, whose start and connection count in it), for either
// workbook. The program's whole process against the anchor is printed beside it for
// information: it adds the start of a graphical Qt process, the connection and the form's
// opening, which the operator does not wait for at each import.
#include "BenchData.h"
#include "BenchSupport.h"
#include "TestFoods.h"
#include "TestSupport.h"
#include "TestWorkbook.h"
#include "uTAppPaths.h"
#include "uTFirstAdministrator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

const QStringList kColumns = FoodWorkbookColumns();

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QString csvField(const QVariant &v)
{
    if (!v.isValid())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    QString s = v.toString();
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')))
        s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return s;
}

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

//! The foods cut or repeated to count rows; a repeat gets codes and names of its own.
QList<QVariantList> scaled(const QList<QVariantList> &foods, int count)
{
    const qsizetype code = kColumns.indexOf(QStringLiteral("cFoodCode"));
    const qsizetype name = kColumns.indexOf(QStringLiteral("cFD_name"));
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        QVariantList row = foods[i % foods.size()];
        if (const int round = i / int(foods.size())) {
            row[code] = QString::number(round * 1000000 + row[code].toString().toInt());
            row[name] = row[name].toString() + QStringLiteral(" #%1").arg(round);
        }
        rows << row;
    }
    return rows;
}

//! Runs a process to its end; milliseconds from its start. Its standard output is answered in out.
double runProcess(const QString &program, const QStringList &arguments, const QString &stdinFile, QString *output = nullptr)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!stdinFile.isEmpty())
        p.setStandardInputFile(stdinFile);
    const double ms = timed([&] {
        p.start();
        if (!p.waitForFinished(-1))
            qFatal("%s did not run: %s", qPrintable(program), qPrintable(p.errorString()));
    });
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return ms;
}

//! Copies every file of a folder but SQLite's shared-memory index into another, made empty first.
void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QFileInfo &f : QDir(from).entryInfoList(QDir::Files))
        if (!f.fileName().endsWith(QLatin1String("-shm")) && !QFile::copy(f.filePath(), to + QLatin1Char('/') + f.fileName()))
            qFatal("cannot copy %s", qPrintable(f.filePath()));
}

//! The bench of --recipes: the .xlsx import with and without recipes in the database.
int inUseBench(const QString &xlsx, const QList<QVariantList> &foods, int recipes, int runs, const QString &wrap)
{
    constexpr int kLines = 20;
    const QString account = QStringLiteral("admin");
    const QString password = QStringLiteral("bench-pw-1");
    const qsizetype codeAt = kColumns.indexOf(QStringLiteral("cFoodCode"));
    const qsizetype nameAt = kColumns.indexOf(QStringLiteral("cFD_name"));
    QStringList codes;
    for (const QVariantList &row : foods)
        codes << row[codeAt].toString();
    QList<QVariantList> held = foods;
    for (int i = 0; i < 100; ++i) {
        QVariantList row = foods[i % foods.size()];
        row[codeAt] = QStringLiteral("X%1").arg(i, 5, 10, QLatin1Char('0'));
        row[nameAt] = row[nameAt].toString() + QStringLiteral("（旧）");
        held << row;
    }
    const auto fillFoods = [&](TTestDatabase &db) {
        TTransactionGuard guard(db.connection());
        TClientDataSet ds(db.connection());
        ds.SetCommandText(QStringLiteral("DELETE FROM TFoodElement"));
        ds.Execute();
        ds.InsertRows(QStringLiteral("TFoodElement"), kColumns, held);
        guard.Commit();
    };

    QTemporaryDir tmp;
    struct TSideDb
    {
        std::unique_ptr<TTestDatabase> db;
        QString home, dataDir, templateDir;
    };
    TSideDb sides[2]; // without recipes, with them
    bool pg = false;
    for (int s = 0; s < 2; ++s) {
        TSideDb &side = sides[s];
        side.db = std::make_unique<TTestDatabase>();
        TTestDatabase &db = *side.db;
        pg = db.isPostgres();
        FirstAdministrator::Create(db.connection(), account, password, QStringLiteral("王主任"));
        fillFoods(db);
        if (s == 1)
            FillRecipes(db.connection(), codes, recipes, kLines);
        side.home = tmp.path() + QStringLiteral("/home%1").arg(s);
        QDir().mkpath(side.home);
        QFile::copy(db.home() + QStringLiteral("/kvs.cfg"), side.home + QStringLiteral("/kvs.cfg"));
        if (!pg) {
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            const QString data = TAppPaths::DataDir();
            side.dataDir = side.home + QLatin1Char('/') + QDir(db.home()).relativeFilePath(data);
            side.templateDir = tmp.path() + QStringLiteral("/template%1").arg(s);
            copyFolder(data, side.templateDir);
        }
    }
    const QString sideProgram = QStringLiteral(KVS_IMPORT_SIDE);
    const auto import = [&](TSideDb &side) {
        // The same starting point, outside the clock.
        if (pg) {
            fillFoods(*side.db);
            side.db->exec(QStringLiteral("VACUUM ANALYZE TFoodElement"));
        } else {
            copyFolder(side.templateDir, side.dataDir);
        }
        QString output;
        const QStringList arguments{side.home, xlsx, account, password};
        if (wrap.isEmpty())
            runProcess(sideProgram, arguments, QString(), &output);
        else
            runProcess(wrap, QStringList{sideProgram} + arguments, QString(), &output);
        const QStringList lines = output.split(QLatin1Char('\n'));
        if (lines.size() != 2 || lines[0].toInt() != foods.size())
            qFatal("the import showed %s rows of %d", qPrintable(lines.value(0)), int(foods.size()));
        return lines[1].toDouble();
    };

    out() << "engine: " << TTestDatabase::engineName() << "; foods: " << foods.size() << " in the workbook, " << held.size()
          << " in the table; " << recipes << " recipes of " << kLines << " lines; " << runs << " runs; load average "
          << loadAverage() << Qt::endl;
    TStats without, with, ratio;
    ratio.decimals = 2;
    for (int run = 0; run < runs; ++run) {
        double a = 0, b = 0;
        Alternate(run, [&] { a = import(sides[0]); }, [&] { b = import(sides[1]); });
        without.add(a);
        with.add(b);
        ratio.add(b / a);
    }
    out() << "min / median / max; load average " << loadAverage() << Qt::endl;
    out() << "  " << QStringLiteral("import .xlsx, no recipes (anchor)").leftJustified(44) << without.text() << Qt::endl;
    out() << "  " << QStringLiteral("import .xlsx, %1 recipe lines").arg(recipes * kLines).leftJustified(44) << with.text() << Qt::endl;
    out() << "  " << QStringLiteral("with recipes / without").leftJustified(44)
          << ratio.text().replace(QLatin1String(" ms"), QLatin1String("x")) << "   goal: within 1.2x" << Qt::endl;
    out() << "  " << QStringLiteral("median with / median without").leftJustified(44)
          << QString::number(with.median() / without.median(), 'f', 2) << "x over " << runs << " runs" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int recipes = argValue(args, QStringLiteral("--recipes"), QStringLiteral("0")).toInt();
    // The in-use check's share of an import is small beside the import's spread between runs:
    // its ratio takes more runs for a median that holds from one bench to the next.
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), recipes > 0 ? QStringLiteral("9") : QStringLiteral("7")).toInt());
    const int wanted = argValue(args, QStringLiteral("--foods"), QStringLiteral("0")).toInt();
    const QString wrap = argValue(args, QStringLiteral("--wrap"), QString());
    for (const QString &option : {QStringLiteral("--runs"), QStringLiteral("--foods"), QStringLiteral("--wrap"), QStringLiteral("--recipes")})
        if (const qsizetype at = args.indexOf(option); at >= 0)
            args.remove(at, 2);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: bench_foodimport <USDA SR abbreviated folder or ABBREV.txt> [--runs N] [--foods N] [--wrap PROGRAM] "
                             "[--recipes N]\n");
        return 2;
    }
    QString usda = args[0];
    if (QFileInfo(usda).isDir())
        usda += QStringLiteral("/ABBREV.txt");

    QTemporaryDir tmp;
    const QString dir = tmp.path();
    QList<QVariantList> foods = UsdaFoods(usda);
    if (wanted > 0)
        foods = scaled(foods, wanted);
    const int expected = int(foods.size());

    const TTestSheet sheet = FoodSheet(foods);
    const QString xlsx = dir + QStringLiteral("/foods.xlsx");
    const QString xls = dir + QStringLiteral("/foods.xls");
    WriteTestXlsx(xlsx, {sheet});
    // An .xls sheet holds 65,536 rows at the most; beyond it only the .xlsx runs.
    bool withXls = true;
    try {
        WriteTestXls(xls, {sheet});
    } catch (const std::runtime_error &) {
        withXls = false;
    }
    const QString csv = dir + QStringLiteral("/foods.csv");
    {
        QString text = kColumns.join(QLatin1Char(',')) + QLatin1Char('\n');
        for (const QVariantList &row : foods) {
            QStringList fields;
            for (const QVariant &v : row)
                fields << csvField(v);
            text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
        writeFile(csv, text);
    }

    if (recipes > 0)
        return inUseBench(xlsx, foods, recipes, runs, wrap);

    // The database both sides start from, and the program's home folder naming it.
    TTestDatabase db;
    const bool pg = db.isPostgres();
    // The operator who imports: the first administrator, who holds every right.
    const QString account = QStringLiteral("admin");
    const QString password = QStringLiteral("bench-pw-1");
    FirstAdministrator::Create(db.connection(), account, password, QStringLiteral("王主任"));
    const QString home = dir + QStringLiteral("/home");
    QDir().mkpath(home);
    QFile::copy(db.home() + QStringLiteral("/kvs.cfg"), home + QStringLiteral("/kvs.cfg"));
    const QString columns = kColumns.join(QLatin1Char(','));
    const QString script = dir + QStringLiteral("/anchor.sql");
    QString anchorProgram;
    QStringList anchorArguments;
    QString dataDir;
    QString templateDir = dir + QStringLiteral("/template");
    const QString anchorDb = dir + QStringLiteral("/anchor.db");
    if (pg) {
        writeFile(script, QStringLiteral("BEGIN;\nDELETE FROM TFoodElement;\n\\copy TFoodElement (%1) FROM '%2' WITH (FORMAT csv, HEADER true)\nCOMMIT;\n")
                              .arg(columns, csv));
        const TDbSettings s = db.connection()->DataService()->Settings();
        anchorProgram = QStringLiteral("psql");
        anchorArguments = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                           QStringLiteral("-h"), qEnvironmentVariable("KVS_TEST_PG_HOST", QStringLiteral("127.0.0.1")),
                           QStringLiteral("-p"), qEnvironmentVariable("KVS_TEST_PG_PORT"), QStringLiteral("-U"),
                           qEnvironmentVariable("KVS_TEST_PG_USER", QStringLiteral("postgres")), QStringLiteral("-d"),
                           s.catalog, QStringLiteral("-f"), script};
    } else {
        writeFile(script, QStringLiteral("CREATE TEMP TABLE TImport (%1);\n.import --csv --skip 1 '%2' TImport\n"
                                         "INSERT INTO TFoodElement (%1) SELECT * FROM TImport;\n")
                              .arg(columns, csv));
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QString data = TAppPaths::DataDir();
        dataDir = home + QLatin1Char('/') + QDir(db.home()).relativeFilePath(data);
        copyFolder(data, templateDir);
        anchorProgram = QStringLiteral("sqlite3");
        anchorArguments = {QStringLiteral("-batch"), QStringLiteral("-bail"), anchorDb};
    }
    const QString mainDb = QFileInfo(db.connection()->DataService()->Settings().sqliteFile()).fileName();
    // Before each side's run: the same starting point, outside the clock.
    const auto reset = [&] {
        if (pg) {
            db.exec(QStringLiteral("VACUUM TFoodElement"));
            return;
        }
        copyFolder(templateDir, dataDir);
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(anchorDb + QLatin1String(suffix));
        QFile::copy(templateDir + QLatin1Char('/') + mainDb, anchorDb);
    };
    const auto anchor = [&] {
        reset();
        return runProcess(anchorProgram, anchorArguments, pg ? QString() : script);
    };
    const QString side = QStringLiteral(KVS_IMPORT_SIDE);
    struct TSide
    {
        double whole = 0; // the process, from its start to its end
        double path = 0;  // the click on the import button to the grid painted beside "导入完毕"
    };
    const auto import = [&](const QString &workbook) {
        reset();
        QString output;
        TSide ms;
        ms.whole = wrap.isEmpty() ? runProcess(side, {home, workbook, account, password}, QString(), &output)
                                  : runProcess(wrap, {side, home, workbook, account, password}, QString(), &output);
        const QStringList lines = output.split(QLatin1Char('\n'));
        if (lines.size() != 2 || lines[0].toInt() != expected)
            qFatal("the import of %s showed %s rows of %d", qPrintable(workbook), qPrintable(lines[0]), expected);
        ms.path = lines[1].toDouble();
        return ms;
    };

    out() << "engine: " << db.engineName() << "; foods: " << expected << ", columns: " << kColumns.size() << "; .xlsx "
          << QFileInfo(xlsx).size() / 1024 << " KiB, .xls " << QFileInfo(xls).size() / 1024 << " KiB, CSV "
          << QFileInfo(csv).size() / 1024 << " KiB; " << runs << " runs; load average " << loadAverage() << Qt::endl;

    // The anchor's rows, checked once.
    anchor();
    {
        QString count;
        if (pg)
            count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TFoodElement")).toString();
        else
            runProcess(QStringLiteral("sqlite3"), {anchorDb, QStringLiteral("SELECT COUNT(*) FROM TFoodElement")}, QString(), &count);
        if (count.toInt() != expected)
            qFatal("the anchor stored %s rows of %d", qPrintable(count), expected);
    }

    TStats anchorMs, xlsxPath, xlsPath, xlsxWhole, xlsWhole;
    TStats xlsxPathRatio, xlsPathRatio, xlsxWholeRatio, xlsWholeRatio;
    for (TStats *ratio : {&xlsxPathRatio, &xlsPathRatio, &xlsxWholeRatio, &xlsWholeRatio})
        ratio->decimals = 2;
    for (int run = 0; run < runs; ++run) {
        double a = 0;
        TSide x, b;
        for (int k = 0; k < 3; ++k) {
            switch ((run + k) % 3) {
            case 0:
                a = anchor();
                break;
            case 1:
                x = import(xlsx);
                break;
            default:
                if (withXls)
                    b = import(xls);
                break;
            }
        }
        anchorMs.add(a);
        xlsxPath.add(x.path);
        xlsxWhole.add(x.whole);
        xlsxPathRatio.add(x.path / a);
        xlsxWholeRatio.add(x.whole / a);
        if (withXls) {
            xlsPath.add(b.path);
            xlsWhole.add(b.whole);
            xlsPathRatio.add(b.path / a);
            xlsWholeRatio.add(b.whole / a);
        }
    }
    const auto line = [](const QString &name, const TStats &stats, const char *goal = "") {
        out() << "  " << name.leftJustified(38) << stats.text() << goal << Qt::endl;
    };
    const auto ratioLine = [](const QString &name, const TStats &stats, const char *goal = "") {
        out() << "  " << name.leftJustified(38) << stats.text().replace(QLatin1String(" ms"), QLatin1String("x")) << goal
              << Qt::endl;
    };
    const QString anchorName = pg ? QStringLiteral("psql \\copy (CSV), whole process")
                                  : QStringLiteral("sqlite3 .import (CSV), whole process");
    out() << "min / median / max; load average " << loadAverage() << Qt::endl;
    line(anchorName, anchorMs);
    line(QStringLiteral("import .xlsx, click to paint"), xlsxPath);
    if (withXls)
        line(QStringLiteral("import .xls, click to paint"), xlsPath);
    line(QStringLiteral("import .xlsx, whole process"), xlsxWhole);
    if (withXls)
        line(QStringLiteral("import .xls, whole process"), xlsWhole);
    ratioLine(QStringLiteral(".xlsx click to paint / anchor"), xlsxPathRatio, "   goal: within 2x");
    if (withXls)
        ratioLine(QStringLiteral(".xls click to paint / anchor"), xlsPathRatio, "   goal: within 2x");
    ratioLine(QStringLiteral(".xlsx whole process / anchor"), xlsxWholeRatio, "   (for information)");
    if (withXls)
        ratioLine(QStringLiteral(".xls whole process / anchor"), xlsWholeRatio, "   (for information)");
    return 0;
}
