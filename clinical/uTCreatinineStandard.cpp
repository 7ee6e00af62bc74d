/*
 * Holds two fixed reference tables, one for men and one for women, that pair a height with an
 * expected excretion, both kept as the display text the picker lists. It also turns a chosen
 * excretion text back into a number.
 */
#include "uTCreatinineStandard.h"

namespace CreatinineStandard {

const QList<TRow> &Rows(bool male)
{
    // Function-local statics are built once, on the first call, and the returned reference stays
    // valid for the rest of the program's run.
    static const QList<TRow> men{
        {QStringLiteral("157.5"), QStringLiteral("1288")}, {QStringLiteral("160.0"), QStringLiteral("1325")},
        {QStringLiteral("162.6"), QStringLiteral("1359")}, {QStringLiteral("165.1"), QStringLiteral("1386")},
        {QStringLiteral("167.6"), QStringLiteral("1424")}, {QStringLiteral("170.2"), QStringLiteral("1467")},
        {QStringLiteral("172.7"), QStringLiteral("1513")}, {QStringLiteral("175.3"), QStringLiteral("1555")},
        {QStringLiteral("177.8"), QStringLiteral("1596")}, {QStringLiteral("180.3"), QStringLiteral("1642")},
        {QStringLiteral("182.9"), QStringLiteral("1691")}, {QStringLiteral("185.4"), QStringLiteral("1739")},
        {QStringLiteral("188.0"), QStringLiteral("1785")}, {QStringLiteral("190.0"), QStringLiteral("1831")},
        {QStringLiteral("193.0"), QStringLiteral("1891")},
    };
    static const QList<TRow> women{
        {QStringLiteral("147.3"), QStringLiteral("830")},  {QStringLiteral("149.9"), QStringLiteral("851")},
        {QStringLiteral("152.4"), QStringLiteral("875")},  {QStringLiteral("154.9"), QStringLiteral("900")},
        {QStringLiteral("157.5"), QStringLiteral("925")},  {QStringLiteral("160.0"), QStringLiteral("949")},
        {QStringLiteral("162.6"), QStringLiteral("977")},  {QStringLiteral("165.1"), QStringLiteral("1006")},
        {QStringLiteral("167.6"), QStringLiteral("1044")}, {QStringLiteral("170.2"), QStringLiteral("1076")},
        {QStringLiteral("172.7"), QStringLiteral("1109")}, {QStringLiteral("175.3"), QStringLiteral("1141")},
        {QStringLiteral("177.8"), QStringLiteral("1174")}, {QStringLiteral("180.3"), QStringLiteral("1206")},
        {QStringLiteral("182.9"), QStringLiteral("1240")},
    };
    return male ? men : women;
}

double ExcretionValue(const QString &text)
{
    bool ok = false;
    // Trimming lets padded text such as " 1325 " read as 1325; text like "abc" or an empty string
    // fails the conversion and yields -1, so a negative result marks no usable value.
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : -1;
}

} // namespace CreatinineStandard
