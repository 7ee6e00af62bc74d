#pragma once

#include <QString>
#include <QVariantMap>

class TClientDataSet;
class TSqlDialect;

//! A report query and the values bound to its ":name" placeholders. Callers that compose a
//! value into the text itself quote it with SqlQuote.
struct TReportQuery
{
    TReportQuery() = default;
    TReportQuery(const QString &text, const QVariantMap &values = {}) : sql(text), params(values) {}
    TReportQuery(const char *text) : sql(QString::fromUtf8(text)) {}

    QString sql;
    QVariantMap params;
};

//! Why a report query may not run: it must be one SELECT (or WITH ... SELECT) statement that
//! writes nothing. Empty when it may run. Quotes, comments and the engine's own quoting forms
//! are read the way the engine reads them, so nothing hides behind a quote.
QString ReportQueryRefusal(const QString &sql, const TSqlDialect &dialect);

//! Opens a report query on the dataset: refused queries raise EReportError; the query runs in
//! a read-only transaction (PostgreSQL) or with writes switched off (SQLite), so that even a
//! function with side effects cannot change data. Database errors raise EDataError.
void OpenReportQuery(TClientDataSet &dataSet, const TReportQuery &query);
