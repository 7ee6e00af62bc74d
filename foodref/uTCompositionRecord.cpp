#include "uTCompositionRecord.h"

int TCompositionList::GetRecordCount()
{
    try {
        if (DataSet()->Active())
            return DataSet()->RecordCount();
        QString sql = QStringLiteral("SELECT Count(cID) AS cRecordCount FROM %1 WHERE 1=1").arg(TableName());
        if (!Filter().isEmpty())
            sql += QStringLiteral(" AND ") + Filter();
        OpenSql(sql);
        const int n = DataSet()->FieldByName(QStringLiteral("cRecordCount")).AsInteger();
        DataSet()->Close();
        return n;
    } catch (const std::exception &) {
        DataSet()->Close();
        return -1;
    }
}

int TCompositionList::Open()
{
    try {
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE 1=1").arg(TableName());
        if (!Filter().isEmpty())
            sql += QStringLiteral(" AND (") + Filter() + QLatin1Char(')');
        OpenSql(sql + QStringLiteral(" ORDER BY cID"));
        return 0;
    } catch (const std::exception &) {
        DataSet()->Close();
        return -1;
    }
}

int ImportCompositionTable(TClientDataSet *dataSet, const TImportLayout &layout, const QString &fileName,
                           const TImportProgress &progress)
{
    const auto rows = TExcelImport::Prepare(layout, fileName, progress);
    if (!rows)
        return 0;
    return TExcelImport::ReplaceRows(dataSet, QStringLiteral("DELETE FROM ") + layout.table, layout, *rows, progress);
}
