#include "uTdb_FoodElement.h"

const TTdbTableDef &uTdb_FoodElement::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_FOODELEMENT(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

Tdb_FoodElement::Tdb_FoodElement() : TTdbRecord(uTdb_FoodElement::Table()) {}

Tdb_FoodElements::Tdb_FoodElements() : TTdbList(uTdb_FoodElement::Table()) {}

void Tdb_FoodElement::LoadByFoodCode()
{
    // A code imported twice has two rows: every look-up takes the first one, as the recipe
    // totals do.
    LoadWhere(QStringLiteral("(cFoodCode = :code) ORDER BY cID"), {{QStringLiteral("code"), cFoodCode()}});
}
