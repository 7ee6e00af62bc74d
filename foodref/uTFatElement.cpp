/*
 * Defines the fatty-acid table's columns, keyed on cFoodCode, and builds its import from
 * ExcelFatElementConfig.cfg, worksheet default "fat$".
 */
#include "uTFatElement.h"

const TTdbTableDef &uTFatElement::Table()
{
    // Built on first call only; every record and import shares this one definition.
    static const TTdbTableDef def(TFatElement::Table(), {KVS_TDB_FATELEMENT(KVS_TDB_COLUMN)}, {QStringLiteral("cFoodCode")});
    return def;
}

TFatElement::TFatElement() : TCompositionRecord(uTFatElement::Table(), QStringLiteral("食物成分表-脂肪酸信息")) {}

TImportLayout TFatElement::ImportLayout()
{
    return CompositionLayout(uTFatElement::Table(), QStringLiteral("ExcelFatElementConfig.cfg"), QStringLiteral("fat$"));
}
