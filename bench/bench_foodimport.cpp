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
#include "TestSupport.h"
#include "TestWorkbook.h"
#include "uTFoodElement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

const QStringList kColumns = QStringLiteral(
    "cFoodCode cFD_name cEdible cWater cEncal cEnJ cPro cFat cCHO cDf cCh cAsh cVA cTca cRe cVB1 cVB2 cNn cVC cVE "
    "cAVE cFa cCa cP cK cNa cMg cFe cZn cSe cCu cMn cI cRemark cVB6 cVB12 cProSource").split(QLatin1Char(' '));

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

//! The USDA abbreviated table in the workbook layout: values per 100 g of edible portion; energy in
//! MJ from kcal; the edible part is 100 % less the refuse.
QList<QVariantList> usdaFoods(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    // NDB_No, Shrt_Desc, Water, Energ_Kcal, Protein, Lipid_Tot, Ash, Carbohydrt, Fiber_TD, Sugar_Tot,
    // Calcium, Iron, Magnesium, Phosphorus, Potassium, Sodium, Zinc, Copper, Manganese, Selenium,
    // Vit_C, Thiamin, Riboflavin, Niacin, Panto_Acid, Vit_B6, Folate_Tot, Folic_Acid, Food_Folate,
    // Folate_DFE, Choline_Tot, Vit_B12, Vit_A_IU, Vit_A_RAE, Retinol, Alpha_Carot, Beta_Carot,
    // Beta_Crypt, Lycopene, Lut+Zea, Vit_E, Vit_D, Vit_D_IU, Vit_K, FA_Sat, FA_Mono, FA_Poly,
    // Cholestrl, GmWt_1, GmWt_Desc1, GmWt_2, GmWt_Desc2, Refuse_Pct
    const QHash<QString, int> source{
        {QStringLiteral("cWater"), 2}, {QStringLiteral("cEncal"), 3}, {QStringLiteral("cPro"), 4},
        {QStringLiteral("cFat"), 5}, {QStringLiteral("cAsh"), 6}, {QStringLiteral("cCHO"), 7},
        {QStringLiteral("cDf"), 8}, {QStringLiteral("cCa"), 10}, {QStringLiteral("cFe"), 11},
        {QStringLiteral("cMg"), 12}, {QStringLiteral("cP"), 13}, {QStringLiteral("cK"), 14},
        {QStringLiteral("cNa"), 15}, {QStringLiteral("cZn"), 16}, {QStringLiteral("cCu"), 17},
        {QStringLiteral("cMn"), 18}, {QStringLiteral("cSe"), 19}, {QStringLiteral("cVC"), 20},
        {QStringLiteral("cVB1"), 21}, {QStringLiteral("cVB2"), 22}, {QStringLiteral("cNn"), 23},
        {QStringLiteral("cVB6"), 25}, {QStringLiteral("cFa"), 26}, {QStringLiteral("cVB12"), 31},
        {QStringLiteral("cVA"), 33}, {QStringLiteral("cRe"), 34}, {QStringLiteral("cTca"), 36},
        {QStringLiteral("cVE"), 40}, {QStringLiteral("cAVE"), 40}, {QStringLiteral("cCh"), 47}};
    QList<QVariantList> rows;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Latin1);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields = line.split(QLatin1Char('^'));
        for (QString &field : fields)
            if (field.startsWith(QLatin1Char('~')) && field.endsWith(QLatin1Char('~')))
                field = field.mid(1, field.size() - 2);
        const auto number = [&](int i) { return fields.value(i).isEmpty() ? QVariant() : QVariant(fields.value(i).toDouble()); };
        QVariantList row;
        for (const QString &c : kColumns) {
            if (c == QLatin1String("cFoodCode"))
                row << fields.value(0);
            else if (c == QLatin1String("cFD_name"))
                row << fields.value(1);
            else if (c == QLatin1String("cEdible"))
                row << (fields.value(52).isEmpty() ? QVariant(100.0) : QVariant(100.0 - fields.value(52).toDouble()));
            else if (c == QLatin1String("cEnJ"))
                row << (fields.value(3).isEmpty() ? QVariant() : QVariant(std::round(fields.value(3).toDouble() * 4.184) / 1000.0));
            else if (c == QLatin1String("cRemark"))
                row << fields.value(49);
            else if (c == QLatin1String("cProSource"))
                row << 0.0;
            else
                row << (source.contains(c) ? number(source.value(c)) : QVariant());
        }
        rows << row;
    }
    return rows;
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
    const QList<QVariantList> foods = usdaFoods(usda);
    const int expected = int(foods.size());

    // The workbooks in the shipped layout: title row, captions, units, then one food a row.
    TTestSheet sheet{QStringLiteral("nutritients"), {{QStringLiteral("食物成分表")}}};
    QVariantList captions;
    for (const QString &c : kColumns)
        captions << c;
    sheet.rows << captions << QVariantList{QStringLiteral("单位")} << foods;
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
