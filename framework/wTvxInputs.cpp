#include "wTvxInputs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

TvxDatePicker::TvxDatePicker(QWidget *parent) : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QDateEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    m_check->setObjectName(QStringLiteral("chkDate"));
    m_edit->setObjectName(QStringLiteral("dtpDate"));
    m_edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_edit->setCalendarPopup(true);
    setFocusProxy(m_edit);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        m_edit->setEnabled(on);
        Q_EMIT Changed();
    });
    connect(m_edit, &QDateEdit::dateChanged, this, &TvxDatePicker::Changed);
    SetDate(QDate());
}

QDate TvxDatePicker::Date() const
{
    return m_check->isChecked() ? m_edit->date() : QDate();
}

void TvxDatePicker::SetDate(const QDate &date)
{
    const QSignalBlocker checkBlock(m_check);
    const QSignalBlocker editBlock(m_edit);
    m_check->setChecked(date.isValid());
    m_edit->setEnabled(date.isValid());
    m_edit->setDate(date.isValid() ? date : QDate::currentDate());
}

bool TvxDatePicker::Checked() const
{
    return m_check->isChecked();
}

void TvxPopupComboBox::showPopup()
{
    if (OnDropDown) {
        // The list is rebuilt under the text the operator typed, which it must not replace.
        const QString text = currentText();
        OnDropDown();
        if (isEditable())
            setEditText(text);
    }
    QComboBox::showPopup();
}
