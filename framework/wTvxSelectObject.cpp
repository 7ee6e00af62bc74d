#include "wTvxSelectObject.h"

#include "uTControls.h"
#include "uTMessages.h"
#include "uTvxBaseObject.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
TDictionaryLookup &lookup()
{
    static TDictionaryLookup instance;
    return instance;
}
const char16_t kAddNew[] = u"-添加新项-";
const char16_t kAll[] = u"全部";
} // namespace

void SetDictionaryLookup(TDictionaryLookup l)
{
    lookup() = std::move(l);
}

const TDictionaryLookup &DictionaryLookup()
{
    return lookup();
}

TvxComboBox::TvxComboBox(QComboBox *combo, int style) : TvxSelectObject(combo), m_combo(combo), m_style(style)
{
}

void TvxComboBox::takeOver()
{
    if (!m_combo)
        return;
    connect(m_combo, &QComboBox::activated, this, Guarded(m_combo, [this] { ComboSelect(); }));
    m_combo->installEventFilter(this);
    if (m_style == 2)
        m_combo->setEditable(false);
    FillList();
}

void TvxComboBox::ComboSelect()
{
    if (OnChange)
        OnChange(m_combo);
}

void TvxComboBox::ComboExit()
{
    const QString missing = MissingItemText();
    if (!m_combo || missing.isEmpty() || !m_combo->isEditable())
        return;
    const QString typed = m_combo->currentText().trimmed();
    if (typed.isEmpty())
        return;
    for (int i = 0; i < m_combo->count(); ++i) {
        if (m_combo->itemText(i).trimmed().compare(typed, Qt::CaseInsensitive) == 0)
            return;
    }
    Messages().Show(TMessageSink::Kind::Information, CaptionOf(m_combo), missing);
    // Back once the focus change that brought us here is over.
    QPointer<QComboBox> combo = m_combo;
    QMetaObject::invokeMethod(
        m_combo,
        [combo] {
            if (combo && combo->isEnabled() && combo->isVisible())
                combo->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

bool TvxComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_combo && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        RunGuarded(m_combo, [this] { ComboExit(); });
    return TvxSelectObject::eventFilter(watched, event);
}

int TvxComboBox::SelectedKey() const
{
    if (!m_combo || m_combo->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int key = m_combo->currentData().toInt(&ok);
    return ok && key != SpecialItem ? key : -1;
}

TvxComboBox_SystemDictionary::TvxComboBox_SystemDictionary(QComboBox *combo, const QString &dictType, int style)
    : TvxComboBox(combo, style), m_dictType(dictType.trimmed())
{
    takeOver();
}

void TvxComboBox_SystemDictionary::FillList()
{
    QComboBox *combo = Combo();
    if (!combo)
        return;
    combo->clear();
    if (Style() == 2)
        combo->addItem(QString::fromUtf16(kAll), SpecialItem);
    if (DictionaryLookup().Items) {
        for (const auto &item : DictionaryLookup().Items(m_dictType))
            combo->addItem(item.name.trimmed(), item.id);
    }
    if (Style() == 1)
        combo->addItem(QString::fromUtf16(kAddNew), SpecialItem);
    if (Style() == 2)
        combo->setCurrentIndex(0);
}

void TvxComboBox_SystemDictionary::ComboSelect()
{
    TvxComboBox::ComboSelect();
    QComboBox *combo = Combo();
    if (!combo || Style() != 1 || combo->currentIndex() != combo->count() - 1)
        return;
    std::optional<TDictionaryLookup::Item> added;
    if (DictionaryLookup().NewItem)
        added = DictionaryLookup().NewItem(m_dictType);
    if (added) {
        const int at = combo->count() - 1;
        combo->insertItem(at, added->name.trimmed(), added->id);
        combo->setCurrentIndex(at);
    } else {
        combo->setCurrentIndex(0);
    }
}

std::unique_ptr<TDataObjectRoot> TvxComboBox_SystemDictionary::GetObject()
{
    return DictionaryLookup().Load ? DictionaryLookup().Load(SelectedKey()) : nullptr;
}

// ---------------------------------------------------------------- TvxGroup

TvxGroup::TvxGroup(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton)
    : TvxSelectObject(codeEdit), m_code(codeEdit), m_name(nameEdit), m_button(chooseButton)
{
    if (m_code) {
        SetControlTag(m_code, -1);
        m_code->clear();
        m_code->installEventFilter(this);
        connect(m_code, &QLineEdit::editingFinished, this, Guarded(m_code, [this] { CodeExit(); }));
    }
    if (m_name) {
        m_name->clear();
        m_name->setReadOnly(true);
        m_name->setFocusPolicy(Qt::NoFocus);
        QPalette palette = m_name->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        m_name->setPalette(palette);
    }
    if (m_button)
        connect(m_button, &QAbstractButton::clicked, this, Guarded(m_button, [this] { ChooseClick(); }));
}

int TvxGroup::SelectedKey() const
{
    return m_code ? ControlTag(m_code) : -1;
}

void TvxGroup::ChooseClick()
{
    std::unique_ptr<TDataObjectRoot> chosen = Choose();
    if (chosen)
        ShowObject(chosen.get());
}

void TvxGroup::CodeExit()
{
    if (!m_code || !m_code->isModified())
        return;
    // Cleared first: the chooser takes the focus, which must not run this a second time.
    m_code->setModified(false);
    // An empty code opens the chooser; so does a code no record has. Cancelling it clears the
    // choice, so that an edit never shows one code while the key of another stays behind.
    const QString code = m_code->text().trimmed();
    std::unique_ptr<TDataObjectRoot> found = code.isEmpty() ? nullptr : FindByCode(code);
    if (!found)
        found = Choose();
    ShowObject(found.get());
}

bool TvxGroup::CodeKeyDown(int key)
{
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete)
        return false;
    ShowObject(nullptr);
    return true;
}

std::unique_ptr<TDataObjectRoot> TvxGroup::FindByCode(const QString &)
{
    return nullptr;
}

bool TvxGroup::Describe(TDataObjectRoot *, int &, QString &, QString &) const
{
    return false;
}

void TvxGroup::ShowObject(TDataObjectRoot *record)
{
    int key = -1;
    QString code;
    QString name;
    if (!record || !Describe(record, key, code, name))
        ShowChoice(-1, QString(), QString());
    else
        ShowChoice(key, code.trimmed(), name.trimmed());
}

void TvxGroup::ShowChoice(int key, const QString &code, const QString &name)
{
    if (m_code) {
        SetControlTag(m_code, key);
        m_code->setText(key == -1 ? QString() : code);
        m_code->setModified(false);
    }
    if (m_name)
        m_name->setText(key == -1 ? QString() : name);
    if (OnChange)
        OnChange(nullptr);
}

bool TvxGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_code && event->type() == QEvent::KeyPress) {
        bool taken = false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        RunGuarded(m_code, [&] { taken = CodeKeyDown(key); });
        if (taken)
            return true;
    }
    return TvxSelectObject::eventFilter(watched, event);
}
