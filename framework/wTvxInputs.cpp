#include "wTvxInputs.h"

#include "uTMessages.h"
#include "wBaseForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

//! The value of a number typed as digits with at most one decimal point and at most that many
//! decimals after it ("12." is on the way to "12.5"); ok is false for any other text.
double plainNumber(const QString &text, int decimals, bool &ok)
{
    ok = false;
    static const QRegularExpression plain(QStringLiteral("^([0-9]*)(\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch() || text == QStringLiteral(".") || (decimals == 0 && m.hasCaptured(2)) || m.captured(3).size() > decimals)
        return 0;
    return text.toDouble(&ok);
}

//! The rule of the number fields: empty is not finished yet; a number within the range with no
//! more decimals than the field keeps (none in a whole-number field) is taken; what could be
//! meant as a number but is not such a number is refused (refusable set); anything else (a
//! letter) is simply not taken. Where the field waits for more digits (waitBelow), a number under
//! the minimum is not finished yet either: "1" is on the way to "12" in a field of 5 to 72, and a
//! lone decimal point on the way to ".5" in a decimal field.
QValidator::State numberState(const QString &text, double minimum, double maximum, int decimals, bool &refusable, bool waitBelow = false)
{
    refusable = false;
    const QString typed = text.trimmed();
    if (typed.isEmpty() || (decimals > 0 && typed == QStringLiteral(".")))
        return QValidator::Intermediate;
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]*[.,]?[0-9]*$"));
    if (!number.match(typed).hasMatch())
        return QValidator::Invalid;
    bool ok = false;
    const double value = plainNumber(typed, decimals, ok);
    if (ok && value >= minimum && value <= maximum)
        return QValidator::Acceptable;
    if (ok && waitBelow && value < minimum)
        return QValidator::Intermediate;
    refusable = true;
    return QValidator::Invalid;
}

//! The form that holds the control: its refusals are captioned as the form captions its other
//! boxes, also where the form is embedded in a larger window.
QWidget *holdingForm(QWidget *control)
{
    for (QWidget *w = control->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<TBaseForm *>(w))
            return w;
    return control->window();
}

QString wholeNumberRefusal(const QString &caption, const QString &unit, int minimum, int maximum, const QString &typed)
{
    return QStringLiteral("%1只能是%2到%3之间的整数%4，“%5”不能输入。")
        .arg(caption.isEmpty() ? QStringLiteral("此项") : caption)
        .arg(minimum)
        .arg(maximum)
        .arg(unit.isEmpty() ? QString() : QStringLiteral("（%1）").arg(unit), typed);
}

//! The decimals a spinner keeps: none in a whole-number spinner.
int decimalsOf(const QSpinBox *)
{
    return 0;
}

int decimalsOf(const QDoubleSpinBox *spin)
{
    return spin->decimals();
}

QString numberRefusal(const QString &caption, const QString &unit, double minimum, double maximum, int decimals, const QString &typed)
{
    if (decimals == 0)
        return wholeNumberRefusal(caption, unit, int(minimum), int(maximum), typed);
    return QStringLiteral("%1只能是%2到%3之间的数%4，最多%5位小数，“%6”不能输入。")
        .arg(caption.isEmpty() ? QStringLiteral("此项") : caption)
        .arg(minimum)
        .arg(maximum)
        .arg(unit.isEmpty() ? QString() : QStringLiteral("（%1）").arg(unit))
        .arg(decimals)
        .arg(typed);
}

} // namespace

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

template <typename TSpin>
TvxRefusingSpin<TSpin>::TvxRefusingSpin(QWidget *parent) : TSpin(parent)
{
    QObject::connect(this, &TSpin::valueChanged, this, [this](TValue value) {
        if (!m_typing)
            m_kept = value;
    });
    QObject::connect(this, &QAbstractSpinBox::editingFinished, this, [this] { m_kept = this->value(); });
    this->lineEdit()->installEventFilter(this);
}

template <typename TSpin>
void TvxRefusingSpin<TSpin>::focusInEvent(QFocusEvent *event)
{
    TSpin::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason && !this->isReadOnly()) {
        this->selectAll();
        m_selectOnPress = true;
    }
}

template <typename TSpin>
void TvxRefusingSpin<TSpin>::focusOutEvent(QFocusEvent *event)
{
    m_selectOnPress = false;
    m_holdingFocusClick = false;
    // Left by a click or a window of its own while a number under the minimum waits for more
    // digits: the field would put its value back on the quiet. It is put back and refused
    // aloud once the focus has settled, and the focus comes back to it.
    const QString typed = underMinimum();
    if (!typed.isEmpty())
        this->setValue(m_kept);
    TSpin::focusOutEvent(event);
    if (typed.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, typed] {
            m_refused = typed;
            refuse();
        },
        Qt::QueuedConnection);
}

template <typename TSpin>
bool TvxRefusingSpin<TSpin>::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this->lineEdit())
        return TSpin::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (m_selectOnPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_selectOnPress = false;
            m_holdingFocusClick = true;
            this->selectAll();
            return true;
        }
        m_selectOnPress = false;
        break;
    case QEvent::MouseMove:
        return m_holdingFocusClick;
    case QEvent::MouseButtonRelease:
        if (m_holdingFocusClick) {
            m_holdingFocusClick = false;
            return true;
        }
        break;
    default:
        break;
    }
    return TSpin::eventFilter(watched, event);
}

template <typename TSpin>
void TvxRefusingSpin<TSpin>::SetCaption(const QString &caption, const QString &unit)
{
    m_caption = caption;
    m_unit = unit;
}

template <typename TSpin>
QString TvxRefusingSpin<TSpin>::typedNumber(QString text) const
{
    if (!this->prefix().isEmpty() && text.startsWith(this->prefix()))
        text.remove(0, this->prefix().size());
    if (!this->suffix().isEmpty() && text.endsWith(this->suffix()))
        text.chop(this->suffix().size());
    return text.trimmed();
}

template <typename TSpin>
QString TvxRefusingSpin<TSpin>::underMinimum() const
{
    if (!this->specialValueText().isEmpty() && this->lineEdit()->text() == this->specialValueText())
        return QString();
    const QString text = typedNumber(this->lineEdit()->text());
    bool ok = false;
    const double value = plainNumber(text, decimalsOf(this), ok);
    return ok && value < this->minimum() ? text : QString();
}

template <typename TSpin>
QValidator::State TvxRefusingSpin<TSpin>::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // The word the field shows for its lowest value ("默认") is that value.
    if (!this->specialValueText().isEmpty() && input == this->specialValueText())
        return QValidator::Acceptable;
    const QString text = typedNumber(input);
    // What could be meant as a number is either taken or refused aloud; anything else is not
    // taken at all.
    bool refusable = false;
    const QValidator::State state = numberState(text, this->minimum(), this->maximum(), decimalsOf(this), refusable, true);
    if (refusable)
        m_refused = text;
    return state;
}

template <typename TSpin>
bool TvxRefusingSpin<TSpin>::event(QEvent *event)
{
    // Tab leaves the field: a number under the minimum is refused first, and the focus stays.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && !underMinimum().isEmpty()) {
            m_refused = underMinimum();
            refuse();
            return true;
        }
    }
    return TSpin::event(event);
}

template <typename TSpin>
void TvxRefusingSpin<TSpin>::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !underMinimum().isEmpty()) {
        // Enter finishes the field: a number under the minimum is refused, not put back silently.
        m_refused = underMinimum();
        refuse();
        return;
    }
    m_refused.clear();
    m_typing = true;
    TSpin::keyPressEvent(event);
    m_typing = false;
    if (!m_refused.isEmpty())
        refuse();
}

template <typename TSpin>
void TvxRefusingSpin<TSpin>::inputMethodEvent(QInputMethodEvent *event)
{
    m_refused.clear();
    m_typing = true;
    TSpin::inputMethodEvent(event);
    m_typing = false;
    if (!m_refused.isEmpty())
        refuse();
}

template <typename TSpin>
void TvxRefusingSpin<TSpin>::refuse()
{
    const QString typed = m_refused;
    m_refused.clear();
    this->setValue(m_kept);
    this->selectAll();
    Messages().Show(TMessageSink::Kind::Warning, holdingForm(this)->windowTitle(),
                    numberRefusal(m_caption, m_unit, this->minimum(), this->maximum(), decimalsOf(this), typed));
    // The operator corrects the refused field next.
    if (this->isVisible() && this->isEnabled() && !this->hasFocus() && this->window()->isActiveWindow()) {
        this->setFocus(Qt::OtherFocusReason);
        this->selectAll();
    }
}

template class TvxRefusingSpin<QSpinBox>;
template class TvxRefusingSpin<QDoubleSpinBox>;

class TvxWholeNumberEdit::TValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        bool refusable = false;
        const State state = numberState(input, minimum, maximum, 0, refusable);
        if (refusable)
            refused = input.trimmed();
        return state;
    }
    int minimum = 0;
    int maximum = 99;
    //! The text the last validation refused.
    mutable QString refused;
};

TvxWholeNumberEdit::TvxWholeNumberEdit(QWidget *parent) : QLineEdit(parent), m_validator(new TValidator(this))
{
    setValidator(m_validator);
    connect(this, &QLineEdit::editingFinished, this, [this] { m_kept = text(); });
}

void TvxWholeNumberEdit::focusInEvent(QFocusEvent *event)
{
    m_kept = text();
    QLineEdit::focusInEvent(event);
}

void TvxWholeNumberEdit::SetRange(int minimum, int maximum)
{
    m_validator->minimum = minimum;
    m_validator->maximum = maximum;
}

void TvxWholeNumberEdit::SetCaption(const QString &caption, const QString &unit)
{
    m_caption = caption;
    m_unit = unit;
}

void TvxWholeNumberEdit::keyPressEvent(QKeyEvent *event)
{
    m_validator->refused.clear();
    QLineEdit::keyPressEvent(event);
    refuse();
}

void TvxWholeNumberEdit::inputMethodEvent(QInputMethodEvent *event)
{
    m_validator->refused.clear();
    QLineEdit::inputMethodEvent(event);
    refuse();
}

void TvxWholeNumberEdit::refuse()
{
    const QString typed = m_validator->refused;
    if (typed.isEmpty())
        return;
    m_validator->refused.clear();
    setText(m_kept);
    selectAll();
    Messages().Show(TMessageSink::Kind::Warning, holdingForm(this)->windowTitle(),
                    wholeNumberRefusal(m_caption, m_unit, m_validator->minimum, m_validator->maximum, typed));
}

void ShowAddRowPrompt(QLineEdit *edit, const QString &prompt)
{
    edit->clear();
    QPalette p = edit->palette();
    // Grey on grey marks the prompt, dark enough to read (4.5:1 contrast at least).
    p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    p.setColor(QPalette::PlaceholderText, QColor(0x4D, 0x4D, 0x4D));
    edit->setPalette(p);
    edit->setPlaceholderText(prompt);
}

void HideAddRowPrompt(QLineEdit *edit)
{
    edit->setPalette(QPalette());
    edit->setPlaceholderText(QString());
}

bool AddRowPromptShown(const QLineEdit *edit)
{
    return !edit->placeholderText().isEmpty();
}
