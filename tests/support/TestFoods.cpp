/*
 * Builds food rows whose values follow the nutrient workbook's column order, and writes them as a
 * one-sheet .xlsx workbook. Rows come either from a generator driven by a counter or from a
 * caret-separated text file whose fields are mapped onto the columns by position. Both walk the
 * same column list, so every row holds one value per column in the same order. FoodSheet puts the
 * captions, a unit row and the rows under the sheet's title row, and WriteFoodWorkbook hands that
 * sheet to the workbook writer.
 */
#include "TestFoods.h"

#include "TestWorkbook.h"

#include <QFile>
#include <QHash>
#include <QStringConverter>
#include <QTextStream>
#include <cmath>
#include <stdexcept>

QStringList FoodWorkbookColumns()
{
    // The string is split on single spaces, and the order of these names is the order of the
    // values in every row made below.
    return QStringLiteral("cFoodCode cFD_name cEdible cWater cEncal cEnJ cPro cFat cCHO cDf cCh cAsh cVA cTca cRe cVB1 "
                          "cVB2 cNn cVC cVE cAVE cFa cCa cP cK cNa cMg cFe cZn cSe cCu cMn cI cRemark cVB6 cVB12 "
                          "cProSource")
        .split(QLatin1Char(' '));
}

QList<QVariantList> SyntheticFoods(int count)
{
    const QStringList columns = FoodWorkbookColumns();
    QList<QVariantList> rows;
    // Codes count up from 100000, so i = 3 gives "100003" and every row's code differs.
    for (int i = 0; i < count; ++i) {
        QVariantList row;
        for (const QString &c : columns) {
            // For the plain numeric columns, row.size() is the column's index, so values vary by
            // column and by row and stay within 0 to 99.99: i = 2 at cWater (index 3) gives (74 +
            // 33) % 10000 / 100 = 1.07.
            if (c == QLatin1String("cFoodCode"))
                row << QStringLiteral("%1").arg(100000 + i);
            else if (c == QLatin1String("cFD_name"))
                row << QStringLiteral("测试食物%1号（生，可食部）").arg(i);
            else if (c == QLatin1String("cRemark"))
                row << QStringLiteral("备注%1").arg(i % 97);
            else if (c == QLatin1String("cProSource"))
                row << double(i % 2);
            else
                row << double((i * 37 + int(row.size()) * 11) % 10000) / 100.0;
        }
        rows << row;
    }
    return rows;
}

QList<QVariantList> UsdaFoods(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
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
    const QStringList columns = FoodWorkbookColumns();
    QList<QVariantList> rows;
    QTextStream in(&f);
    // Latin-1 maps every byte to one character, so no byte of the file fails to decode.
    in.setEncoding(QStringConverter::Latin1);
    while (!in.atEnd()) {
        // Trimming drops a trailing carriage return, and blank lines make no row.
        const QString line = in.readLine().trimmed();
        if (line.isEmpty())
            continue;
        // A field wrapped in tildes loses them; any other field stays as it is.
        QStringList fields = line.split(QLatin1Char('^'));
        for (QString &field : fields)
            if (field.startsWith(QLatin1Char('~')) && field.endsWith(QLatin1Char('~')))
                field = field.mid(1, field.size() - 2);
        // An empty or missing field gives a null value rather than 0, and value() returns an empty
        // string past the end of a short line.
        const auto number = [&](int i) { return fields.value(i).isEmpty() ? QVariant() : QVariant(fields.value(i).toDouble()); };
        QVariantList row;
        // The edible part is 100 less field 52, so a refuse of 15 gives 85.0 and an empty field
        // gives 100. Energy is kcal times 4.184, rounded to whole kJ and then given in MJ: 250
        // kcal gives 1046 kJ, which is 1.046.
        for (const QString &c : columns) {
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

// The captions are the column names themselves, and the unit row holds a single cell.
TTestSheet FoodSheet(const QList<QVariantList> &foods)
{
    TTestSheet sheet{QStringLiteral("nutritients"), {{QStringLiteral("食物成分表")}}};
    QVariantList captions;
    for (const QString &c : FoodWorkbookColumns())
        captions << c;
    sheet.rows << captions << QVariantList{QStringLiteral("单位")} << foods;
    return sheet;
}

void WriteFoodWorkbook(const QString &path, const QList<QVariantList> &foods)
{
    WriteTestXlsx(path, {FoodSheet(foods)});
}
