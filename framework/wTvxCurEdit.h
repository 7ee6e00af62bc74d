#pragma once

#include "uTCurrency.h"

#include <QLineEdit>

//! The single-line edit for numbers and money: a value with exactly four decimals, shown right
//! aligned and grouped in thousands while the operator types, negative values in red, yellow
//! while it has the focus. Only digits, the decimal point and the minus sign can be typed; the
//! minus sign typed anywhere toggles the sign.
class TvxCurEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DisplyFormat READ DisplyFormat WRITE SetDisplyFormat)
    Q_PROPERTY(bool ShowFocus READ ShowFocus WRITE SetShowFocus)
    Q_PROPERTY(double AsFloat READ AsFloat WRITE SetAsFloat)

public:
    explicit TvxCurEdit(QWidget *parent = nullptr);

    //! The value of the shown text. A second decimal point and what follows it are ignored.
    TCurrency Value() const;
    void SetValue(const TCurrency &value);
    double AsFloat() const { return Value().ToDouble(); }
    //! Rounds to four decimals.
    void SetAsFloat(double value);
    //! -1 or +1, from the text.
    int Sign() const { return m_sign; }

    //! The picture of the whole part while typing ("#,##0.########").
    QString DisplyFormat() const { return m_displayFormat; }
    void SetDisplyFormat(const QString &format);
    bool ShowFocus() const { return m_showFocus; }
    void SetShowFocus(bool show) { m_showFocus = show; }

    static QString StripNonDigits(const QString &text) { return CurEdit::StripNonDigits(text); }

Q_SIGNALS:
    //! A typed character other than a digit, ".", "-" or Backspace was dropped.
    void OnInputError(TvxCurEdit *sender);
    //! The shown text changed (after the edit regrouped it).
    void OnChange(TvxCurEdit *sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Change();
    void applyColors();

    QString m_displayFormat = QStringLiteral("#,##0.########");
    QString m_lastGood = QStringLiteral("0");
    int m_sign = 1;
    bool m_showFocus = true;
    bool m_focused = false;
    //! The focus came and nothing was typed or clicked since: the next click (the one that gave
    //! the focus, or the first into an edit led to) keeps the whole text selected.
    bool m_selectOnPress = false;
    //! The press that gave the focus is held: dragging does not undo the selection.
    bool m_holdingFocusClick = false;
    bool m_changing = false;
};
