#pragma once

#include "uTReport.h"
#include "uTReportSql.h"

#include <QDate>
#include <QVariant>
#include <QVariantMap>
#include <array>

class TSqlDialect;

class TSqlDialect;

//! A stored query condition as its panel reads it: variable name, the three statement templates,
//! caption, kind and whether it must be given.
using TConditionInfo = TReportConditionDef;

//! What a condition's value is; it decides where the variable may stand in a template.
//! Text goes only inside a quoted literal; numbers, dates and record keys may also stand bare.
enum class TConditionValueType { Text, Number, Date, Key };

//! The value type of a registered condition kind: 1 text, 2 number, 3 and 15 dates, the chooser
//! and list kinds record keys.
TConditionValueType ConditionValueTypeOfKind(int kind);

//! The value a condition panel holds: nothing (an invalid value) or a typed value: a QString
//! (text), a qlonglong or double (number), a QDate (date) or an int (record key).
struct TConditionValue
{
    TConditionValueType type = TConditionValueType::Text;
    QVariant value;

    bool IsEmpty() const { return !value.isValid(); }
    //! The value as it stands inside a quoted literal: the text, the number, the date as
    //! yyyy-MM-dd (as dates are stored), the key in decimal.
    QString Text() const;
};

//! Reads a number typed into a condition: digits with an optional sign and decimal point
//! (blanks around ignored); an invalid value for anything else.
QVariant ParseConditionNumber(const QString &text);

//! A piece of SQL and the values bound to its placeholders.
struct TSqlFragment
{
    QString sql;
    QVariantMap params;

    bool IsEmpty() const { return sql.isEmpty(); }
};

//! The template of a statement type: 1 master, 2 detail, 3 summary; empty for any other type.
QString ConditionTemplate(const TConditionInfo &info, int type);

//! The message of a required condition left empty.
QString ConditionRequiredText(const QString &caption);

//! The statement of one condition for one statement type: the template with the variable name
//! (letter case counts) replaced. A quoted literal holding the name becomes one bound value, the
//! literal's text with the name replaced by Text(), so quotes typed into a value are data and a
//! typed "%" stays the wildcard the template's author meant; a date literal that is only the
//! name binds the date itself. A bare occurrence binds the typed value (numbers, dates, keys);
//! an occurrence inside a longer name is not the variable. Placeholders are named
//! paramPrefix_1, paramPrefix_2 ...
//! Nothing entered gives an empty fragment, or raises EReportError with ConditionRequiredText
//! for a required condition; a text variable standing bare raises EReportError.
//! On PostgreSQL a LIKE whose pattern is the bound value runs as "ILIKE ... ESCAPE ''" (the
//! template's own ESCAPE kept when it gives one), so that it matches as SQLite's LIKE does: letter
//! case ignored, a backslash an ordinary character, % and _ the wildcards.
TSqlFragment ConditionStatement(const TConditionInfo &info, int type, const TConditionValue &value,
                                const QString &paramPrefix, const TSqlDialect *dialect = nullptr);

//! Why a condition's definition cannot be run: a text variable outside quotes, or a variable
//! name that also occurs inside a longer name of a template. Empty when it can.
QString ConditionDefinitionProblem(const TConditionInfo &info);

//! Fragments joined with one blank between them, in order; empty fragments left out.
TSqlFragment JoinConditionFragments(const QList<TSqlFragment> &fragments);

//! The placeholder that marks where the query conditions go in a report's SQL texts.
inline constexpr char16_t kConditionPlaceholder[] = u"<%CONDITION%>";

//! A report SQL text with every "<%CONDITION%>" (letter case counts) replaced by the joined
//! conditions of its statement type, with their bound values.
TReportQuery ComposeReportQuery(const QString &sqlText, const TSqlFragment &conditions);

//! Why a report definition may not be stored: an SQL text (with its conditions' templates put
//! in) that is not a single SELECT, or a condition that cannot be run. Empty when it may.
QString ReportDefinitionProblem(const TReport &report, const TSqlDialect &dialect);
