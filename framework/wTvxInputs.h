#pragma once

#include <QComboBox>
#include <QDate>
#include <QWidget>
#include <functional>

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
