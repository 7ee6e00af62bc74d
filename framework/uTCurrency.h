#pragma once

#include "uTErrors.h"

#include <QString>
#include <compare>
#include <stdexcept>

//! A text that could not be read as the number or date it should hold.
class EConvertError : public EAppError
{
public:
    using EAppError::EAppError;
};

//! A money or measurement amount with exactly four decimals, held as a whole number of
//! ten-thousandths, so that typed, stored and shown values never pick up binary rounding.
class TCurrency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr TCurrency() = default;
    static constexpr TCurrency FromUnits(qint64 units)
    {
        TCurrency c;
        c.m_units = units;
        return c;
    }
    //! Rounds half away from zero to four decimals; raises EConvertError outside the range.
    static TCurrency FromDouble(double value);
    //! Reads "[-]digits[.digits]" (blanks around it ignored, "." as decimal point, more than four
    //! decimals rounded half away from zero). False for anything else or a value out of range.
    static bool TryParse(const QString &text, TCurrency &value);
    //! TryParse that raises EConvertError with the text in the message.
    static TCurrency Parse(const QString &text);

    constexpr qint64 Units() const { return m_units; }
    double ToDouble() const { return double(m_units) / double(Scale); }
    //! The shortest text: no grouping, no trailing zeros ("-1234.5", "0", "0.0001").
    QString ToString() const;
    //! Digits of the whole part (no sign) and of the four decimals with trailing zeros removed.
    QString IntegerDigits() const;
    QString FractionDigits() const;
    constexpr bool IsNegative() const { return m_units < 0; }
    constexpr bool IsZero() const { return m_units == 0; }

    constexpr auto operator<=>(const TCurrency &) const = default;

private:
    qint64 m_units = 0;
};

//! A number formatted by a picture such as "#,##0.00######" or "###0.########": "0" is a digit
//! always shown, "#" a digit shown when significant, "," anywhere in the whole part groups the
//! thousands, "." places the decimal point, up to three sections split by ";" give the pictures
//! of positive, negative and zero values, and other characters are copied. The number is given
//! as its decimal digits so that no digit is lost to binary floating point.
QString FormatDecimal(const QString &picture, bool negative, const QString &integerDigits,
                      const QString &fractionDigits);
QString FormatFloat(const QString &picture, double value);
QString FormatCurrency(const QString &picture, const TCurrency &value);
//! The general float-to-text conversion: up to 15 significant digits, no grouping, no trailing
//! zeros ("2.5", "1234", "1E20" style for very large or small magnitudes).
QString FloatToText(double value);
//! Reads a float written with "." as decimal point (blanks around it ignored); raises
//! EConvertError for anything else.
double TextToFloat(const QString &text);

//! The typing rules of the numeric edit, free of widgets so that they are tested alone.
namespace CurEdit {

//! The text without every character that is not a digit or ".".
QString StripNonDigits(const QString &text);

struct TNormalized
{
    QString text;
    int sign = 1;
};

//! The shown text after a change: sign from a leading "-" (a further "-" toggles it), digits
//! grouped by the display picture while the decimal part stays as typed.
TNormalized Normalize(const QString &text, const QString &displayFormat);

//! The value of a shown text and sign. Everything from a second decimal point on is ignored,
//! so a stray point never makes the value unreadable; false only when the value is out of range.
bool ReadValue(const QString &text, int sign, TCurrency &value);

} // namespace CurEdit
