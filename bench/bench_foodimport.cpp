// Import of a whole food composition table (the USDA Standard Reference abbreviated table, ~8,500
// foods, every nutrient column) from a workbook on the embedded database, beside its anchor: the
// sqlite3 shell's .import of the same rows as CSV into the same table, run in this process the way
// the shell runs it (each field read from the file and bound as text, one insert a row in one
// transaction, into a temporary table that is then copied into the food table, whose key column
// the CSV lacks) so that the shell's own start-up is not counted.
//
//   bench_foodimport <USDA SR abbreviated folder or its ABBREV.txt> [--runs N]
//
// The bench writes its own .xlsx (shared strings, as the usual writers do), .xls and CSV of the
// rows. Each run times the three sides one after the other in a rotating order, each on a freshly
// migrated database (made before the clock starts); the ratios are taken within a run.
// Goal: either workbook within 2x of the anchor.
#include "TestFoods.h"
#include "TestSupport.h"
#include "TestWorkbook.h"
#include "uTFoodElement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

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

//! One field as the shell's CSV reader reads it: quoted fields with doubled quotes, else up to the
//! next comma or line end. Answers false at the end of the file.
bool readCsvField(FILE *in, std::string &field, int &terminator)
{
    field.clear();
    int c = fgetc(in);
    if (c == EOF) {
        terminator = EOF;
        return false;
    }
    if (c == '"') {
        for (;;) {
            c = fgetc(in);
            if (c == '"') {
                c = fgetc(in);
                if (c != '"')
                    break;
            } else if (c == EOF) {
                break;
            }
            field += char(c);
        }
    } else {
        while (c != ',' && c != '\n' && c != EOF) {
            field += char(c);
            c = fgetc(in);
        }
    }
    if (c == '\r')
        c = fgetc(in);
    terminator = c;
    return true;
}

void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("anchor %s: %s", what, sqlite3_errmsg(db));
}

//! A freshly migrated database file of the embedded engine, checkpointed so that the file alone
//! holds it; the anchor's runs start from copies of it.
QString migratedTemplate(const QString &dir)
{
    TTestDatabase db;
    if (db.isPostgres())
        qFatal("the bench runs on the embedded database: unset KVS_TEST_DRIVER");
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString file = dir + QStringLiteral("/template.db");
    QFile::remove(file);
    if (!QFile::copy(db.connection()->DataService()->Settings().sqliteFile(), file))
        qFatal("cannot copy the migrated database");
    return file;
}

//! The anchor: the shell's .import of the CSV, then the copy into the food table. Milliseconds.
double anchorImport(const QString &csv, const QString &templateFile, const QString &dir, int expectedRows)
{
    const QString file = dir + QStringLiteral("/anchor.db");
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    QFile::copy(templateFile, file);
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(QFile::encodeName(file).constData(), &db), "open");
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> closer(db, sqlite3_close);
    const QByteArray columns = kColumns.join(QLatin1Char(',')).toUtf8();
    check(db, sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), "wal");
    check(db, sqlite3_exec(db, ("CREATE TEMP TABLE TImport (" + columns + ")").constData(), nullptr, nullptr, nullptr), "create");
    QByteArray insert = "INSERT INTO TImport VALUES (?";
    for (int i = 1; i < kColumns.size(); ++i)
        insert += ",?";
    insert += ")";

    QElapsedTimer t;
    t.start();
    FILE *in = std::fopen(QFile::encodeName(csv).constData(), "rb");
    if (!in)
        qFatal("cannot read the CSV");
    sqlite3_stmt *stmt = nullptr;
    check(db, sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr), "prepare");
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    std::string field;
    int terminator = 0;
    bool header = true;
    for (;;) {
        int i = 0;
        while (readCsvField(in, field, terminator)) {
            if (i < kColumns.size())
                sqlite3_bind_text(stmt, ++i, field.c_str(), -1, SQLITE_TRANSIENT);
            if (terminator != ',')
                break;
        }
        if (i == 0)
            break;
        if (!header) {
            check(db, sqlite3_step(stmt), "insert");
        }
        sqlite3_reset(stmt);
        header = false;
        if (terminator == EOF)
            break;
    }
    sqlite3_finalize(stmt);
    std::fclose(in);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    check(db, sqlite3_exec(db, ("INSERT INTO TFoodElement (" + columns + ") SELECT * FROM TImport").constData(), nullptr, nullptr, nullptr),
          "copy");
    const double ms = double(t.nsecsElapsed()) / 1e6;

    sqlite3_stmt *count = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM TFoodElement", -1, &count, nullptr), "count");
    sqlite3_step(count);
    const int rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    if (rows != expectedRows)
        qFatal("anchor stored %d rows of %d", rows, expectedRows);
    return ms;
}

//! The program's import of a workbook into a freshly migrated database. Milliseconds.
double workbookImport(const QString &workbook, int expectedRows)
{
    TTestDatabase db;
    auto manager = db.engine()->NewObject<TFoodElementManager>();
    QElapsedTimer t;
    t.start();
    const int rows = manager->ImportFromExcel(workbook);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (rows != expectedRows || db.scalar(QStringLiteral("SELECT COUNT(*) FROM TFoodElement")).toInt() != expectedRows)
        qFatal("import of %s stored %d rows of %d", qPrintable(workbook), rows, expectedRows);
    return ms;
}

QString spread(QList<double> values, int precision, const QString &unit)
{
    std::sort(values.begin(), values.end());
    const double median = values.size() % 2 ? values[values.size() / 2]
                                             : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    return QStringLiteral("%1 / %2 / %3%4")
        .arg(values.first(), 0, 'f', precision)
        .arg(median, 0, 'f', precision)
        .arg(values.last(), 0, 'f', precision)
        .arg(unit);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 7;
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    if (runsAt >= 0) {
        runs = std::max(1, args.value(runsAt + 1).toInt());
        args.remove(runsAt, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: bench_foodimport <USDA SR abbreviated folder or ABBREV.txt> [--runs N]\n");
        return 2;
    }
    QString usda = args[0];
    if (QFileInfo(usda).isDir())
        usda += QStringLiteral("/ABBREV.txt");
    qputenv("KVS_TEST_DRIVER", "QSQLITE");

    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const QList<QVariantList> foods = UsdaFoods(usda);
    const int expected = int(foods.size());

    const TTestSheet sheet = FoodSheet(foods);
    const QString xlsx = dir + QStringLiteral("/foods.xlsx");
    const QString xls = dir + QStringLiteral("/foods.xls");
    WriteTestXlsx(xlsx, {sheet});
    WriteTestXls(xls, {sheet});
    const QString csv = dir + QStringLiteral("/foods.csv");
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the CSV");
        QTextStream s(&f);
        s << kColumns.join(QLatin1Char(',')) << '\n';
        for (const QVariantList &row : foods) {
            QStringList fields;
            for (const QVariant &v : row)
                fields << csvField(v);
            s << fields.join(QLatin1Char(',')) << '\n';
        }
    }
    const QString templateFile = migratedTemplate(dir);
    out() << "foods: " << expected << ", columns: " << kColumns.size() << "; .xlsx " << QFileInfo(xlsx).size() / 1024
          << " KiB, .xls " << QFileInfo(xls).size() / 1024 << " KiB, CSV " << QFileInfo(csv).size() / 1024 << " KiB; "
          << runs << " runs" << Qt::endl;

    QList<double> anchor, xlsxMs, xlsMs, xlsxRatio, xlsRatio;
    for (int run = 0; run < runs; ++run) {
        double a = 0, x = 0, b = 0;
        for (int k = 0; k < 3; ++k) {
            switch ((run + k) % 3) {
            case 0:
                a = anchorImport(csv, templateFile, dir, expected);
                break;
            case 1:
                x = workbookImport(xlsx, expected);
                break;
            default:
                b = workbookImport(xls, expected);
                break;
            }
        }
        anchor << a;
        xlsxMs << x;
        xlsMs << b;
        xlsxRatio << x / a;
        xlsRatio << b / a;
    }
    out() << "min / median / max" << Qt::endl;
    out() << "  sqlite3 .import (CSV):  " << spread(anchor, 1, QStringLiteral(" ms")) << Qt::endl;
    out() << "  import .xlsx:           " << spread(xlsxMs, 1, QStringLiteral(" ms")) << Qt::endl;
    out() << "  import .xls:            " << spread(xlsMs, 1, QStringLiteral(" ms")) << Qt::endl;
    out() << "  .xlsx / sqlite3:        " << spread(xlsxRatio, 2, QStringLiteral("x")) << "   goal: within 2x" << Qt::endl;
    out() << "  .xls / sqlite3:         " << spread(xlsRatio, 2, QStringLiteral("x")) << "   goal: within 2x" << Qt::endl;
    return 0;
}
