/*
 * Parses the points of a choice out of its caption, rounds measured values to the four decimals an
 * edit holds, and formats scores in their shortest decimal form; OptionScore only bounds-checks
 * the index before deferring to CaptionScore.
 */
#include "uTQuestionnaire.h"

#include <QLocale>
#include <cmath>

int CaptionScore(const QString &text)
{
    const qsizetype open = text.lastIndexOf(u'(');
    if (open < 0)
        return -1;
    // Searching from open + 1 takes the first ")" after the last "(", so "a (1) (3)" gives 3 and
    // "x (3" gives -1.
    const qsizetype close = text.indexOf(u')', open + 1);
    if (close < 0)
        return -1;
    bool ok = false;
    const int score = text.mid(open + 1, close - open - 1).toInt(&ok);
    return ok ? score : -1;
}

int OptionScore(const QStringList &options, int index)
{
    return index >= 0 && index < options.size() ? CaptionScore(options.at(index)) : -1;
}

double EditValue(double value)
{
    if (!std::isfinite(value))
        return value;
    // std::nearbyint rounds halves to even under the default rounding mode.
    return std::nearbyint(value * 10000.0) / 10000.0;
}

QString ScoreText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
