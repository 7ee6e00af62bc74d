#include "uTFormContext.h"

#include "uTDataService.h"

QStringList DictionaryNames(TClientConnection *connection, const QString &category)
{
    QStringList names;
    if (!connection)
        return names;
    try {
        TClientDataSet ds(connection);
        ds.SetCommandText(QStringLiteral("SELECT cName FROM BaseSystemDictionary WHERE cType = :type ORDER BY cCode"));
        ds.SetParam(QStringLiteral("type"), category);
        ds.Open();
        for (; !ds.Eof(); ds.Next())
            names.append(ds.Field(0).AsString().trimmed());
    } catch (const EDataError &) {
        // An empty list still lets the operator save the patient without the value.
    }
    return names;
}
