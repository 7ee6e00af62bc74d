#include "uTCompositionRecord.h"

int TCompositionList::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM %1 WHERE 1=1").arg(TableName()));
}

int TCompositionList::Open()
{
    return OpenWithFilter(QStringLiteral("SELECT * FROM %1 WHERE 1=1").arg(TableName()), QStringLiteral("cID"));
}

int ImportCompositionTable(TClientDataSet *dataSet, const TImportLayout &layout, const QString &fileName,
                           const TImportProgress &progress)
{
    const auto rows = TExcelImport::Prepare(layout, fileName, progress);
    if (!rows)
        return 0;
    return TExcelImport::ReplaceRows(dataSet, QStringLiteral("DELETE FROM ") + layout.table, layout, *rows, progress);
}
