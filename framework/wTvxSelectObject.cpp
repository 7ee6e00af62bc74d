#include "wTvxSelectObject.h"

#include "uTMessages.h"
#include "uTvxBaseObject.h"

#include <QComboBox>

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
    if (m_style == 2)
        m_combo->setEditable(false);
    FillList();
}

void TvxComboBox::ComboSelect()
{
    if (OnChange)
        OnChange(m_combo);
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
