#pragma once

#include <QList>
#include <QString>
#include <QStringList>

//! One question of a questionnaire form: the answer key it is stored under (empty when it is not
//! stored), its caption and the captions of its choices in the order the form shows them.
struct TQuestion
{
    QString key;
    QString caption;
    QStringList options;
};

//! The points of a choice: the whole number between the last ASCII "(" of its caption and the first
//! ")" after it; -1 when there is no such pair or the text between them is not a whole number.
//! Full-width parentheses do not count.
int CaptionScore(const QString &text);

//! CaptionScore of the chosen option, or -1 when index chooses none of them.
int OptionScore(const QStringList &options, int index);

//! A measured or computed value as a four-decimal numeric edit holds it (rounded to four decimals,
//! ties to even). Cut-offs are compared against this value, so that a BMI computed as
//! 18.499999999999996 is graded as the 18.5 the operator sees.
double EditValue(double value);

//! A score or count as the questionnaire labels show it: the shortest decimal form (3, 0.5, -1).
QString ScoreText(double value);
