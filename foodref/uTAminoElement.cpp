/*
 * Fits the amino-acid table into the shared composition record: a column set keyed by cFoodCode,
 * its audit title, a renaming that reads protein and proline from a recipe's joined totals, and an
 * import layout in which cSAA and cAAA import as 0 unless their cells are numeric.
 */
#include "uTAminoElement.h"

const TTdbTableDef &uTAminoElement::Table()
{
    static const TTdbTableDef def(TAminoElement::Table(), {KVS_TDB_AMINOELEMENT(KVS_TDB_COLUMN)}, {QStringLiteral("cFoodCode")});
    return def;
}

TAminoElement::TAminoElement() : TCompositionRecord(uTAminoElement::Table(), QStringLiteral("食物成分表-氨基酸信息")) {}

void TAminoElement::LoadFromJoinedDataSet(TClientDataSet *dataSet)
{
    readNumbers(dataSet, [](const QString &column) {
        if (column == QLatin1String("cProtein"))
            return QStringLiteral("cPro");
        if (column == QLatin1String("cPro"))
            return QStringLiteral("cPro1");
        return column;
    });
}

TImportLayout TAminoElement::ImportLayout()
{
    return CompositionLayout(uTAminoElement::Table(), QStringLiteral("ExcelAminoElementConfig.cfg"), QStringLiteral("aminoacid$"),
                             {QStringLiteral("cSAA"), QStringLiteral("cAAA")});
}
