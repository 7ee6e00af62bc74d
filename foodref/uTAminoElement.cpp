#include "uTAminoElement.h"

std::span<const TNumberColumn<TAminoElement>> TAminoElement::Numbers()
{
#define KVS_AMINO_ENTRY(col) TNumberColumn<TAminoElement>{#col, &TAminoElement::col},
    static const TNumberColumn<TAminoElement> numbers[] = {KVS_AMINO_NUMBERS(KVS_AMINO_ENTRY)};
#undef KVS_AMINO_ENTRY
    return numbers;
}

void TAminoElement::LoadFromJoinedDataSet(TClientDataSet *dataSet)
{
    if (dataSet->Eof()) {
        SetID(-1);
        return;
    }
    const auto numbers = Numbers();
    for (size_t i = 1; i < numbers.size(); ++i) {
        QString column = QLatin1String(numbers[i].name);
        if (numbers[i].field == &TAminoElement::cProtein)
            column = QStringLiteral("cPro");
        else if (numbers[i].field == &TAminoElement::cPro)
            column = QStringLiteral("cPro1");
        this->*numbers[i].field = dataSet->FieldByName(column).AsFloat();
    }
    SetModified(false);
}

TImportLayout TAminoElement::ImportLayout()
{
    return CompositionLayout<TAminoElement>(QStringLiteral("ExcelAminoElementConfig.cfg"), QStringLiteral("aminoacid$"),
                                            {QStringLiteral("cSAA"), QStringLiteral("cAAA")});
}
