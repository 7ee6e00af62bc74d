/*
 * Connects plain Qt controls to record pickers. TvxComboBox and its two subclasses fill a
 * QComboBox and read the chosen item's key from its item data. TvxGroup joins a code edit, a
 * read-only name edit and a button, and keeps the chosen key in the code edit's tag. Combo
 * subclasses call takeOver at the end of their own constructors, once their fields are set,
 * because it calls the virtual FillList. The dictionary combo reaches its items only through the
 * TDictionaryLookup installed by SetDictionaryLookup, and it skips any of that lookup's functions
 * that is empty.
 */
#include "wTvxSelectObject.h"

#include "uTControls.h"
#include "uTMessages.h"
#include "uTvxBaseObject.h"
#include "uTvxEngine.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// A function-local static is built on first use, so it does not depend on the order in which
// statics of different files are initialised.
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
    // Replaces the whole lookup. Dictionary combos read it when they fill, so one built before it
    // is installed shows only its special items.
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
    // activated fires only on the operator's choice, not on setCurrentIndex, so SetText and
    // FillList never run ComboSelect.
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

bool TvxComboBox::TextIsKnown() const
{
    if (!m_combo)
        return true;
    const QString text = m_combo->currentText().trimmed();
    if (text.isEmpty())
        return true;
    // Linear scan with letter case ignored: with items "Red" and "Blue", a typed " red " counts as
    // known.
    for (int i = 0; i < m_combo->count(); ++i)
        if (QString::compare(m_combo->itemText(i).trimmed(), text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TvxComboBox::RefuseUnknownText(const QString &message)
{
    // The message box takes the focus from the combo once more: that leave is not checked again.
    if (!m_combo || m_exiting || TextIsKnown())
        return;
    m_exiting = true;
    ++m_refusals;
    Messages().Show(TMessageSink::Kind::Information, CaptionOf(m_combo), message);
    // The focus is returned only to a combo that can take it; otherwise the message alone is
    // shown.
    if (m_combo->isEnabled() && m_combo->isVisible() && m_combo->focusPolicy() != Qt::NoFocus)
        m_combo->setFocus(Qt::OtherFocusReason);
    m_exiting = false;
}

void TvxComboBox::ShowListFailure(const QString &action, std::exception_ptr error)
{
    if (m_combo) {
        // Signals are blocked so that emptying the list reports no index change to the form while
        // the failure is shown.
        const QSignalBlocker block(m_combo);
        m_combo->clear();
    }
    ShowError(CaptionOf(m_combo), action, std::move(error));
}

bool TvxComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only a move to another control is a leave: not the drop-down list taking the focus for a
    // moment, nor the operator switching to another window.
    if (watched == m_combo && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            ComboExit();
    }
    return TvxSelectObject::eventFilter(watched, event);
}

int TvxComboBox::SelectedKey() const
{
    if (!m_combo || m_combo->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int key = m_combo->currentData().toInt(&ok);
    // A special item's -2 and an item without integer data (toInt fails) both read as -1.
    return ok && key != SpecialItem ? key : -1;
}

void TvxComboBox::SetText(const QString &text)
{
    if (!m_combo)
        return;
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        m_combo->setCurrentIndex(-1);
        if (m_combo->isEditable())
            m_combo->setEditText(QString());
        return;
    }
    for (int i = 0; i < m_combo->count(); ++i) {
        // Special items are skipped, so a stored text equal to the "all" or add caption is not
        // taken for that item.
        if (m_combo->itemData(i).toInt() != SpecialItem
            && QString::compare(m_combo->itemText(i).trimmed(), wanted, Qt::CaseInsensitive) == 0) {
            m_combo->setCurrentIndex(i);
            return;
        }
    }
    // An editable combo shows the unmatched text in its line and adds no item.
    if (m_combo->isEditable()) {
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(wanted);
        return;
    }
    int at = m_combo->count();
    // In style 1 the stored text goes before the trailing add item, which ComboSelect expects at
    // the last index: items A, B, add (count 3) give at = 2, so the list becomes A, B, text, add.
    if (at > 0 && m_combo->itemData(at - 1).toInt() == SpecialItem && m_style == 1)
        --at;
    m_combo->insertItem(at, wanted, -1);
    m_combo->setCurrentIndex(at);
}

QString TvxComboBox::Text() const
{
    if (!m_combo)
        return QString();
    // A special item reads as empty only while its caption is still shown; text typed over it in
    // an editable combo is returned.
    if (m_combo->currentIndex() >= 0 && m_combo->currentData().toInt() == SpecialItem
        && m_combo->currentText() == m_combo->itemText(m_combo->currentIndex()))
        return QString();
    return m_combo->currentText().trimmed();
}

TvxComboBox_SystemDictionary::TvxComboBox_SystemDictionary(QComboBox *combo, const QString &dictType, int style)
    : TvxComboBox(combo, style), m_dictType(dictType.trimmed())
{
    // Runs here, after m_dictType is set, so that this class's FillList is the one called.
    takeOver();
}

void TvxComboBox_SystemDictionary::FillList()
{
    QComboBox *combo = Combo();
    if (!combo)
        return;
    combo->clear();
    QList<TDictionaryLookup::Item> items;
    try {
        // With no Items function the list holds only the special items; a failing read clears the
        // combo and returns before any special item is added.
        if (DictionaryLookup().Items)
            items = DictionaryLookup().Items(m_dictType);
    } catch (const std::exception &) {
        ShowListFailure(QStringLiteral("读取选择列表"), std::current_exception());
        return;
    }
    if (Style() == 2)
        combo->addItem(QString::fromUtf16(kAll), SpecialItem);
    for (const auto &item : items)
        combo->addItem(item.name.trimmed(), item.id);
    if (Style() == 1)
        combo->addItem(QString::fromUtf16(kAddNew), SpecialItem);
    if (Style() == 2)
        combo->setCurrentIndex(0);
}

void TvxComboBox_SystemDictionary::ComboSelect()
{
    TvxComboBox::ComboSelect();
    QComboBox *combo = Combo();
    // Only the add item, which style 1 keeps last, starts a quick add.
    if (!combo || Style() != 1 || combo->currentIndex() != combo->count() - 1)
        return;
    std::optional<TDictionaryLookup::Item> added;
    if (DictionaryLookup().NewItem)
        added = DictionaryLookup().NewItem(m_dictType);
    if (added) {
        // The new item goes before the add item, keeping that item last.
        const int at = combo->count() - 1;
        combo->insertItem(at, added->name.trimmed(), added->id);
        combo->setCurrentIndex(at);
    } else {
        // On cancel the first item is chosen, so the add item never stays selected; with no
        // dictionary items, that first item is the add item itself.
        combo->setCurrentIndex(0);
    }
}

std::unique_ptr<TDataObjectRoot> TvxComboBox_SystemDictionary::GetObject()
{
    // Load receives -1 when nothing, or a special item, is chosen.
    return DictionaryLookup().Load ? DictionaryLookup().Load(SelectedKey()) : nullptr;
}

TvxComboBox_Query::TvxComboBox_Query(QComboBox *combo, const QString &sql, const QString &keyField,
                                     const QString &nameField, const QString &codeField)
    : TvxComboBox(combo, 1), m_sql(sql.trimmed()), m_keyField(keyField.trimmed()), m_nameField(nameField.trimmed()),
      m_codeField(codeField.trimmed())
{
    // Always style 1, although this FillList appends no add item.
    takeOver();
}

void TvxComboBox_Query::FillList()
{
    QComboBox *combo = Combo();
    if (!combo)
        return;
    combo->clear();
    // Without a current engine the list stays empty and nothing is shown to the operator.
    TvxEngine *engine = TvxEngine::Current();
    if (!engine)
        return;
    try {
        auto rows = engine->NewDataSet();
        rows->SetCommandText(m_sql);
        rows->Open();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            QString text = rows->FieldByName(m_nameField).AsString().trimmed();
            if (!m_codeField.isEmpty())
                text = rows->FieldByName(m_codeField).AsString().trimmed() + QLatin1Char(' ') + text;
            if (!m_keyField.isEmpty())
                combo->addItem(text, rows->FieldByName(m_keyField).AsInteger());
            else
                combo->addItem(text);
        }
    } catch (const std::exception &) {
        ShowListFailure(QStringLiteral("读取选择列表"), std::current_exception());
    }
}

void TvxComboBox_Query::ComboExit()
{
    // Called on leaving for another control, so unmatched typed text never stays behind.
    RefuseUnknownText(QStringLiteral("所输入的信息不存在！"));
}

std::unique_ptr<TDataObjectRoot> TvxComboBox_Query::GetObject()
{
    // Callers must not ask this combo for a record; it always raises.
    throw EControlError(QStringLiteral("此类不提供[getObject]方法"));
}

// ---------------------------------------------------------------- TvxGroup

TvxGroup::TvxGroup(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton)
    : TvxSelectObject(codeEdit), m_code(codeEdit), m_name(nameEdit), m_button(chooseButton)
{
    if (m_code) {
        // Tag -1 means nothing is chosen yet.
        SetControlTag(m_code, -1);
        m_code->clear();
        m_code->installEventFilter(this);
        connect(m_code, &QLineEdit::editingFinished, this, Guarded(m_code, [this] { CodeExit(); }));
    }
    if (m_name) {
        m_name->clear();
        m_name->setReadOnly(true);
        // The name edit is display only: it takes no focus, and the button colour marks it as not
        // editable.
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
    // The key lives in the tag, so it stays correct only while every change goes through
    // ShowChoice.
    return m_code ? ControlTag(m_code) : -1;
}

void TvxGroup::ChooseClick()
{
    std::unique_ptr<TDataObjectRoot> chosen = Choose();
    // Unlike CodeExit, a cancelled chooser leaves the current choice as it is.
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
    // The whole choice is cleared rather than one character, so a code can never be half-edited
    // while the old key stays.
    ShowObject(nullptr);
    return true;
}

std::unique_ptr<TDataObjectRoot> TvxGroup::FindByCode(const QString &)
{
    // The base finds nothing, so CodeExit always falls through to Choose.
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
    // A record that Describe rejects clears the choice, just as nullptr does.
    if (!record || !Describe(record, key, code, name))
        ShowChoice(-1, QString(), QString());
    else
        ShowChoice(key, code.trimmed(), name.trimmed());
}

void TvxGroup::ShowChoice(int key, const QString &code, const QString &name)
{
    if (m_code) {
        SetControlTag(m_code, key);
        // With key -1 both texts are cleared, whatever code and name were passed.
        m_code->setText(key == -1 ? QString() : code);
        m_code->setModified(false);
    }
    if (m_name)
        m_name->setText(key == -1 ? QString() : name);
    // The sender is nullptr here, whereas the combo's ComboSelect passes its combo.
    if (OnChange)
        OnChange(nullptr);
}

bool TvxGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_code && event->type() == QEvent::KeyPress) {
        bool taken = false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        RunGuarded(m_code, [&] { taken = CodeKeyDown(key); });
        // A taken key is swallowed, so Backspace or Delete never edits the text after the choice
        // is cleared.
        if (taken)
            return true;
    }
    return TvxSelectObject::eventFilter(watched, event);
}
