#include "wTvxSelectObject.h"

#include "uTControls.h"
#include "uTMessages.h"
#include "uTvxBaseObject.h"
#include "uTvxEngine.h"

#include <QComboBox>
#include <QFocusEvent>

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

bool TvxComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // The drop-down list takes the focus for a moment; only a move to another control is a leave.
    if (watched == m_combo && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        ComboExit();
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
        if (m_combo->itemData(i).toInt() != SpecialItem
            && QString::compare(m_combo->itemText(i).trimmed(), wanted, Qt::CaseInsensitive) == 0) {
            m_combo->setCurrentIndex(i);
            return;
        }
    }
    if (m_combo->isEditable()) {
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(wanted);
        return;
    }
    int at = m_combo->count();
    if (at > 0 && m_combo->itemData(at - 1).toInt() == SpecialItem && m_style == 1)
        --at;
    m_combo->insertItem(at, wanted, -1);
    m_combo->setCurrentIndex(at);
}

QString TvxComboBox::Text() const
{
    if (!m_combo)
        return QString();
    if (m_combo->currentIndex() >= 0 && m_combo->currentData().toInt() == SpecialItem
        && m_combo->currentText() == m_combo->itemText(m_combo->currentIndex()))
        return QString();
    return m_combo->currentText().trimmed();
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

TvxComboBox_Query::TvxComboBox_Query(QComboBox *combo, const QString &sql, const QString &keyField,
                                     const QString &nameField, const QString &codeField)
    : TvxComboBox(combo, 1), m_sql(sql.trimmed()), m_keyField(keyField.trimmed()), m_nameField(nameField.trimmed()),
      m_codeField(codeField.trimmed())
{
    takeOver();
}

void TvxComboBox_Query::FillList()
{
    QComboBox *combo = Combo();
    if (!combo)
        return;
    combo->clear();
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
    } catch (const std::exception &e) {
        combo->clear();
        ShowError(CaptionOf(combo), QStringLiteral("读取选择列表"), e);
    }
}

bool TvxComboBox_Query::TextIsKnown() const
{
    QComboBox *combo = Combo();
    if (!combo)
        return true;
    const QString text = combo->currentText().trimmed();
    if (text.isEmpty())
        return true;
    for (int i = 0; i < combo->count(); ++i)
        if (QString::compare(combo->itemText(i), text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TvxComboBox_Query::ComboExit()
{
    QComboBox *combo = Combo();
    // The message box takes the focus from the combo once more: that leave is not checked again.
    if (!combo || m_exiting || TextIsKnown())
        return;
    m_exiting = true;
    ++m_refusals;
    Messages().Show(TMessageSink::Kind::Information, CaptionOf(combo), QStringLiteral("所输入的信息不存在！"));
    if (combo->isEnabled() && combo->isVisible() && combo->focusPolicy() != Qt::NoFocus)
        combo->setFocus(Qt::OtherFocusReason);
    m_exiting = false;
}

std::unique_ptr<TDataObjectRoot> TvxComboBox_Query::GetObject()
{
    throw EControlError(QStringLiteral("此类不提供[getObject]方法"));
}
