#pragma once

#include <QList>
#include <QString>

namespace CreatinineStandard {

//! One row of the reference table: a height (cm) and the expected creatinine excretion of a healthy
//! adult of that height (mg/24h), both as the picker lists them.
struct TRow
{
    QString height;
    QString excretion;
};

//! The fifteen rows of the men's or the women's table, shortest first.
const QList<TRow> &Rows(bool male);
//! The excretion of a chosen row read as a number: the trimmed text converted, -1 when it is empty
//! or not a number.
double ExcretionValue(const QString &text);

} // namespace CreatinineStandard
