/*
 * Keeps the member groups in memory and turns them into the single group DRIs row. SaveMembers and
 * RecomputeGroupDRIs both end in writeGroupRow. It first forms head-count-weighted means of every
 * Float column of the standard rows matched to the groups not flagged for deletion. It then writes
 * the members (on save only), the group row and the head count setting in one transaction, and
 * puts save states and the setting back on any failure.
 */
#include "uTOrganzitionMember.h"

#include "uTDRIs.h"
#include "uTSystemLog.h"
#include "uTvxEngine.h"
#include "uTvxSystemSettings.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kMemberSetting = QStringLiteral("ORGANIZATION_MEMBER");

//! The group row: a DRIs row whose numbers are set by column while the means are formed.
class TGroupDRIs : public TDRIs
{
public:
    // Sets a value by column index, so the mean loop can fill each Float column without a named
    // setter.
    void SetColumn(int column, const QVariant &value) { SetValue(column, value); }
};

//! Half to even, as the group row has always been rounded (qRound would round halves up).
int roundHalfEven(double value)
{
    // std::nearbyint follows the default round-to-nearest-even mode: 20.5 gives 20, 21.5 gives 22.
    return int(std::nearbyint(value));
}

} // namespace

QString TOrganzitionMember::GetSexText() const
{
    switch (cSex()) {
    case 1:
        return QStringLiteral("男");
    case 2:
        return QStringLiteral("女");
    default:
        return QString();
    }
}

TOrganzitionMember *TOrganzitionMembers::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

TOrganzitionMemberManager::TOrganzitionMemberManager() : m_members(std::make_unique<TOrganzitionMembers>()) {}

TOrganzitionMemberManager::~TOrganzitionMemberManager() = default;

void TOrganzitionMemberManager::Connect()
{
    Tdb_OrganzitionMemberManager::Connect();
    m_members->SetConnection(Connection());
    m_members->Connect();
}

std::unique_ptr<TOrganzitionMember> TOrganzitionMemberManager::NewOrganzitionMember()
{
    auto m = NewConnectedObject<TOrganzitionMember>(Connection());
    m->Clear();
    return m;
}

int TOrganzitionMemberManager::AddMember()
{
    m_members->m_items.push_back(NewOrganzitionMember());
    return int(m_members->m_items.size()) - 1;
}

void TOrganzitionMemberManager::LoadMembers()
{
    m_members->m_items.clear();
    if (m_members->Open() != 0)
        return;
    TClientDataSet *ds = m_members->DataSet();
    const bool any = !ds->Eof();
    for (; !ds->Eof(); ds->Next())
        m_members->m_items[size_t(AddMember())]->LoadFromDataSet(ds);
    ds->Close();
    // The flag is set only when a row was read, so with no stored groups RecomputeGroupDRIs loads
    // again on its next call.
    if (any)
        m_loaded = true;
}

void TOrganzitionMemberManager::SaveMembers(QString &message)
{
    writeGroupRow(true, message);
}

void TOrganzitionMemberManager::RecomputeGroupDRIs(QString &message)
{
    if (!m_loaded)
        LoadMembers();
    writeGroupRow(false, message);
}

void TOrganzitionMemberManager::writeGroupRow(bool withMembers, QString &message)
{
    message.clear();
    auto &items = m_members->m_items;
    auto dris = NewConnectedObject<TDRIsManager>(Connection());

    // The means, from the groups that will stay, before anything is written.
    const TTdbTableDef &def = uTDRIs::Table();
    QList<int> numbers;
    for (int c = 0; c < def.ColumnCount(); ++c) {
        if (def.Kind(c) == TTdbKind::Float)
            numbers << c;
    }
    QList<double> sums(numbers.size(), 0.0);
    long long ageSum = 0;
    int total = 0;
    QStringList unmatched;
    for (const auto &m : items) {
        if (m->DeleteFlag())
            continue;
        const auto row = dris->FindByTypeAgePAL(m->cSex(), m->cAge(), m->cPAL());
        // A negative ID is how an unmatched lookup comes back; the group is named in the message
        // and adds nothing to the sums.
        if (row->ID() < 0) {
            unmatched << QStringLiteral("%1岁%2的DRIs资料没有找到，没有参与计算。").arg(m->cAge()).arg(m->GetSexText());
            continue;
        }
        LogDebugFmt(QStringLiteral("%d岁%s,DRIs:id=[%d],Age_min=[%d],PAL=[%s],cEncal=[%f]"), m->cAge(), m->GetSexText(), row->ID(),
                    row->cAge_min(), row->cPAL(), row->cEncal());
        ageSum += qint64(m->cNum()) * row->cAge_min();
        for (int i = 0; i < numbers.size(); ++i)
            sums[i] += m->cNum() * row->AsFloat(numbers[i]);
        total += m->cNum();
    }
    // Also reached when every matched group has a head count of zero; nothing has been written
    // yet, and the error lists the unmatched groups.
    if (total <= 0) {
        throw EDataError(EDataError::Category::Other,
                         QStringLiteral("没有一组团体成员找到对应的DRIs资料，团体DRIs无法计算，没有保存。")
                             + (unmatched.isEmpty() ? QString() : QStringLiteral("\r\n") + unmatched.join(QStringLiteral("\r\n"))));
    }

    auto group = NewConnectedObject<TGroupDRIs>(Connection());
    group->Clear();
    const auto current = dris->GetByType(dtGroup);
    // Carries the existing group row's ID over to the new object; a missing row or negative ID
    // leaves the cleared ID.
    if (current && current->ID() >= 0)
        group->SetID(current->ID());
    group->SetType(dtGroup);
    // 2 people aged 20 and 2 aged 21 give 82 / 4 = 20.5, stored as 20.
    group->SetAge_min(roundHalfEven(double(ageSum) / total));
    group->SetAge_max(0);
    group->SetPL(QStringLiteral("%1人").arg(total));
    group->SetPAL(QString());
    group->SetRVp(QStringLiteral("0"));
    group->SetRVf(QStringLiteral("0"));
    for (int i = 0; i < numbers.size(); ++i) {
        const double mean = sums[i] / total;
        // Only energy is rounded to a whole number; every other column keeps the exact mean.
        group->SetColumn(numbers[i], numbers[i] == int(TDRIs::Col::cEncal) ? double(roundHalfEven(mean)) : mean);
    }

    TvxEngine *engine = TvxEngine::Current();
    // The settings are used only when the current engine runs on this connection; otherwise no
    // head count is written and the message says so.
    TvxSystemSettings *settings = engine && engine->Connection() == Connection() ? engine->Settings() : nullptr;
    if (settings)
        settings->EnsureLoaded();
    TSystemSettingValue *setting = settings ? settings->Find(kMemberSetting) : nullptr;
    const QString settingBefore = setting ? setting->Value() : QString();

    // Members, group row and head count stand or fall together; a rolled back save leaves the
    // groups pending, so that the next save writes them again.
    const TChildStates states = SaveChildStates(items);
    try {
        TTransactionGuard guard(Connection());
        if (withMembers)
            SaveChildren(items);
        if (group->Stored())
            group->Update();
        else
            group->Insert();
        // A refused head count write throws, so Commit is never reached and the members and group
        // row go with it.
        if (setting && !settings->SetValue(kMemberSetting, QString::number(total)))
            throw EDataError(EDataError::Category::Other, QStringLiteral("团体成员人数（%1）保存失败。").arg(kMemberSetting));
        guard.Commit();
    } catch (...) {
        RestoreChildStates(items, states);
        // Puts back the value held before and clears the modified mark, so the failed count is not
        // written later.
        if (setting && setting->Value() != settingBefore) {
            setting->SetValue(settingBefore);
            setting->SetModified(false);
        }
        throw;
    }
    if (withMembers) {
        // Flagged groups leave the list only after a commit; after a failure they stay for the
        // next save.
        items.erase(std::remove_if(items.begin(), items.end(), [](const auto &m) { return m->DeleteFlag(); }), items.end());
        m_loaded = true;
    }
    message = unmatched.join(QStringLiteral("\r\n"));
    if (!setting)
        message += (message.isEmpty() ? QString() : QStringLiteral("\r\n"))
                   + QStringLiteral("系统设置 %1 不存在，团体人数没有记录。").arg(kMemberSetting);
}
