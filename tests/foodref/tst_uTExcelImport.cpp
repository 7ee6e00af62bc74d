// The Excel imports of the food composition tables and the DRIs standards, on both workbook formats:
// every column of every imported row, the rows that must be skipped, and the failures that must
// leave the old rows in place.

#include "TestSupport.h"
#include "TestWorkbook.h"
#include "uTAppPaths.h"
#include "uTAminoElement.h"
#include "uTDRIs.h"
#include "uTFatElement.h"
#include "uTFoodElement.h"
#include "uTWorkbook.h"

#include <QtEndian>
#include "uTqrInifile.h"

#include <QFile>
#include <QtTest>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <stdexcept>
#include <zip.h>

namespace {

// Columns of the food composition sheet in sheet order: a name's 1-based position is the sheet
// column it is written to, and the generic number cells derive their values from that position.
const QStringList kFood = QStringLiteral(
    "cFoodCode cFD_name cEdible cWater cEncal cEnJ cPro cFat cCHO cDf cCh cAsh cVA cTca cRe cVB1 cVB2 cNn cVC cVE "
    "cAVE cFa cCa cP cK cNa cMg cFe cZn cSe cCu cMn cI cRemark cVB6 cVB12 cProSource").split(QLatin1Char(' '));
// Amino acid columns in the same layout, keyed on cFoodCode in column A.
const QStringList kAmino = QStringLiteral(
    "cFoodCode cFD_name cWater cProtein cIle cLeu cLys cMet cCys cSAA cPhe cTyr cAAA cThr cTrp cVal cArg cHis cAla "
    "cAsp cGlu cGly cPro cSer cRemark").split(QLatin1Char(' '));
// Fatty acid columns in the same layout; cFA6_0 is the column left blank in data row 2.
const QStringList kFat = QStringLiteral(
    "cFoodCode cFD_name cFat cTot_FA cSFA cMUFA cPUFA cUn_k cFA_sat cFA6_0 cFA8_0 cFA10_0 cFA11_0 cFA12_0 cFA13_0 "
    "cFA14_0 cFA15_0 cFA16_0 cFA17_0 cFA18_0 cFA19_0 cFA20_0 cFA22_0 cFA_mono cFA14_1 cFA15_1 cFA16_1 cFA17_1 "
    "cFA18_1 cFA20_1 cFA22_1 cFA_poly cFA16_2 cFA18_2 cFA18_3 cFA20_2 cFA20_3 cFA20_4 cFA20_5 cFA22_3 cFA22_4 "
    "cFA22_5 cFA22_6 cFA_Un cRemark").split(QLatin1Char(' '));
// DRIs columns start at column A with cAge_min; position 5 is cEncal, the key column that
// fixtureSheets passes for the DRIs sheets.
const QStringList kDRIs = QStringLiteral(
    "cAge_min cAge_max cPL cPAL cEncal cEnJ cPro cRVp cPCp cFat cPCf cRVf cCHO cPCc cDf cCholesterol cVA cVB1 cVB2 "
    "cNn cVC cVE cFA cVD cVB6 cVB12 cPA cCholine cBi cCa cP cK cNa cMg cFe cZn cSe cCu cMn cI cF cCr cMo")
                              .split(QLatin1Char(' '));

// num and txt build QVariant cells; txt decodes UTF-8, so the Chinese literals keep their
// characters.
QVariant num(double d) { return d; }
QVariant txt(const char *s) { return QString::fromUtf8(s); }

// The cells written to the fixture workbooks (tests/foodref/data/make_fixture_xls.py writes the
// same cells to fixture.xls). Data row k (1..3), column col at position p (1 = A).
QVariant compositionCell(const QString &sheet, int k, const QString &col, int p)
{
    // Cells that differ from the generic rule: a blank water cell, energy written as padded text,
    // an amino value as text, a dash, and a blank total. Each one is matched by
    // expectedComposition.
    if (sheet == QLatin1String("nutritients") && k == 2 && col == QLatin1String("cWater"))
        return {};
    if (sheet == QLatin1String("nutritients") && k == 3 && col == QLatin1String("cEncal"))
        return txt(" 3005.5 ");
    if (sheet == QLatin1String("aminoacid") && k == 1 && col == QLatin1String("cIle"))
        return txt("1005.5");
    if (sheet == QLatin1String("aminoacid") && k == 2 && col == QLatin1String("cSAA"))
        return txt("—");
    if (sheet == QLatin1String("aminoacid") && k == 3 && col == QLatin1String("cAAA"))
        return {};
    if (sheet == QLatin1String("fat") && k == 2 && col == QLatin1String("cFA6_0"))
        return {};
    // Codes 1 and 2 are text with a leading zero (010101, 010102), while code 3 is the number
    // 10103, so the import must store a numeric code as text.
    if (col == QLatin1String("cFoodCode"))
        return k == 3 ? num(10103) : QVariant(QStringLiteral("01010%1").arg(k));
    if (col == QLatin1String("cFD_name"))
        return QStringLiteral("食物%1").arg(k);
    // Data row 2 leaves the remark blank; rows 1 and 3 get a numbered remark.
    if (col == QLatin1String("cRemark"))
        return k == 2 ? QVariant() : QVariant(QStringLiteral("备注%1").arg(k));
    // cProSource goes 1, 0, 1 over data rows 1 to 3.
    if (col == QLatin1String("cProSource"))
        return num(k % 2);
    // Every other cell is unique to row and position; for example, row 2, column G (p 7) gives
    // 2007.5.
    return num(k * 1000 + p + 0.5);
}

// DRIs cells use the notations the import must read: ages with a trailing mark or unit,
// percentages with a percent sign, and a range text. Generic numbers on the female sheet are 500
// higher.
QVariant drisCell(bool female, int k, const QString &col, int p)
{
    // Row 3 holds the lowest band (14 to 17) last, so the cID ordering in checkRows shows that
    // rows are stored in sheet order, not by age.
    if (col == QLatin1String("cAge_min"))
        return k == 1 ? txt("18~") : k == 2 ? txt("50~") : num(14);
    if (col == QLatin1String("cAge_max"))
        return k == 1 ? num(49) : k == 2 ? txt("64") : txt("17岁");
    // The male sheet gives every row a stage, which expectedDRIs expects to be dropped; the female
    // sheet has two stages and a blank in row 3.
    if (col == QLatin1String("cPL"))
        return !female ? txt("孕早期") : k == 1 ? txt("孕早期") : k == 2 ? txt("乳母") : QVariant();
    if (col == QLatin1String("cPAL"))
        return k == 1 ? txt("轻") : k == 2 ? txt("中") : txt("重");
    // cRVp is text such as 61 and is expected back as the same text; cRVf keeps its range text.
    if (col == QLatin1String("cRVp"))
        return QStringLiteral("6%1").arg(k);
    if (col == QLatin1String("cPCp"))
        return QStringLiteral("%1%").arg(10 + k);
    if (col == QLatin1String("cPCf"))
        return num(20 + k);
    if (col == QLatin1String("cRVf"))
        return txt("20~30");
    if (col == QLatin1String("cPCc"))
        return QString::number(50 + k);
    return num(k * 1000 + p + 0.5 + (female ? 500 : 0));
}

using TCellRule = std::function<QVariant(int k, const QString &col, int p)>;

//! Title, captions, units, data 1, sub-heading, data 2, blank, a row without key, data 3.
QList<QVariantList> sheetRows(const QStringList &columns, const TCellRule &cell, int key)
{
    // Builds data row k by asking the rule for each column with its 1-based position.
    const auto data = [&](int k) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << cell(k, columns[i], i + 1);
        return row;
    };
    // The units row starts with a label and adds one unit per column; the last unit is removed so
    // the row is exactly as wide as the columns.
    QVariantList captions;
    QVariantList units{txt("单位")};
    for (const QString &c : columns) {
        captions << c;
        units << txt("g");
    }
    units.removeLast();
    // A sub-heading row that is blank except for text in the key column; the import must not take
    // it as a food, since only three rows may arrive.
    QVariantList heading(columns.size());
    heading[key - 1] = txt("谷类");
    // A copy of data row 1 with its key cleared, which must not import either.
    QVariantList keyless = data(1);
    keyless[key - 1] = QVariant();
    // Nine rows, so the data rows land on sheet rows 4, 6 and 9 (row index 3 is data row 1, which
    // the failure cases overwrite).
    return {QVariantList{txt("测试表")}, captions, units, data(1), heading, data(2), QVariantList(), keyless, data(3)};
}

//! A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
qint64 statusKiB(const char *field)
{
    // Returns 0 when the file cannot be opened or the field is absent; otherwise it returns the
    // first word after the field name, which is the number before its kB unit.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Five sheets named as the importers look them up. The composition sheets key on column 1 (the
// food code) and the DRIs sheets on column 5 (the energy).
QList<TTestSheet> fixtureSheets()
{
    // The outer lambda captures the sheet name by value, so each rule it returns keeps its own
    // name after fixtureSheets builds the list.
    const auto composition = [](const QString &sheet) {
        return [sheet](int k, const QString &col, int p) { return compositionCell(sheet, k, col, p); };
    };
    return {
        {QStringLiteral("nutritients"), sheetRows(kFood, composition(QStringLiteral("nutritients")), 1)},
        {QStringLiteral("aminoacid"), sheetRows(kAmino, composition(QStringLiteral("aminoacid")), 1)},
        {QStringLiteral("fat"), sheetRows(kFat, composition(QStringLiteral("fat")), 1)},
        {QStringLiteral("male"), sheetRows(kDRIs, [](int k, const QString &c, int p) { return drisCell(false, k, c, p); }, 5)},
        {QStringLiteral("Female"), sheetRows(kDRIs, [](int k, const QString &c, int p) { return drisCell(true, k, c, p); }, 5)},
    };
}

//! What the database must hold for a composition cell: the written cell read as its column's type.
QVariant expectedComposition(const QString &sheet, int k, const QString &col, int p)
{
    if (sheet == QLatin1String("aminoacid") && ((k == 2 && col == QLatin1String("cSAA")) || (k == 3 && col == QLatin1String("cAAA"))))
        return 0.0; // sulphur and aromatic totals that are not numbers import as 0
    // A code comes back as its digits whatever type its cell had, so the number 10103 is expected
    // as the text 10103.
    if (col == QLatin1String("cFoodCode"))
        return k == 3 ? QStringLiteral("10103") : QStringLiteral("01010%1").arg(k);
    // Returned as an int, so checkRows compares it exactly through AsInteger.
    if (col == QLatin1String("cProSource"))
        return k % 2;
    if (col == QLatin1String("cRemark") && k == 2)
        return QString(QLatin1String("")); // an empty text cell stores an empty text
    // In all other cases the written cell is expected, with text in a number column parsed: "
    // 3005.5 " becomes 3005.5 and "1005.5" becomes 1005.5. A blank cell stays an invalid QVariant,
    // so it must import as NULL.
    const QVariant cell = compositionCell(sheet, k, col, p);
    const bool textColumn = col == QLatin1String("cFD_name") || col == QLatin1String("cRemark");
    if (cell.typeId() == QMetaType::QString && !textColumn)
        return cell.toString().trimmed().toDouble(); // a number written as text
    return cell;
}

QVariant expectedDRIs(bool female, int k, const QString &col, int p)
{
    // Ages are the leading numbers of the cells: 18~ gives 18, 64 gives 64, and the row 3 maximum
    // gives 17.
    if (col == QLatin1String("cAge_min"))
        return QList<int>{18, 50, 14}[k - 1];
    if (col == QLatin1String("cAge_max"))
        return QList<int>{49, 64, 17}[k - 1];
    if (col == QLatin1String("cPL") && (!female || k == 3))
        return QString(QLatin1String("")); // the male rows have no stage, whatever the sheet says
    // The percent text of row k is expected as the number 10 + k, for example 11 for row 1.
    if (col == QLatin1String("cPCp"))
        return double(10 + k);
    if (col == QLatin1String("cPCc"))
        return double(50 + k); // a plain "51" keeps its last digit
    if (col == QLatin1String("cPCf"))
        return double(20 + k);
    // Everything else is expected exactly as written: the female stages of rows 1 and 2, the
    // activity texts, the cRVp and cRVf texts and the plain numbers.
    return drisCell(female, k, col, p);
}

//! Compares every listed column of the k-th row (ordered by cID) with the expected value.
void checkRows(TClientConnection *connection, const QString &sql, const QStringList &columns, int rows,
               const std::function<QVariant(int k, const QString &col, int p)> &expected)
{
    // Walks the result in step with k: Next advances only after every column of the current row is
    // compared.
    TClientDataSet ds(connection);
    ds.SetCommandText(sql);
    ds.Open();
    QCOMPARE(ds.RecordCount(), rows);
    for (int k = 1; k <= rows; ++k, ds.Next()) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString &col = columns[i];
            const TField f = ds.FieldByName(col);
            const QVariant want = expected(k, col, i + 1);
            const QString where = QStringLiteral("row %1, %2").arg(k).arg(col);
            // An invalid expectation means NULL. A double is compared fuzzily and must not be
            // NULL, an int is compared exactly, and anything else is compared as text.
            if (!want.isValid()) {
                QVERIFY2(f.IsNull(), qPrintable(where + QStringLiteral(": ") + f.AsString()));
            } else if (want.typeId() == QMetaType::Double) {
                QVERIFY2(!f.IsNull() && qFuzzyCompare(f.AsFloat(), want.toDouble()),
                         qPrintable(where + QStringLiteral(": %1 != %2").arg(f.AsString()).arg(want.toDouble())));
            } else if (want.typeId() == QMetaType::Int) {
                QVERIFY2(f.AsInteger() == want.toInt(), qPrintable(where + QStringLiteral(": ") + f.AsString()));
            } else {
                QVERIFY2(!f.IsNull() && f.AsString() == want.toString(),
                         qPrintable(where + QStringLiteral(": '%1' != '%2'").arg(f.AsString(), want.toString())));
            }
        }
    }
}


//! An .xlsx package written part by part, for workbooks no ordinary writer makes: one sheet
//! "nutritients", and a shared string table when one is given.
void writeXlsxParts(const QString &path, const QByteArray &sheet, const QByteArray &sharedStrings = {})
{
    // Only four parts are written: the workbook naming one sheet, its relationship to sheet1.xml,
    // the sheet and the optional shared strings. No content types part is included.
    const QList<QPair<const char *, QByteArray>> parts{
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"nutritients\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", sharedStrings},
    };
    // APPEND_STATUS_CREATE makes a new archive at the path, and a failure to open throws.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + path.toStdString());
    for (const auto &[name, data] : parts) {
        // An empty shared string table leaves that part out, so a sheet of inline strings has no
        // sharedStrings.xml at all.
        if (data.isEmpty())
            continue;
        // Each part is deflated at the default level; the final argument asks minizip for zip64
        // headers on the entry. A failure at any of the three steps throws.
        if (zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) != ZIP_OK
            || zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) != ZIP_OK || zipCloseFileInZip(zip) != ZIP_OK)
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    // Closing writes the central directory, without which the package cannot be opened.
    zipClose(zip, nullptr);
}

//! "B7": a cell reference from a 1-based column and row.
QByteArray ref(int column, int row)
{
    // Bijective base 26: column 1 is A, 26 is Z and 27 is AA. For 16384: 16383 % 26 = 3 gives D,
    // 629 % 26 = 5 gives F, and 23 gives X, so the result is XFD.
    QByteArray letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(char('A' + (column - 1) % 26));
    return letters + QByteArray::number(row);
}

//! A worksheet in the food layout: `first` as its first row, then one food a row (code k, the
//! name cell `nameCell` with %1 standing for the row, and k + 0.5 in every number column).
QByteArray foodSheet(int foods, const QByteArray &nameCell, const QByteArray &first = QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t>code</t></is></c>"),
                     const QByteArray &prolog = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"),
                     const QByteArray &extra = {})
{
    // The XML is assembled by hand, so each case controls the prolog, the quoting, comments and
    // any extra cells byte for byte.
    QByteArray xml = prolog + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
        + first + "</row>";
    for (int k = 1; k <= foods; ++k) {
        // Food k sits in sheet row k + 1, below the header row, and its code in column A is the
        // number k.
        const int row = k + 1;
        xml += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"" + ref(1, row) + "\"><v>" + QByteArray::number(k) + "</v></c>";
        // Each %1 in the name cell becomes the sheet row number, so inlineName("食物%1") names the
        // food of code 300 食物301.
        xml += QByteArray(nameCell).replace("%1", QByteArray::number(row));
        // Columns 3 to the last get k + 0.5, except that cRemark is left out and the last column,
        // cProSource, gets 1. Column G (cPro) therefore holds k + 0.5.
        for (int column = 3; column <= kFood.size(); ++column)
            if (kFood[column - 1] != QLatin1String("cRemark"))
                xml += "<c r=\"" + ref(column, row) + "\"><v>" + QByteArray::number(column == kFood.size() ? 1 : k + 0.5) + "</v></c>";
        // extra is added after the food's cells with its %1 set to the row, which lets a case put
        // a cell in a far column.
        xml += QByteArray(extra).replace("%1", QByteArray::number(row)) + "</row>";
    }
    return xml + "</sheetData></worksheet>";
}

QByteArray inlineName(const QByteArray &text)
{
    // An inline string cell in column B; %1 stays for foodSheet to replace with the row number.
    return "<c r=\"B%1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

} // namespace

class TestExcelImport : public QObject
{
    Q_OBJECT

private:
    // A fresh database and message recorder are made in init for each test function and dropped in
    // cleanup, so no import sees another case's rows or messages.
    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TMessageRecorder> m_messages;

    // xls uses the checked-in fixture. Every other kind writes the same cells to fixture.xlsx,
    // passing true as the last argument only for the inline string kind.
    QString workbook(const QString &kind)
    {
        if (kind == QLatin1String("xls"))
            return QFINDTESTDATA("data/fixture.xls");
        const QString path = m_db->home() + QStringLiteral("/fixture.xlsx");
        WriteTestXlsx(path, fixtureSheets(), kind == QLatin1String("xlsx inline strings"));
        return path;
    }
    // Each call makes a new manager on the test engine, and the caller owns it.
    template <typename Manager>
    std::unique_ptr<Manager> manager()
    {
        return m_db->engine()->NewObject<Manager>();
    }
    // The table text is appended as is, so callers can pass a WHERE clause after the table name.
    int count(const QString &table) { return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TTestDatabase>();
        m_messages = std::make_unique<TMessageRecorder>();
    }
    void cleanup()
    {
        m_messages.reset();
        m_db.reset();
    }

    void cellReading_data()
    {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("cut");
        QTest::newRow("number cell") << num(12.5) << true << QString();
        QTest::newRow("number text with blanks") << txt(" 12.5 ") << true << QStringLiteral("12.5");
        QTest::newRow("signed exponent") << txt("-1.5e3") << true << QStringLiteral("-1.5e3");
        QTest::newRow("plain thirty keeps its digit") << txt("30") << true << QStringLiteral("30");
        // The expected cuts follow one rule: the text is trimmed, then loses one last character
        // that is not a digit and keeps a last digit. IsNumeric refuses every such marked text.
        QTest::newRow("per cent mark") << txt("30%") << false << QStringLiteral("30");
        QTest::newRow("age band mark") << txt("18~") << false << QStringLiteral("18");
        QTest::newRow("dash") << txt("—") << false << QString();
        QTest::newRow("trace") << txt("Tr") << false << QStringLiteral("T");
        QTest::newRow("infinity text") << txt("inf") << false << QStringLiteral("in");
        // The longest plain decimal read as written, and the first one too large for a double.
        QTest::newRow("308 nines") << QVariant(QString(308, QLatin1Char('9'))) << true << QString(308, QLatin1Char('9'));
        // 309 nines exceed the largest double (about 1.8e308), so the text is not numeric though
        // it is all digits, and nothing is cut from it.
        QTest::newRow("309 nines") << QVariant(QString(309, QLatin1Char('9'))) << false << QString(309, QLatin1Char('9'));
        QTest::newRow("exponent past a double") << txt("1e999") << false << QStringLiteral("1e999");
        QTest::newRow("lone point") << txt(".") << false << QString();
        // An invalid QVariant is not numeric; its cut is never checked, because only text cells go
        // to CutTrailingMark.
        QTest::newRow("empty") << QVariant() << false << QString();
    }
    void cellReading()
    {
        QFETCH(QVariant, cell);
        QFETCH(bool, numeric);
        QFETCH(QString, cut);
        QCOMPARE(TExcelImport::IsNumeric(cell), numeric);
        if (cell.typeId() == QMetaType::QString)
            QCOMPARE(TExcelImport::CutTrailingMark(cell.toString()), cut);
    }

    // The checked-in .xls and the two .xlsx forms must give identical rows in every table.
    void importsEveryColumn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xls") << QStringLiteral("xls");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
        QTest::newRow("xlsx inline strings") << QStringLiteral("xlsx inline strings");
    }
    void importsEveryColumn()
    {
        QFETCH(QString, kind);
        const QString file = workbook(kind);
        TClientConnection *c = m_db->connection();

        QList<QPair<int, int>> progress;
        // The callback receives (done, total); the first report must be (0, 0) and the last (3,
        // 3), the three data rows.
        const int foods = manager<TFoodElementManager>()->ImportFromExcel(file, [&](int done, int total) { progress << qMakePair(done, total); });
        QCOMPARE(foods, 3);
        QCOMPARE(progress.first(), qMakePair(0, 0));
        QCOMPARE(progress.last(), qMakePair(3, 3));
        checkRows(c, QStringLiteral("SELECT * FROM TFoodElement ORDER BY cID"), kFood, 3,
                  [](int k, const QString &col, int p) { return expectedComposition(QStringLiteral("nutritients"), k, col, p); });

        QCOMPARE(manager<TAminoElementManager>()->ImportFromExcel(file), 3);
        checkRows(c, QStringLiteral("SELECT * FROM TAminoElement ORDER BY cID"), kAmino, 3,
                  [](int k, const QString &col, int p) { return expectedComposition(QStringLiteral("aminoacid"), k, col, p); });

        QCOMPARE(manager<TFatElementManager>()->ImportFromExcel(file), 3);
        checkRows(c, QStringLiteral("SELECT * FROM TFatElement ORDER BY cID"), kFat, 3,
                  [](int k, const QString &col, int p) { return expectedComposition(QStringLiteral("fat"), k, col, p); });

        auto dris = manager<TDRIsManager>();
        // True then false: the checks below show that true fills cType 1 with the male sheet and
        // false fills cType 2 with the female one, each import returning its three rows.
        QCOMPARE(dris->ImportFromExcel(file, true), 3);
        QCOMPARE(dris->ImportFromExcel(file, false), 3);
        checkRows(c, QStringLiteral("SELECT * FROM TDRIs WHERE cType = 1 ORDER BY cID"), kDRIs, 3,
                  [](int k, const QString &col, int p) { return expectedDRIs(false, k, col, p); });
        checkRows(c, QStringLiteral("SELECT * FROM TDRIs WHERE cType = 2 ORDER BY cID"), kDRIs, 3,
                  [](int k, const QString &col, int p) { return expectedDRIs(true, k, col, p); });
        // A clean import must post no message.
        QVERIFY(m_messages->texts().isEmpty());
    }

    void reimportReplacesRows()
    {
        const QString file = workbook(QStringLiteral("xlsx"));
        auto foods = manager<TFoodElementManager>();
        QCOMPARE(foods->ImportFromExcel(file), 3);
        // A second import of the same workbook replaces the rows instead of adding to them, so the
        // count stays 3.
        QCOMPARE(foods->ImportFromExcel(file), 3);
        QCOMPARE(count(QStringLiteral("TFoodElement")), 3);

        // Re-importing one sex leaves the other's rows alone.
        auto dris = manager<TDRIsManager>();
        QCOMPARE(dris->ImportFromExcel(file, false), 3);
        QCOMPARE(dris->ImportFromExcel(file, true), 3);
        QCOMPARE(dris->ImportFromExcel(file, true), 3);
        QCOMPARE(count(QStringLiteral("TDRIs WHERE cType = 1")), 3);
        QCOMPARE(count(QStringLiteral("TDRIs WHERE cType = 2")), 3);
    }

    void keepsOnlyConfiguredColumns()
    {
        // A cell in the sheet's last column on every row, and the title alone there on the first:
        // whole rows of 300 foods would take 300 x 16,384 cells.
        const QString file = m_db->home() + QStringLiteral("/wide.xlsx");
        // A cell in column XFD, the last a sheet can have, added to every food row.
        const QByteArray lastColumn = "<c r=\"XFD%1\"><v>1</v></c>";
        // The header row holds only the title, far off in XFD, and the prolog is the short
        // declaration without encoding.
        writeXlsxParts(file, foodSheet(300, inlineName("食物%1"), "<c r=\"XFD1\" t=\"inlineStr\"><is><t>食物成分表</t></is></c>",
                                       "<?xml version=\"1.0\"?>", lastColumn));
        // The title row stays the header row, though no imported column holds anything in it.
        QCOMPARE(manager<TFoodElementManager>()->ImportFromExcel(file), 300);
        // cPro of food k is k + 0.5, so 300 foods sum to 45150 + 150 = 45300.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT SUM(cPro) FROM TFoodElement")).toDouble(), 300 * 301 / 2 + 300 * 0.5);
        // Food code 300 sits in sheet row 301, so its name is 食物301.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT cFD_name FROM TFoodElement WHERE cFoodCode = '300'")).toString(),
                 QStringLiteral("食物301"));
        // A whole-sheet read must keep every column, and refuses the sheet instead.
        try {
            // Called without a column list, unlike the read in readsEveryXmlForm, so every column
            // of the 301 rows would have to be kept.
            TWorkbook(file).ReadSheet(0);
            QFAIL("a whole-sheet read kept every row whole");
        } catch (const EWorkbookError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("超出可读取的上限")), qPrintable(e.Message()));
        }
    }

    void importsRowsAsTheSheetHoldsThem_data()
    {
        // The rows are converted as they are read: a sheet whose rows are stored out of order,
        // or that the fast reader leaves to expat after it has handed rows on, must still import
        // each row once, in the sheet's order.
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QByteArray>("lastName"); // the name cell of the last food
        QTest::newRow("rows in order") << false << inlineName("食物");
        QTest::newRow("rows stored last first") << true << inlineName("食物");
        QTest::newRow("comment in the last row") << false << inlineName("食<!-- note -->物");
        QTest::newRow("rows last first and a comment") << true << inlineName("食<!-- note -->物");
    }
    void importsRowsAsTheSheetHoldsThem()
    {
        QFETCH(bool, reversed);
        QFETCH(QByteArray, lastName);
        constexpr int foods = 3000; // rows across many read blocks
        QByteArray xml = foodSheet(foods, inlineName("食物"));
        // The default name of the last food, in sheet row foods + 1, is swapped for the case's
        // name cell, so only that row may carry a comment.
        const QByteArray plain = inlineName("食物").replace("%1", QByteArray::number(foods + 1));
        xml.replace(xml.lastIndexOf(plain), plain.size(), QByteArray(lastName).replace("%1", QByteArray::number(foods + 1)));
        if (reversed) {
            // The title row stays first; the food rows follow from the last to the first.
            const qsizetype first = xml.indexOf("<row ", xml.indexOf("</row>"));
            const qsizetype end = xml.indexOf("</sheetData>");
            QByteArray body;
            // A newline after every end tag lets split yield whole rows, and prepending each one
            // reverses their order.
            for (const QByteArray &r : xml.mid(first, end - first).replace("</row>", "</row>\n").split('\n'))
                if (!r.isEmpty())
                    body.prepend(r);
            // The document is rebuilt from the part before the food rows, the reversed rows and
            // the closing tags.
            xml = xml.left(first) + body + xml.mid(end);
        }
        const QString file = m_db->home() + QStringLiteral("/order.xlsx");
        writeXlsxParts(file, xml);
        QCOMPARE(manager<TFoodElementManager>()->ImportFromExcel(file), foods);
        QCOMPARE(count(QStringLiteral("TFoodElement")), foods);
        // The sum of k + 0.5 over 3000 foods is 4501500 + 1500; a row imported twice or lost would
        // change it.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT SUM(cPro) FROM TFoodElement")).toDouble(), foods * (foods + 1) / 2 + foods * 0.5);
        // The lowest cID must hold code 1 even when the rows are stored last first, so the import
        // follows the rows' numbers, not where they are stored.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT cFoodCode FROM TFoodElement ORDER BY cID LIMIT 1")).toString(), QStringLiteral("1"));
        // The last food's name must read as 食物 also in the comment cases, with the comment
        // dropped.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT cFD_name FROM TFoodElement WHERE cFoodCode = '%1'").arg(foods)).toString(),
                 QStringLiteral("食物"));
    }

    void readsEveryXmlForm_data()
    {
        // The sheets go through a purpose-built scanner, which hands anything but plain markup to
        // expat: both must read the same cells, and refuse the same damage.
        QTest::addColumn<int>("foods");
        QTest::addColumn<QByteArray>("nameCell"); // %1 is the row
        QTest::addColumn<QByteArray>("prolog");
        QTest::addColumn<QString>("name"); // of every food; empty when the sheet is refused
        const QByteArray prolog("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
        QTest::newRow("plain") << 3 << inlineName("食物") << prolog << QStringLiteral("食物");
        // Hexadecimal and decimal character references and the five predefined entities must all
        // decode.
        QTest::newRow("references") << 3 << inlineName("&#x98DF;&#29289;&lt;&amp;&gt;&quot;&apos;") << prolog
                                    << QStringLiteral("食物<&>\"'");
        // The raw cell is 780,000 bytes of references, which decode to a text of 260,000
        // characters.
        QTest::newRow("text longer than a read block, references throughout")
            << 1 << inlineName(QByteArray("&amp;x").repeated(130'000)) << prolog << QStringLiteral("&x").repeated(130'000);
        QTest::newRow("rows across many read blocks") << 3000 << inlineName("食物") << prolog << QStringLiteral("食物");
        // Attributes in single quotes, spaces and a tab around the markup, spaces before every
        // closing bracket, and no XML declaration at all.
        QTest::newRow("single quotes and spaces") << 3 << QByteArray("<c  r = 'B%1'\tt='inlineStr' ><is ><t >食物</t ></is ></c >") << QByteArray()
                                                  << QStringLiteral("食物");
        // Elements with a prefix bound to another namespace must still read as the same cells.
        QTest::newRow("namespace prefixes") << 3 << QByteArray("<x:c r=\"B%1\" t=\"inlineStr\" xmlns:x=\"urn:x\"><x:is><x:t>食物</x:t></x:is></x:c>")
                                            << prolog << QStringLiteral("食物");
        // Rich text runs are joined, and the phonetic run's text is left out of the name.
        QTest::newRow("runs and a phonetic run")
            << 3 << QByteArray("<c r=\"B%1\" t=\"inlineStr\"><is><r><t>食</t></r><r><rPr><b/></rPr><t>物</t></r><rPh sb=\"0\" eb=\"1\"><t>shi</t></rPh></is></c>")
            << prolog << QStringLiteral("食物");
        // For a formula cell of type str, the cached value in v is read and the formula is
        // ignored.
        QTest::newRow("formula text") << 3 << QByteArray("<c r=\"B%1\" t=\"str\"><f>A%1&amp;\"x\"</f><v>食物</v></c>") << prolog
                                      << QStringLiteral("食物");
        // Raw CR LF is normalised to LF, as XML requires, while the character references keep CR
        // LF.
        QTest::newRow("line ends") << 3 << inlineName("食\r\n物&#13;&#10;") << prolog << QStringLiteral("食\n物\r\n");
        QTest::newRow("CDATA") << 3 << inlineName("<![CDATA[食物<&>]]>") << prolog << QStringLiteral("食物<&>");
        QTest::newRow("comment") << 3 << inlineName("食<!-- note -->物") << prolog << QStringLiteral("食物");
        // The ISO-8859-1 declaration must be honoured.
        QTest::newRow("other encoding") << 3 << inlineName("Fisch") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")
                                        << QStringLiteral("Fisch");
        // The last four cases must be refused as damaged: crossed end tags, an entity nobody
        // defined, a DOCTYPE that defines one, and a sheet cut off inside a cell.
        QTest::newRow("mismatched tags") << 3 << QByteArray("<c r=\"B%1\" t=\"inlineStr\"><is><t>食物</is></t></c>") << prolog << QString();
        QTest::newRow("undefined entity") << 3 << inlineName("&nbsp;") << prolog << QString();
        QTest::newRow("document type") << 3 << inlineName("&a;") << QByteArray("<!DOCTYPE worksheet [<!ENTITY a \"aaaa\">]>") << QString();
        QTest::newRow("unclosed sheet") << 3 << QByteArray("<c r=\"B%1\" t=\"inlineStr\"><is><t>食物") << prolog << QString();
    }
    void readsEveryXmlForm()
    {
        QFETCH(int, foods);
        QFETCH(QByteArray, nameCell);
        QFETCH(QByteArray, prolog);
        QFETCH(QString, name);
        const QString file = m_db->home() + QStringLiteral("/forms.xlsx");
        writeXlsxParts(file, foodSheet(foods, nameCell, "<c r=\"A1\" t=\"inlineStr\"><is><t>code</t></is></c>", prolog));
        try {
            // Only columns 0, 1 and 6 are asked for: the code, the name and cPro.
            const TWorksheet sheet = TWorkbook(file).ReadSheet(0, {0, 1, 6});
            QVERIFY2(!name.isEmpty(), "a damaged sheet was read");
            // rows includes the header row, hence foods + 1; Cell takes 0-based indices, so row k
            // is food k.
            QCOMPARE(int(sheet.rows.size()), foods + 1);
            for (int k = 1; k <= foods; ++k) {
                QCOMPARE(sheet.Cell(k, 0), QVariant(double(k)));
                QCOMPARE(sheet.Cell(k, 1).toString(), name);
                QCOMPARE(sheet.Cell(k, 6), QVariant(k + 0.5));
            }
        } catch (const EWorkbookError &e) {
            // A refusal is right only when the case expects no name, and it must carry the damaged
            // message.
            QVERIFY2(name.isEmpty(), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QStringLiteral("已损坏")), qPrintable(e.Message()));
        }
    }

    void readsSharedStringsInEveryXmlForm_data()
    {
        // The shared strings go through the same scanner as the sheets, and to expat beyond it.
        QTest::addColumn<QByteArray>("item");
        QTest::newRow("plain") << QByteArray("<si><t>食物</t></si>");
        QTest::newRow("runs, references and a phonetic run")
            << QByteArray("<si><r><t>&#x98DF;</t></r><r><t>物</t></r><rPh sb=\"0\" eb=\"1\"><t>shi</t></rPh></si>");
        QTest::newRow("comment") << QByteArray("<si><t>食<!-- note -->物</t></si>");
        QTest::newRow("CDATA") << QByteArray("<si><t><![CDATA[食物]]></t></si>");
    }
    void readsSharedStringsInEveryXmlForm()
    {
        QFETCH(QByteArray, item);
        const QString file = m_db->home() + QStringLiteral("/shared.xlsx");
        // Every name cell points at shared string 1; string 0 is the header text, so the item
        // under test is the second entry.
        writeXlsxParts(file, foodSheet(3, "<c r=\"B%1\" t=\"s\"><v>1</v></c>"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<si><t>code</t></si>" + item + "</sst>");
        QCOMPARE(manager<TFoodElementManager>()->ImportFromExcel(file), 3);
        // All three foods must read the item as 食物.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TFoodElement WHERE cFD_name = '食物'")).toInt(), 3);
    }

    void importKeepsFoodsThatLinesUse_data()
    {
        QTest::addColumn<QStringList>("uses"); // statements that make the lines
        QTest::addColumn<QStringList>("refusal"); // parts of the refusal; empty: imported
        QTest::addColumn<int>("named");           // foods the refusal names
        // One recipe with code 1A00001; the lines below join it through its cRID.
        const QString recipe = QStringLiteral("INSERT INTO TRecipe (cRCode, cSpmc) VALUES ('1A00001', '番茄炒蛋')");
        const auto recipeLine = [](const char *code) {
            return QStringLiteral("INSERT INTO TRecipeItems (cRecipeID, cYldm) SELECT cRID, '%1' FROM TRecipe").arg(QString::fromLatin1(code));
        };
        // A patient, a recall of that patient and one recall line that uses food 099903.
        const QStringList recall{
            QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', '张三')"),
            QStringLiteral("INSERT INTO T24hDietaryRecall (cPatientID) SELECT cID FROM TPatientInfo"),
            QStringLiteral("INSERT INTO T24hDietaryRecallItems (cDR_ID, cFoodCode) SELECT cDR_ID, '099903' FROM T24hDietaryRecall")};
        // 010101 is among the workbook's codes and stays; 099901 and 099903 are dropped while
        // lines use them, so the refusal counts two and names each food with its user.
        QTest::newRow("recipe and recall lines of dropped foods")
            << (QStringList{recipe, recipeLine("010101"), recipeLine("099901")} + recall)
            << QStringList{QStringLiteral("缺少2种"), QStringLiteral("鸡蛋（编码099901）：标准食谱“番茄炒蛋”使用"),
                           QStringLiteral("牛奶（编码099903）：病员“张三”的24h膳食回顾使用")}
            << 2;
        QTest::newRow("a one-day menu line") << QStringList{
            QStringLiteral("INSERT INTO TBriefnessMenu (cBMCode, cSpmc, cEdit_type) VALUES ('PR00001', '低盐一日', 1)"),
            QStringLiteral("INSERT INTO TBriefnessMenuItems (cMenuID, cFoodCode) SELECT cBM_ID, '099901' FROM TBriefnessMenu")}
                                             << QStringList{QStringLiteral("缺少1种"), QStringLiteral("一日食谱“低盐一日”")} << 1;
        // Each food counts once however many lines use it; five are named.
        QStringList many{recipe};
        // Seven extra foods, 099801 to 099807, each used by two identical lines: the refusal
        // counts seven, names five and ends with an ellipsis line.
        for (int k = 1; k <= 7; ++k) {
            many << QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name) VALUES ('09980%1', '配料%1')").arg(k);
            const QString line = QStringLiteral("INSERT INTO TRecipeItems (cRecipeID, cYldm) SELECT cRID, '09980%1' FROM TRecipe").arg(k);
            many << line << line;
        }
        QTest::newRow("seven dropped foods in use, five named")
            << many << QStringList{QStringLiteral("缺少7种"), QStringLiteral("配料1（编码099801）：标准食谱“番茄炒蛋”使用"),
                                   QStringLiteral("配料5（编码099805）"), QStringLiteral("\r\n……")}
            << 5;
        // A food the table had lost before the import is not the workbook's doing.
        QTest::newRow("only foods the workbook keeps, or the table lacked")
            << QStringList{recipe, recipeLine("010101"), recipeLine("099904")} << QStringList{} << 0;
    }
    // The nutrient table is replaced from a workbook: would break if a workbook without a food
    // that recipe, menu or recall lines use replaced the table, leaving those lines without
    // nutrients (their records' next saves storing totals that leave them out), or if the
    // refusal did not name the foods and their users. The amino and fatty acid tables take
    // such a workbook: a missing row there adds nothing.
    void importKeepsFoodsThatLinesUse()
    {
        QFETCH(QStringList, uses);
        QFETCH(QStringList, refusal);
        QFETCH(int, named);
        // Four foods before the import, three of which the workbook lacks.
        m_db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal) VALUES ('010101', '小麦', 339), "
                                  "('099901', '鸡蛋', 144), ('099902', '番茄', 15), ('099903', '牛奶', 54)"));
        for (const QString &sql : uses)
            m_db->exec(sql);
        const int before = count(QStringLiteral("TFoodElement"));
        const QString file = workbook(QStringLiteral("xlsx"));
        QString text;
        try {
            // The import either succeeds with 3 rows or throws an in-use error, whose text is
            // checked below.
            QCOMPARE(manager<TFoodElementManager>()->ImportFromExcel(file), 3);
        } catch (const EDataError &e) {
            QCOMPARE(e.category(), EDataError::Category::InUse);
            text = e.Message();
        }
        for (const QString &part : refusal)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
        // Foods that no line uses (099902), foods that never existed (099904) and foods past the
        // five named (099806, 099807) must not appear in the text.
        for (const char *absent : {"099904", "099902", "099806", "099807"})
            QVERIFY2(!text.contains(QLatin1String(absent)), qPrintable(text));
        QCOMPARE(text.isEmpty(), refusal.isEmpty());
        // Each named food is followed once by the closing bracket and colon, so counting that pair
        // gives the number named.
        QCOMPARE(int(text.count(QStringLiteral("）："))), named);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TFoodElement WHERE cFoodCode = '099901'")).toInt(),
                 refusal.isEmpty() ? 0 : 1);
        // On refusal the table keeps every row it had, including the seven extra foods of that
        // case; on success it holds the 3 workbook rows.
        QCOMPARE(count(QStringLiteral("TFoodElement")), refusal.isEmpty() ? 3 : before);
        QCOMPARE(manager<TAminoElementManager>()->ImportFromExcel(file), 3);
        QCOMPARE(manager<TFatElementManager>()->ImportFromExcel(file), 3);
    }

    // Would break if the check read the lines before the import's transaction opened (a line
    // another workstation saved meanwhile went unseen and lost its food), or if on the server
    // other workstations could write lines between the check and the commit.
    void importSeesOtherWorkstationsLines()
    {
        m_db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name) VALUES ('010101', '小麦'), ('099901', '鸡蛋')"));
        m_db->exec(QStringLiteral("INSERT INTO TRecipe (cRCode, cSpmc) VALUES ('1A00001', '番茄炒蛋')"));
        // A NOWAIT lock in the mode that writers of the line tables take; it fails at once while
        // the import holds a lock on those tables that blocks writers.
        const QString writeLines =
            QStringLiteral("LOCK TABLE TRecipeItems, TBriefnessMenuItems, T24hDietaryRecallItems IN ROW EXCLUSIVE MODE NOWAIT");
        bool lineAdded = false;
        QStringList writesDuringImport;
        QString text;
        try {
            // The first progress report arrives after the import has begun; another connection
            // then saves a line using 099901, which the check must still see.
            manager<TFoodElementManager>()->ImportFromExcel(workbook(QStringLiteral("xlsx")), [&](int, int) {
                if (!lineAdded) {
                    // The import has started; its first step is to read the workbook.
                    TOtherWorkstation other(*m_db, QStringLiteral("INSERT INTO TRecipeItems (cRecipeID, cYldm) SELECT cRID, '099901' FROM TRecipe"));
                    QCOMPARE(other.error(), QString());
                    lineAdded = true;
                } else if (m_db->isPostgres() && m_db->connection()->TransactionDepth() > 0 && writesDuringImport.isEmpty()) {
                    TOtherWorkstation other(*m_db, writeLines);
                    writesDuringImport << other.error();
                }
            });
        } catch (const EDataError &e) {
            QCOMPARE(e.category(), EDataError::Category::InUse);
            text = e.Message();
        }
        QVERIFY(lineAdded);
        QVERIFY2(text.contains(QStringLiteral("鸡蛋（编码099901）：标准食谱“番茄炒蛋”使用")), qPrintable(text));
        // The refused import leaves the two foods that were there before it.
        QCOMPARE(count(QStringLiteral("TFoodElement")), 2);
        if (m_db->isPostgres()) {
            QCOMPARE(writesDuringImport.size(), 1);
            QVERIFY2(writesDuringImport[0].contains(QStringLiteral("lock")), qPrintable(writesDuringImport[0]));
            // Once the import has ended, the same lock is granted, so the import held it only
            // while it ran.
            TOtherWorkstation after(*m_db, writeLines);
            QCOMPARE(after.error(), QString());
        }
    }

    void failedImportKeepsRows_data()
    {
        QTest::addColumn<QString>("workbookKind");
        QTest::addColumn<QString>("configLine"); // "key=value" written into the user's own copy
        QTest::addColumn<QString>("message");    // part of the error or message text
        QTest::newRow("damaged xlsx") << "damaged xlsx" << QString() << QStringLiteral("已损坏");
        QTest::newRow("truncated xls") << "truncated xls" << QString() << QStringLiteral("已损坏");
        QTest::newRow("not a workbook") << "text" << QString() << QStringLiteral("不是Excel工作簿");
        QTest::newRow("missing file") << "missing" << QString() << QStringLiteral("不存在");
        QTest::newRow("sheet without rows") << "empty" << QString() << QStringLiteral("没有可导入的数据行");
        QTest::newRow("sheet missing") << "other sheet" << QString() << QStringLiteral("没有工作表“nutritients”");
        // The trace text goes into cPro of data row 1, which is sheet row 4, column G.
        QTest::newRow("text in a number column") << "trace" << QString() << QStringLiteral("第4行G列（cPro）的内容“Tr”不是数字");
        // The rows go to the table in bulk: each text is held to its column's length as it is read.
        QTest::newRow("food code of 21 digits") << "long cFoodCode 21" << QString()
                                                << QStringLiteral("Excel第4行A列（cFoodCode）的内容有21个字符，超过了可以保存的20个字符");
        // 308 sevens are also valid numeric text, yet the code column's length limit must still
        // refuse them.
        QTest::newRow("food code of 308 digits") << "long cFoodCode 308" << QString()
                                                 << QStringLiteral("Excel第4行A列（cFoodCode）的内容有308个字符，超过了可以保存的20个字符");
        QTest::newRow("name of 201 characters") << "long cFD_name 201" << QString()
                                                << QStringLiteral("Excel第4行B列（cFD_name）的内容有201个字符，超过了可以保存的200个字符");
        // cPro_Col with an empty value is reported in the same way as a missing key.
        QTest::newRow("missing column key") << "xlsx" << QStringLiteral("cPro_Col=") << QStringLiteral("没有“cPro_Col”");
        // A column number past the sheet's width is refused with that number named.
        QTest::newRow("column beyond the sheet") << "xlsx" << QStringLiteral("cI_Col=99") << QStringLiteral("要求第99列");
        // Workbooks that describe far more than their few kilobytes hold.
        QTest::newRow("one huge shared string") << "huge shared string" << QString() << QStringLiteral("超出可读取的上限");
        QTest::newRow("millions of tiny shared strings") << "many shared strings" << QString() << QStringLiteral("超出可读取的上限");
        QTest::newRow("one huge inline string") << "huge inline string" << QString() << QStringLiteral("超出可读取的上限");
        QTest::newRow("one huge tag") << "huge tag" << QString() << QStringLiteral("超出可读取的上限");
        // .xls sheets whose DIMENSIONS declare far more cells than they hold; the second
        // workbook's stream lies in the file back to front.
        QTest::newRow("xls sheet declaring 65536 x 256") << "declared xls" << QString() << QStringLiteral("超出可读取的上限");
        QTest::newRow("five xls sheets, fragmented stream") << "declared fragmented xls" << QString()
                                                            << QStringLiteral("超出可读取的上限");
    }
    void failedImportKeepsRows()
    {
        QFETCH(QString, workbookKind);
        QFETCH(QString, configLine);
        QFETCH(QString, message);
        auto foods = manager<TFoodElementManager>();
        // Three rows are in place first, and every failing case must leave their count and cPro
        // sum as they were.
        QCOMPARE(foods->ImportFromExcel(workbook(QStringLiteral("xls"))), 3);
        const QVariant before = m_db->scalar(QStringLiteral("SELECT SUM(cPro) FROM TFoodElement"));

        QString file = m_db->home() + QStringLiteral("/bad.xlsx");
        // Only the nutritients sheet is used to build the bad workbooks.
        QList<TTestSheet> sheets = fixtureSheets().mid(0, 1);
        QFile f(file);
        if (workbookKind == QLatin1String("damaged xlsx")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A zip signature followed by filler, which cannot be read as a package.
            f.write(QByteArray("PK\x03\x04", 4) + QByteArray(300, 'x'));
        } else if (workbookKind == QLatin1String("truncated xls")) {
            QFile xls(workbook(QStringLiteral("xls")));
            QVERIFY(xls.open(QIODevice::ReadOnly));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The fixture cut to its first 1536 bytes.
            f.write(xls.read(1536));
        } else if (workbookKind == QLatin1String("text")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("cFoodCode,cFD_name\n1,rice\n");
        } else if (workbookKind == QLatin1String("missing")) {
            // A path that is never written.
            file += QStringLiteral(".gone");
        } else if (workbookKind == QLatin1String("empty")) {
            // Only the title, captions and units are kept, so no data row remains.
            sheets[0].rows = sheets[0].rows.mid(0, 3);
            WriteTestXlsx(file, sheets);
        } else if (workbookKind == QLatin1String("other sheet")) {
            // The same cells under another sheet name, so the nutritients sheet is absent.
            sheets[0].name = QStringLiteral("Sheet1");
            WriteTestXlsx(file, sheets);
        } else if (workbookKind == QLatin1String("huge shared string")) {
            // One shared string of 17,000,000 characters, which every name cell refers to.
            writeXlsxParts(file, foodSheet(3, "<c r=\"B%1\" t=\"s\"><v>0</v></c>"),
                           "<sst><si><t>" + QByteArray(17'000'000, 'x') + "</t></si></sst>");
        } else if (workbookKind == QLatin1String("many shared strings")) {
            // 1,100,000 one-letter items in the shared string table.
            writeXlsxParts(file, foodSheet(3, "<c r=\"B%1\" t=\"s\"><v>0</v></c>"),
                           "<sst>" + QByteArray("<si><t>a</t></si>").repeated(1'100'000) + "</sst>");
        } else if (workbookKind == QLatin1String("huge inline string")) {
            writeXlsxParts(file, foodSheet(3, inlineName(QByteArray(17'000'000, 'x'))));
        } else if (workbookKind == QLatin1String("huge tag")) {
            // A single attribute of 17,000,000 bytes inside one cell tag.
            writeXlsxParts(file, foodSheet(3, "<c r=\"B%1\" x=\"" + QByteArray(17'000'000, 'x') + "\"/>"));
        } else if (workbookKind == QLatin1String("declared xls")) {
            // The sheet is written with a declared size of 65536 rows by 256 columns, though it
            // holds nine rows.
            sheets[0].declaredRows = 65536;
            sheets[0].declaredColumns = 256;
            WriteTestXls(file, sheets);
        } else if (workbookKind == QLatin1String("declared fragmented xls")) {
            QList<TTestSheet> five;
            for (int i = 0; i < 5; ++i) {
                five << sheets[0];
                // The sheets are named nutritients, nutritients1 and so on, each declaring 4096 by
                // 256 cells.
                five.back().name += i ? QString::number(i) : QString();
                five.back().declaredRows = 4096;
                five.back().declaredColumns = 256;
            }
            WriteTestXls(file, five, true);
        } else if (workbookKind.startsWith(QLatin1String("long "))) {
            // The kind's second and third words give the column and the length, for example
            // cFoodCode and 21.
            const QString column = workbookKind.section(QLatin1Char(' '), 1, 1);
            const int length = workbookKind.section(QLatin1Char(' '), 2, 2).toInt();
            // Row index 3 is data row 1; a code is filled with the digit 7, and a name with one
            // repeated CJK character.
            sheets[0].rows[3][kFood.indexOf(column)] =
                column == QLatin1String("cFoodCode") ? QString(length, QLatin1Char('7')) : QString(length, QChar(0x7C73));
            WriteTestXlsx(file, sheets);
        } else if (workbookKind == QLatin1String("trace")) {
            sheets[0].rows[3][kFood.indexOf(QStringLiteral("cPro"))] = txt("Tr");
            WriteTestXlsx(file, sheets);
        } else {
            WriteTestXlsx(file, sheets);
        }
        f.close();
        // The shipped config is copied to the user's own location and made writable, and the
        // DataCol key is then set there from the case's key=value.
        if (!configLine.isEmpty()) {
            QFile::copy(TExcelImport::LocateConfig(QStringLiteral("ExcelFoodElementConfig.cfg")),
                        TAppPaths::ConfigFileNamed(QStringLiteral("ExcelFoodElementConfig.cfg")));
            QFile::setPermissions(TAppPaths::ConfigFileNamed(QStringLiteral("ExcelFoodElementConfig.cfg")),
                                  QFile::ReadOwner | QFile::WriteOwner);
            TIniFile own(TAppPaths::ConfigFileNamed(QStringLiteral("ExcelFoodElementConfig.cfg")));
            own.WriteString(QStringLiteral("DataCol"), configLine.section(QLatin1Char('='), 0, 0), configLine.section(QLatin1Char('='), 1));
        }

        QString text;
        int result = -1;
        try {
            result = foods->ImportFromExcel(file);
            // A failure can arrive as posted messages instead of an exception, so both are
            // searched for the expected text.
            text = m_messages->texts().join(QLatin1Char('\n'));
        } catch (const EDataError &e) {
            text = e.Message();
        }
        QVERIFY2(text.contains(message), qPrintable(text));
        // A failing import returns 0 or less; if it throws instead, result keeps -1.
        QVERIFY(result <= 0);
        QCOMPARE(count(QStringLiteral("TFoodElement")), 3);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT SUM(cPro) FROM TFoodElement")), before);
    }

    // Would break if the check of the sheets' declared sizes read the compound file as one piece:
    // a workbook whose stream lies in the file back to front imports as any other.
    void fragmentedXlsImports()
    {
        const QString file = m_db->home() + QStringLiteral("/fragmented.xls");
        // The fixture's five sheets are written with the stream fragmented (true), the same form
        // as the refused fragmented case.
        WriteTestXls(file, fixtureSheets(), true);
        auto foods = manager<TFoodElementManager>();
        QCOMPARE(foods->ImportFromExcel(file), 3);
        QCOMPARE(count(QStringLiteral("TFoodElement")), 3);
    }

    // libfreexl allocates every cell a sheet declares as soon as it opens a file, and follows
    // sector chains as they are written: a workbook of a few kilobytes is refused before the
    // library sees it, in a child that may take no more than 512 MB more than the test holds.
    // The check reads the file where it needs it and holds no copy of it: refusing a workbook of
    // some 20 MB whose last sheet declares too much, the child's resident memory grows by less
    // than 8 MB.
    void xlsRefusedBeforeTheLibraryOpensIt_data()
    {
        QTest::addColumn<QString>("workbookKind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("mostGrowth"); // bytes; 0: not measured
        QTest::newRow("five sheets declaring 65536 x 256") << "declared" << QStringLiteral("超出可读取的上限") << qint64(0);
        // A sector chain that loops must be refused as damaged, not followed forever.
        QTest::newRow("stream's sector chain loops") << "looped" << QStringLiteral("已损坏") << qint64(0);
        QTest::newRow("20 MB of rows, then a sheet declaring 65536 x 256")
            << "large, then declared" << QStringLiteral("超出可读取的上限") << (8LL << 20);
    }
    void xlsRefusedBeforeTheLibraryOpensIt()
    {
        QFETCH(QString, workbookKind);
        QFETCH(QString, message);
        QFETCH(qint64, mostGrowth);
        const QString file = m_db->home() + QStringLiteral("/crafted.xls");
        QList<TTestSheet> sheets;
        if (workbookKind == QLatin1String("large, then declared")) {
            sheets << fixtureSheets().at(0) << fixtureSheets().at(0);
            // The last data row is repeated until the sheet has 36000 rows.
            const QVariantList row = sheets[0].rows.last();
            while (sheets[0].rows.size() < 36000)
                sheets[0].rows << row;
            sheets[1].name += QStringLiteral("2");
            sheets[1].declaredRows = 65536;
            sheets[1].declaredColumns = 256;
            WriteTestXls(file, sheets);
            // The file is more than twice the allowed growth, so a copy of it held in the child
            // would exceed the bound.
            QVERIFY(QFileInfo(file).size() > 2 * mostGrowth);
            // The test drops its own sheets before the child starts.
            sheets.clear();
            // The heap's free room goes back to the system, so that the child's use of it counts.
            malloc_trim(0);
        } else if (workbookKind == QLatin1String("declared")) {
            for (int i = 0; i < 5; ++i) {
                sheets << fixtureSheets().at(0);
                // The sheets get distinct names by index, each declaring 65536 by 256 cells.
                sheets.back().name += QString::number(i);
                sheets.back().declaredRows = 65536;
                sheets.back().declaredColumns = 256;
            }
            WriteTestXls(file, sheets);
        } else {
            WriteTestXls(file, fixtureSheets());
            // Sector 1 of the stream leads back to sector 0.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // 0x4C in the compound file header holds the number of the first FAT sector.
            const QByteArray header = f.read(512);
            const quint32 fatSector = qFromLittleEndian<quint32>(header.constData() + 0x4C);
            // Sector n starts at (n + 1) × 512; skipping 4 bytes reaches FAT entry 1, which is
            // overwritten with 0.
            QVERIFY(f.seek((qint64(fatSector) + 1) * 512 + 4));
            const quint32 back = 0;
            f.write(reinterpret_cast<const char *>(&back), 4);
        }
        // The reading runs in a child process allowed 512 MB beyond the test's use. It returns the
        // message and the peak growth in bytes on two lines.
        const QString answer = RunInLimitedChild(512LL * 1024 * 1024, 0, [&] {
            // The peak is set back to what the child holds now: it starts as the test's own.
            const qint64 before = statusKiB("VmRSS:");
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            // Writing 5 to clear_refs resets VmHWM, the peak resident size, to the current size.
            if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
                return QStringLiteral("the peak cannot be set back");
            clear.close();
            QString said = QStringLiteral("read");
            try {
                TWorkbook book(file);
                book.ReadSheet(0);
            } catch (const EWorkbookError &e) {
                said = e.Message();
            }
            // VmHWM minus the starting VmRSS, in KiB, times 1024 gives the growth in bytes.
            return said + QStringLiteral("\n%1").arg((statusKiB("VmHWM:") - before) * 1024);
        });
        const QString said = answer.section(QLatin1Char('\n'), 0, 0);
        // The message must name the file as well as the reason.
        QVERIFY2(said.contains(message) && said.contains(QStringLiteral("crafted.xls")), qPrintable(answer));
        // Growth is checked only for the case that gives a bound.
        if (mostGrowth > 0) {
            const qint64 grown = answer.section(QLatin1Char('\n'), 1).toLongLong();
            QVERIFY2(grown < mostGrowth, qPrintable(QStringLiteral("the resident memory grew by %1 bytes").arg(grown)));
        }
    }

    // A statement failing halfway through the inserts: SQLite rolls the whole transaction back
    // on a full disk, and the import must neither write the failing row again nor go on in
    // autocommit beside the restored rows.
    void importFailingMidwayKeepsTable_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("message");
        QTest::newRow("disk full") << true << QStringLiteral("磁盘空间已满");
        QTest::newRow("row refused") << false << QStringLiteral("数据库操作出现错误");
    }
    void importFailingMidwayKeepsTable()
    {
        QFETCH(bool, diskFull);
        QFETCH(QString, message);
        if (diskFull && m_db->isPostgres())
            QSKIP("a full disk is simulated through SQLite's page limit");
        auto foods = manager<TFoodElementManager>();
        QCOMPARE(foods->ImportFromExcel(workbook(QStringLiteral("xls"))), 3);
        const QVariant before = m_db->scalar(QStringLiteral("SELECT SUM(cPro) FROM TFoodElement"));

        const QString file = m_db->home() + QStringLiteral("/big.xlsx");
        const int foodsInFile = 3000;
        // Names of 180 letters plus the row number make each row large enough to use up the page
        // limit well before the 3000th food.
        writeXlsxParts(file, foodSheet(foodsInFile, inlineName(QByteArray(180, 'n') + "%1")));
        if (diskFull) {
            // Room for a few hundred rows, not for the workbook.
            const int pages = m_db->scalar(QStringLiteral("PRAGMA page_count")).toInt();
            // max_page_count caps the database at 40 pages more than it now holds, so inserts fail
            // once those pages are used.
            m_db->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 40));
        } else {
            // Inserts of food code 2000 are refused, about two thirds of the way through the rows.
            m_db->refuseInserts(QStringLiteral("TFoodElement"), QStringLiteral("NEW.cFoodCode = '2000'"));
        }

        QString text;
        try {
            foods->ImportFromExcel(file);
        } catch (const EDataError &e) {
            // The cause must appear on the first line, the text for the import action, with the
            // details after it.
            text = e.TextFor(QStringLiteral("导入")) + QLatin1Char('\n') + e.Details();
        }
        QVERIFY2(text.section(QLatin1Char('\n'), 0, 0).contains(message), qPrintable(text));
        // The rows before the import, and their sum, must be back in place whichever statement
        // failed.
        QCOMPARE(count(QStringLiteral("TFoodElement")), 3);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT SUM(cPro) FROM TFoodElement")), before);
        // The connection goes on with new transactions.
        QCOMPARE(foods->ImportFromExcel(workbook(QStringLiteral("xls"))), 3);
    }
};

QTEST_GUILESS_MAIN(TestExcelImport)
#include "tst_uTExcelImport.moc"
