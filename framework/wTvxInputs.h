#pragma once

#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <utility>

class QCheckBox;
class QDateEdit;

//! A date that may be left out: a check box in front of a date edit. Unchecked, the picker holds
//! no date (stored as NULL, never as a made-up day); checking it offers today.
class TvxDatePicker : public QWidget
{
    Q_OBJECT

public:
    explicit TvxDatePicker(QWidget *parent = nullptr);

    //! The date, invalid when the box is not checked.
    QDate Date() const;
    //! An invalid date clears the box and shows today.
    void SetDate(const QDate &date);
    bool Checked() const;
    QCheckBox *CheckBox() const { return m_check; }
    QDateEdit *DateEdit() const { return m_edit; }

Q_SIGNALS:
    void Changed();

private:
    QCheckBox *m_check;
    QDateEdit *m_edit;
};

//! A combo box that lets the form rebuild its list each time the list drops down (proposals made
//! from what the other controls hold at that moment).
class TvxPopupComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    //! Runs before the list is shown.
    std::function<void()> OnDropDown;
    void showPopup() override;
};

//! What a number spinner takes: what the operator types is taken as typed or refused, never
//! changed. A number that cannot be the field's (a decimal point in a whole-number field, more
//! decimals than the field keeps, a sign, a number above the range) is refused at once with a
//! message that names the field and its range, and the field goes back to the value it had before
//! the typing began. A number under the minimum may still grow into the range ("1" on the way to
//! "12"): it is refused the same way when Enter or Tab finishes the field or the field is left.
//! Letters are not taken, as in any number field. The focus selects the whole value, by Tab as by
//! a click.
template <typename TSpin>
class TvxRefusingSpin : public TSpin
{
public:
    using TValue = std::remove_cvref_t<decltype(std::declval<TSpin>().value())>;

    explicit TvxRefusingSpin(QWidget *parent = nullptr);

    //! How the refusal names the field ("体重") and its unit ("kg", may be empty).
    void SetCaption(const QString &caption, const QString &unit = QString());
    QString Caption() const { return m_caption; }

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuse();
    //! The typed text without the prefix and suffix.
    QString typedNumber(QString text) const;
    //! The number typed when it is under the minimum, else empty.
    QString underMinimum() const;

    //! The focus came by a click: its press selects the whole value instead of placing the caret
    //! (beside a "0", 30 would become 300); its move and release leave the selection alone.
    bool m_selectOnPress = false;
    bool m_holdingFocusClick = false;

    QString m_caption;
    QString m_unit;
    //! The value before the operator began typing: set by the program, or the last value the
    //! operator finished with.
    TValue m_kept = 0;
    bool m_typing = false;
    //! The text the last validation refused.
    mutable QString m_refused;
};

//! The spinner of a whole number within a range (a height, a weight, an age, a port, a page).
class TvxSpinEdit : public TvxRefusingSpin<QSpinBox>
{
    Q_OBJECT

public:
    using TvxRefusingSpin::TvxRefusingSpin;
};

//! The spinner of a decimal number within a range, with as many decimals as it shows (a length
//! in millimetres, a font size in points).
class TvxDecimalSpinEdit : public TvxRefusingSpin<QDoubleSpinBox>
{
    Q_OBJECT

public:
    using TvxRefusingSpin::TvxRefusingSpin;
};

//! The edit of a whole number within a range where a spinner does not fit (a column width typed
//! beside its caption): what the operator types is taken as typed or refused aloud, as the
//! spinner refuses it, never changed ("120.5" is not taken as 1205): a refused typing puts back
//! what the field held before the typing began.
class TvxWholeNumberEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TvxWholeNumberEdit(QWidget *parent = nullptr);

    void SetRange(int minimum, int maximum);
    //! How the refusal names the field ("宽度") and its unit (may be empty).
    void SetCaption(const QString &caption, const QString &unit = QString());

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    class TValidator;
    void refuse();

    TValidator *m_validator;
    //! The text before the operator began typing.
    QString m_kept;
    QString m_caption;
    QString m_unit;
};

//! Shows an add row's prompt ("单击此处添加新…") in its empty edit, grey on grey: the prompt is the
//! edit's placeholder, never its text, so that no Enter walk, focus change or save takes the prompt
//! for something the operator typed. A later text typed in shows over it as usual.
void ShowAddRowPrompt(QLineEdit *edit, const QString &prompt);

//! Takes the prompt away: the edit looks as any other, ready for the operator's keys.
void HideAddRowPrompt(QLineEdit *edit);

//! True while the edit shows an add row's prompt.
bool AddRowPromptShown(const QLineEdit *edit);
