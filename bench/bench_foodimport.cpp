// Import of a whole food composition table (~8,800 foods, every nutrient column) from a workbook on
// the embedded database: wall time and peak memory of the import, beside the sqlite3 command-line
// shell's .import of the same rows as CSV into the same table.
//
//   bench_foodimport [--usda ABBREV.txt] [--keep DIR] [--xls FILE]
//
// Without --usda the foods are made up (8,800 rows); with it they are the USDA Standard Reference
// abbreviated table converted to the shipped workbook layout. --keep writes the workbook and the
// CSV to DIR (an .xls of the same rows can be made from the CSV); --xls times that .xls as well.
// Each import runs in a child process, so that its peak memory is its own.
#include "TestFoods.h"
#include "TestSupport.h"
#include "uTFoodElement.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QStringList kColumns = FoodWorkbookColumns();

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

//! The process's own peak resident memory (VmHWM; getrusage would report the parent's peak, which a
//! child inherits through fork and exec).
long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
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

//! One import in this (child) process: prints "<rows> <milliseconds> <peak KiB>".
int runImport(const QString &workbook)
{
    TTestDatabase db;
    auto manager = db.engine()->NewObject<TFoodElementManager>();
    QElapsedTimer t;
    t.start();
    const int rows = manager->ImportFromExcel(workbook);
    const qint64 ms = t.elapsed();
    out() << rows << ' ' << ms << ' ' << peakKiB() << Qt::endl;
    return rows > 0 ? 0 : 1;
}

struct TRun
{
    int rows = 0;
    double ms = 0;
    long peak = 0;
};

TRun childImport(const QString &workbook)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), workbook});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (p.exitCode() != 0 || parts.size() != 3)
        qFatal("import failed: %s", p.readAllStandardError().constData());
    return {parts[0].toInt(), parts[1].toDouble(), parts[2].toLong()};
}

//! sqlite3's .import of the CSV into the table of a freshly migrated database file (through a temporary
//! table, as the table's key column is not in the CSV), timed with the shell's start.
TRun sqliteImport(const QString &csv, const QString &dir)
{
    QString dbFile;
    {
        qputenv("KVS_TEST_DRIVER", "QSQLITE");
        TTestDatabase db;
        dbFile = dir + QStringLiteral("/sqlite3.db");
        for (const QString &suffix : {QStringLiteral(""), QStringLiteral("-wal")}) {
            QFile::remove(dbFile + suffix);
            QFile::copy(db.home() + QStringLiteral("/kvstest.db") + suffix, dbFile + suffix);
        }
    }
    const QString script = QStringLiteral(
        "PRAGMA journal_mode=WAL;\n"
        "CREATE TEMP TABLE TImport (%1);\n"
        ".import --csv --skip 1 %2 TImport\n"
        "INSERT INTO TFoodElement (%1) SELECT * FROM TImport;\n")
                               .arg(kColumns.join(QLatin1Char(',')), csv);
    // GNU time reports the shell's own peak memory on its last line of standard error.
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("sqlite3"), dbFile});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double ms = double(t.elapsed());
    const QByteArray err = p.readAllStandardError().trimmed();
    if (p.exitCode() != 0)
        qFatal("sqlite3 failed: %s", err.constData());
    const long peak = err.split('\n').last().toLong();
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {dbFile, QStringLiteral("SELECT COUNT(*) FROM TFoodElement")});
    count.waitForFinished(-1);
    return {QString::fromUtf8(count.readAllStandardOutput()).trimmed().toInt(), ms, peak};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--run"))
        return runImport(args.value(2));

    const QString usda = args.contains(QStringLiteral("--usda")) ? args.value(args.indexOf(QStringLiteral("--usda")) + 1) : QString();
    const QString keep = args.contains(QStringLiteral("--keep")) ? args.value(args.indexOf(QStringLiteral("--keep")) + 1) : QString();
    const QString xls = args.contains(QStringLiteral("--xls")) ? args.value(args.indexOf(QStringLiteral("--xls")) + 1) : QString();

    QTemporaryDir tmp;
    const QString dir = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(dir);
    const QList<QVariantList> foods = usda.isEmpty() ? SyntheticFoods(8800) : UsdaFoods(usda);

    const QString workbook = dir + QStringLiteral("/foods.xlsx");
    WriteFoodWorkbook(workbook, foods);
    const QString csv = dir + QStringLiteral("/foods.csv");
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        QTextStream s(&f);
        s << kColumns.join(QLatin1Char(',')) << '\n';
        for (const QVariantList &row : foods) {
            QStringList fields;
            for (const QVariant &v : row)
                fields << csvField(v);
            s << fields.join(QLatin1Char(',')) << '\n';
        }
    }

    out() << "foods: " << foods.size() << ", columns: " << kColumns.size() << ", workbook " << QFileInfo(workbook).size() / 1024
          << " KiB" << Qt::endl;
    const TRun shell = sqliteImport(csv, dir);
    out() << QStringLiteral("sqlite3 .import (CSV): %1 rows, %2 ms, peak %3 MiB").arg(shell.rows).arg(shell.ms).arg(shell.peak / 1024.0, 0, 'f', 1) << Qt::endl;
    const auto report = [&](const QString &what, const QString &file) {
        TRun best;
        for (int i = 0; i < 3; ++i) {
            const TRun r = childImport(file);
            if (i == 0 || r.ms < best.ms)
                best = r;
        }
        out() << QStringLiteral("%1: %2 rows, %3 ms (best of 3), peak %4 MiB, %5x the sqlite3 shell")
                     .arg(what)
                     .arg(best.rows)
                     .arg(best.ms)
                     .arg(best.peak / 1024.0, 0, 'f', 1)
                     .arg(best.ms / std::max(1.0, shell.ms), 0, 'f', 2)
              << Qt::endl;
    };
    report(QStringLiteral("import .xlsx"), workbook);
    if (!xls.isEmpty())
        report(QStringLiteral("import .xls"), xls);

    // Real data: what the food list then shows for a few well-known foods.
    if (!usda.isEmpty()) {
        TTestDatabase db;
        auto manager = db.engine()->NewObject<TFoodElementManager>();
        manager->ImportFromExcel(workbook);
        TFoodElements *list = manager->FoodElements();
        out() << "food list: " << list->GetRecordCount() << " rows" << Qt::endl;
        list->SetFilter(QStringLiteral("cFoodCode IN ('01001', '01123', '09003', '11124', '20045')"));
        list->Open();
        for (TClientDataSet *ds = list->DataSet(); !ds->Eof(); ds->Next()) {
            QStringList cells;
            for (const char *c : {"cFoodCode", "cFD_name", "cEdible", "cWater", "cEncal", "cEnJ", "cPro", "cFat", "cCHO",
                                  "cCa", "cFe", "cVC", "cVA", "cSe", "cVB12"})
                cells << QStringLiteral("%1=%2").arg(QLatin1String(c).mid(1), ds->FieldByName(QLatin1String(c)).AsString());
            out() << "  " << cells.join(QStringLiteral(" ")) << Qt::endl;
        }
    }
    return 0;
}
