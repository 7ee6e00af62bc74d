/*
 * Converts between text, doubles and TCurrency's whole count of ten-thousandths by working on
 * strings of decimal digits instead of binary values. doubleDigits splits a double into whole and
 * fraction digit strings. TryParse reads text into units with 128-bit arithmetic, so overflow is
 * caught before it can wrap. FormatDecimal takes a sign and the two digit strings, picks a picture
 * section, parses it into TPicture, rounds with roundTo, then joins prefix, grouped digits,
 * decimals and suffix. The CurEdit functions build on StripNonDigits, FormatDecimal and TryParse
 * to reshape and read what is typed into a numeric edit.
 */
#include "uTCurrency.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// The largest unit count TryParse accepts. Negating it stays in range, so parsing never yields the
// most negative qint64.
constexpr qint64 kMaxUnits = std::numeric_limits<qint64>::max();

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

//! Adds one unit in the last place of a digit string; answers the carry out of the first digit.
bool incrementDigits(QString &digits)
{
    // Works from the last digit: "129" becomes "130" and answers false, while "99" becomes "00"
    // and answers true. An empty string answers true at once.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
    }
    return true;
}

QString stripLeadingZeros(const QString &digits)
{
    // "000" gives an empty string, which every caller reads as zero.
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

//! The decimal digits of a double's magnitude, read at 15 significant digits: the precision a
//! double holds, so that 1234.5 or 2.675 come out as written and not as their binary neighbours.
void doubleDigits(double value, QString &integerDigits, QString &fractionDigits)
{
    integerDigits.clear();
    fractionDigits.clear();
    value = std::fabs(value);
    // Zero, infinity and NaN all leave both strings empty.
    if (value == 0.0 || !std::isfinite(value))
        return;
    // In scientific notation, 14 places after the point give 15 significant digits. For example,
    // 1234.5 gives mantissa "123450000000000" and exponent 3, so pointAt is 4, the whole part
    // "1234", and the fraction "5" after trimming.
    const QString e = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(ePos);
    mantissa.remove(QLatin1Char('.'));
    const int exponent = e.mid(ePos + 1).toInt();
    const int pointAt = exponent + 1; // digits before the decimal point
    // For 0.00123 the exponent is -3 and pointAt -2, so two zeros are put before the mantissa and
    // the fraction becomes "00123".
    if (pointAt <= 0) {
        fractionDigits = QString(-pointAt, QLatin1Char('0')) + mantissa;
    } else if (pointAt >= mantissa.size()) {
        integerDigits = mantissa + QString(pointAt - mantissa.size(), QLatin1Char('0'));
    } else {
        integerDigits = mantissa.left(pointAt);
        fractionDigits = mantissa.mid(pointAt);
    }
    while (fractionDigits.endsWith(QLatin1Char('0')))
        fractionDigits.chop(1);
    integerDigits = stripLeadingZeros(integerDigits);
}

// integerMin counts the "0" places in the whole part. fractionMax counts every digit place after
// the point. fractionMin is the place of the last "0" after the point.
struct TPicture
{
    QString prefix;
    QString suffix;
    int integerMin = 0;
    bool grouping = false;
    int fractionMin = 0;
    int fractionMax = 0;
};

// Characters before the first digit character go to the prefix, and those after the digit run go
// to the suffix. Quoted text is copied without its quotes. For example, "#,##0.00##" gives
// grouping, integerMin 1, fractionMin 2 and fractionMax 4.
TPicture parsePicture(const QString &section)
{
    TPicture p;
    enum { Prefix, Digits, Suffix } part = Prefix;
    bool inFraction = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (part == Prefix ? p.prefix : p.suffix) += c;
            continue;
        }
        // A quote ends the digit run, so any digit character that follows it is copied into the
        // suffix instead of counting as a place.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            if (part == Digits)
                part = Suffix;
            quote = c;
            continue;
        }
        const bool digitChar = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
        if (digitChar && part != Suffix) {
            part = Digits;
            if (c == QLatin1Char('.')) {
                inFraction = true;
            } else if (c == QLatin1Char(',')) {
                if (!inFraction)
                    p.grouping = true;
            } else if (inFraction) {
                ++p.fractionMax;
                if (c == QLatin1Char('0'))
                    p.fractionMin = p.fractionMax;
            } else if (c == QLatin1Char('0')) {
                ++p.integerMin;
            }
            continue;
        }
        // Any other character also ends the digit run; after that, even "0" or "#" land in the
        // suffix.
        if (part == Digits)
            part = Suffix;
        (part == Prefix ? p.prefix : p.suffix) += c;
    }
    return p;
}

QString group(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    // Puts a comma before each position whose distance from the end is a multiple of three, so
    // "1234567" becomes "1,234,567". Three digits or fewer pass unchanged.
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

//! Rounds the digits to the picture's decimals (half away from zero) and trims optional decimals.
void roundTo(const TPicture &p, QString &integerDigits, QString &fractionDigits)
{
    // Only the first dropped digit decides the rounding. Fraction "2675" at two places becomes
    // "27". Fraction "995" at two places carries: "99" turns into "00" and the empty whole part
    // becomes "1".
    if (fractionDigits.size() > p.fractionMax) {
        const bool up = fractionDigits[p.fractionMax] >= QLatin1Char('5');
        fractionDigits.truncate(p.fractionMax);
        if (up && incrementDigits(fractionDigits)) {
            if (integerDigits.isEmpty())
                integerDigits = QStringLiteral("0");
            if (incrementDigits(integerDigits))
                integerDigits.prepend(QLatin1Char('1'));
        }
    }
    // Trailing zeros past the required decimals are dropped, then zeros are padded up to
    // fractionMin. With fractionMin 2, "5" becomes "50"; with fractionMin 0, "50" becomes "5".
    while (fractionDigits.size() > p.fractionMin && fractionDigits.endsWith(QLatin1Char('0')))
        fractionDigits.chop(1);
    if (fractionDigits.size() < p.fractionMin)
        fractionDigits += QString(p.fractionMin - fractionDigits.size(), QLatin1Char('0'));
    // An all-zero whole part becomes empty here; FormatDecimal pads it back to integerMin.
    integerDigits = stripLeadingZeros(integerDigits);
}

} // namespace

// ---------------------------------------------------------------- TCurrency

TCurrency TCurrency::FromDouble(double value)
{
    // Going through the decimal digits keeps a value such as 1234.5 or 0.1 at its written value.
    QString i, f;
    doubleDigits(value, i, f);
    TCurrency c;
    // Rebuilds a plain decimal text from the digits. For example, -0.00005 gives "-0.00005", which
    // TryParse rounds half away from zero to -1 unit.
    const QString text = (value < 0 ? QStringLiteral("-") : QString()) + (i.isEmpty() ? QStringLiteral("0") : i)
        + (f.isEmpty() ? QString() : QLatin1Char('.') + f);
    // Infinity and NaN would otherwise read as zero, so they are rejected before parsing.
    // Magnitudes above about 9.2e14 fail TryParse's range check.
    if (!std::isfinite(value) || !TryParse(text, c))
        throw EConvertError(QStringLiteral("数值超出范围：%1").arg(value));
    return c;
}

bool TCurrency::TryParse(const QString &text, TCurrency &value)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // The whole part is checked after each digit only to keep the 128-bit value from growing
    // without bound; the real range check comes after scaling, below.
    __int128 whole = 0;
    int intCount = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++intCount) {
        whole = whole * 10 + (s[i].unicode() - '0');
        if (whole > kMaxUnits)
            return false;
    }
    qint64 fraction = 0;
    int fracCount = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        for (; i < s.size() && isDigit(s[i]); ++i, ++fracCount) {
            const int d = s[i].unicode() - '0';
            // Four decimals are kept, the fifth decides the rounding, and any later digits are
            // read but ignored. So "0.00005" rounds up to 1 unit, while "0.000049" stays at 0.
            if (fracCount < 4)
                fraction = fraction * 10 + d;
            else if (fracCount == 4)
                roundUp = d >= 5;
        }
    }
    // Rejects trailing characters and texts with no digit at all, such as "", "-" or ".". Both
    // "5." and ".5" are accepted.
    if (i != s.size() || intCount + fracCount == 0)
        return false;
    // Pads the fraction to exactly four places: ".5" reads as 5 and becomes 5000 units.
    for (int k = qMin(fracCount, 4); k < 4; ++k)
        fraction *= 10;
    // Rounding up can push a value that sits at the limit over it; the check below catches that
    // case.
    const __int128 units = whole * Scale + fraction + (roundUp ? 1 : 0);
    if (units > kMaxUnits)
        return false;
    // "-0" gives zero units, which IsNegative reports as not negative.
    value.m_units = negative ? -qint64(units) : qint64(units);
    return true;
}

TCurrency TCurrency::Parse(const QString &text)
{
    TCurrency c;
    if (!TryParse(text, c))
        throw EConvertError(QStringLiteral("“%1”不是有效的数值").arg(text));
    return c;
}

QString TCurrency::IntegerDigits() const
{
    // Negates as -(units + 1) + 1 in unsigned arithmetic, so the most negative qint64 does not
    // overflow.
    const quint64 magnitude = m_units < 0 ? quint64(-(m_units + 1)) + 1 : quint64(m_units);
    return QString::number(magnitude / Scale);
}

QString TCurrency::FractionDigits() const
{
    const quint64 magnitude = m_units < 0 ? quint64(-(m_units + 1)) + 1 : quint64(m_units);
    // The remainder is padded to four digits before trailing zeros are cut. For example, 10500
    // units give whole "1" and fraction "05".
    QString f = QStringLiteral("%1").arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
    while (f.endsWith(QLatin1Char('0')))
        f.chop(1);
    return f;
}

QString TCurrency::ToString() const
{
    const QString f = FractionDigits();
    return (m_units < 0 ? QStringLiteral("-") : QString()) + IntegerDigits()
        + (f.isEmpty() ? QString() : QLatin1Char('.') + f);
}

// ---------------------------------------------------------------- formatting

QString FormatDecimal(const QString &picture, bool negative, const QString &integerDigits,
                      const QString &fractionDigits)
{
    // The first section formats positive values. The second, if not empty, formats negative ones.
    // The third, if not empty, formats values that are zero after rounding.
    const QStringList sections = picture.split(QLatin1Char(';'));
    const bool zeroIn = stripLeadingZeros(integerDigits).isEmpty() && stripLeadingZeros(fractionDigits).isEmpty();
    if (zeroIn)
        negative = false;
    // The negative section replaces the minus sign: with "#,##0;(#,##0)", -1234 prints "(1,234)".
    const bool useNegativeSection = negative && sections.size() >= 2 && !sections[1].isEmpty();
    TPicture p = parsePicture(useNegativeSection ? sections[1] : sections[0]);
    QString whole = integerDigits;
    QString fraction = fractionDigits;
    roundTo(p, whole, fraction);
    // Zero is judged after rounding, so -0.004 under "0.00" prints "0.00" with no minus sign.
    const bool zero = whole.isEmpty() && stripLeadingZeros(fraction).isEmpty();
    // The zero section formats empty digits, so only its fixed characters and "0" places show:
    // "0.00;;-" prints "-" for zero.
    if (zero && sections.size() >= 3 && !sections[2].isEmpty()) {
        p = parsePicture(sections[2]);
        whole.clear();
        fraction.clear();
        roundTo(p, whole, fraction);
    }
    // Pads only to the count of "0" places, so 0.5 under "#.##" prints ".5".
    if (whole.size() < p.integerMin)
        whole = QString(p.integerMin - whole.size(), QLatin1Char('0')) + whole;
    if (p.grouping)
        whole = group(whole);
    QString out;
    if (negative && !zero && !useNegativeSection)
        out += QLatin1Char('-');
    out += p.prefix;
    out += whole;
    if (!fraction.isEmpty()) {
        out += QLatin1Char('.');
        out += fraction;
    }
    out += p.suffix;
    return out;
}

QString FormatFloat(const QString &picture, double value)
{
    QString i, f;
    doubleDigits(value, i, f);
    return FormatDecimal(picture, value < 0, i, f);
}

QString FormatCurrency(const QString &picture, const TCurrency &value)
{
    return FormatDecimal(picture, value.IsNegative(), value.IntegerDigits(), value.FractionDigits());
}

QString FloatToText(double value)
{
    // -0.0 also compares equal to zero and prints "0".
    if (value == 0.0)
        return QStringLiteral("0");
    // The 'g' format already drops trailing zeros. The exponent is then rewritten, so "1e+20"
    // becomes "1E20" and "1e-07" becomes "1E-7".
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return s;
    QString mantissa = s.left(e);
    QString exponent = s.mid(e + 1);
    const bool minus = exponent.startsWith(QLatin1Char('-'));
    exponent = stripLeadingZeros(exponent.mid(1));
    return mantissa + QLatin1Char('E') + (minus ? QStringLiteral("-") : QString()) + exponent;
}

double TextToFloat(const QString &text)
{
    bool ok = false;
    const QString s = text.trimmed();
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw EConvertError(QStringLiteral("“%1”不是有效的数值").arg(text));
    return v;
}

// ---------------------------------------------------------------- numeric edit rules

namespace CurEdit {

QString StripNonDigits(const QString &text)
{
    // Drops signs, commas and blanks, so "-1,234.5" becomes "1234.5".
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (isDigit(c) || c == QLatin1Char('.'))
            out += c;
    return out;
}

TNormalized Normalize(const QString &text, const QString &displayFormat)
{
    TNormalized r;
    // A leading "-" makes the sign negative, and any "-" after the first character flips it once.
    // So "-12-" is positive and "12-" is negative.
    r.sign = text.startsWith(QLatin1Char('-')) ? -1 : 1;
    if (text.indexOf(QLatin1Char('-'), 1) >= 1)
        r.sign = -r.sign;
    const QString d = StripNonDigits(text);
    const qsizetype p = d.indexOf(QLatin1Char('.'));
    QString t;
    // A point in first place leaves no digits to show; only the sign survives.
    if (p == 0) {
        t.clear();
    } else if (p < 0) {
        if (d.isEmpty())
            t.clear();
        else if (d == QLatin1String("0"))
            t = d;
        else
            t = FormatDecimal(displayFormat, false, d, QString());
    } else {
        const QString whole = d.left(p);
        const QString fraction = d.mid(p + 1);
        // A whole part of "0" is kept as "0." without formatting. The decimals after the point are
        // always kept exactly as typed.
        t = whole.trimmed() == QLatin1String("0") ? QStringLiteral("0.")
                                                   : FormatDecimal(displayFormat, false, whole, QString()) + QLatin1Char('.');
        t += fraction;
    }
    // However many "-" were typed, the sign shows as one leading "-".
    r.text = r.sign < 0 ? QLatin1Char('-') + t : t;
    return r;
}

bool ReadValue(const QString &text, int sign, TCurrency &value)
{
    // Signs and commas are dropped here; only the argument sets the sign.
    QString d = StripNonDigits(text).trimmed();
    const qsizetype first = d.indexOf(QLatin1Char('.'));
    if (first >= 0) {
        const qsizetype second = d.indexOf(QLatin1Char('.'), first + 1);
        // "1.2.3" reads as 1.2.
        if (second >= 0)
            d.truncate(second);
    }
    // An empty text or a lone point reads as zero. "5." becomes "5" and ".5" becomes "0.5" before
    // parsing.
    if (d.isEmpty() || d == QLatin1String("."))
        d = QStringLiteral("0");
    if (d.endsWith(QLatin1Char('.')))
        d.chop(1);
    if (d.startsWith(QLatin1Char('.')))
        d.prepend(QLatin1Char('0'));
    if (sign < 0)
        d.prepend(QLatin1Char('-'));
    // With only digits and at most one point left, parsing fails only on range, for example a
    // whole part above about 9.2e14.
    return TCurrency::TryParse(d, value);
}

} // namespace CurEdit
