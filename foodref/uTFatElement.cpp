#include "uTFatElement.h"

std::span<const TNumberColumn<TFatElement>> TFatElement::Numbers()
{
#define KVS_FAT_ENTRY(col) TNumberColumn<TFatElement>{#col, &TFatElement::col},
    static const TNumberColumn<TFatElement> numbers[] = {KVS_FAT_NUMBERS(KVS_FAT_ENTRY)};
#undef KVS_FAT_ENTRY
    return numbers;
}

TImportLayout TFatElement::ImportLayout()
{
    return CompositionLayout<TFatElement>(QStringLiteral("ExcelFatElementConfig.cfg"), QStringLiteral("fat$"));
}
