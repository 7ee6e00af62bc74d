/*
 * Keeps one record's tags in memory keyed by name, each stored, added or removed, and writes only
 * the differences through a tag service: a shared one when set, otherwise one built lazily on the
 * cache's connection. LoadFromDataSet fills stored entries first; a save runs WriteChanges and
 * then AcceptChanges, which ApplyChanges does in one step.
 */
#include "uTTagCacheManager.h"

#include "uTStringUtils.h"
#include "uTTagManger.h"
#include "uTvxEngine.h"

TTagCacheManager::TTagCacheManager(TClientConnection *connection) : m_connection(connection)
{
    // With no connection given, the current engine's is taken if an engine exists; otherwise
    // m_connection stays null.
    if (!m_connection && TvxEngine::Current())
        m_connection = TvxEngine::Current()->Connection();
}

TTagCacheManager::~TTagCacheManager() = default;

void TTagCacheManager::SetConnection(TClientConnection *connection)
{
    if (connection == m_connection)
        return;
    m_connection = connection;
    // The own tag service was built on the old connection, so it is dropped and TagManager
    // rebuilds it on the new one.
    m_ownManager.reset();
}

TTagManger *TTagCacheManager::TagManager()
{
    // A shared service takes precedence; the own one is created only on first use.
    if (m_sharedManager)
        return m_sharedManager;
    if (!m_ownManager)
        m_ownManager = std::make_unique<TTagManger>(m_connection);
    return m_ownManager.get();
}

void TTagCacheManager::SetOwner(int objectType, int objectId)
{
    m_objectType = objectType;
    m_objectId = objectId;
}

void TTagCacheManager::LoadFromDataSet(TClientDataSet *dataSet)
{
    if (!dataSet)
        return;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        auto row = NewConnectedObject<TvTerm_relationship>(m_connection);
        row->LoadFromDataSet(dataSet);
        const QString name = row->name();
        Add(name, std::make_unique<TTagCacheObject>(std::move(row), tsStored));
    }
}

void TTagCacheManager::AddTag(const QString &name)
{
    if (TTagCacheObject *entry = FindTag(name)) {
        // Adding a name marked removed just cancels the removal, since its link is still stored.
        if (entry->State == tsRemoved)
            entry->State = tsStored;
        return;
    }
    auto row = NewConnectedObject<TvTerm_relationship>(m_connection);
    row->SetID(-1);
    row->SetName(name);
    Add(name, std::make_unique<TTagCacheObject>(std::move(row), tsAdded));
}

void TTagCacheManager::AddTagsText(const QString &text)
{
    // The tag input joins listed names with ","; a listed name may itself hold a blank, so the
    // blank is not one of the separators.
    const QString separator = FindFirstContained(text, QStringLiteral(",!;!，!；"), QStringLiteral("!"));
    QStringList pieces;
    if (separator.isEmpty())
        pieces << text;
    else
        SplitString(text, separator, pieces);
    for (const QString &piece : std::as_const(pieces)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            AddTag(name);
    }
}

void TTagCacheManager::RemoveTag(const QString &name)
{
    TTagCacheObject *entry = FindTag(name);
    if (!entry)
        return;
    // An added entry never reached the database, so dropping it suffices; a stored one must stay
    // until its link is deleted.
    if (entry->State == tsAdded)
        Remove(name);
    else
        entry->State = tsRemoved;
}

QString TTagCacheManager::GetTagsText() const
{
    QStringList names;
    for (int i = 0; i < GetCount(); ++i)
        names << KeyAt(i);
    return names.join(QLatin1Char(','));
}

QList<TTagCacheManager::TWrittenChange> TTagCacheManager::WriteChanges()
{
    QList<TWrittenChange> changes;
    TTagManger *tags = nullptr;
    for (int i = GetCount() - 1; i >= 0; --i) {
        const TTagCacheObject *entry = GetItem(i);
        if (entry->State == tsStored)
            continue;
        // The service is fetched only once a changed entry is met, so a cache without changes
        // never creates one.
        if (!tags)
            tags = TagManager();
        const QString name = KeyAt(i);
        if (entry->State == tsAdded) {
            changes.append({name, tags->AddTag(m_objectType, m_objectId, name), false});
        } else {
            // Removed entries report the term_taxonomy_id they had; added ones report the id
            // AddTag returned, which AcceptChanges then stores on the row.
            const int termTaxonomyId = entry->GetRelationship()->term_taxonomy_id();
            tags->RemoveTagLink(m_objectType, m_objectId, termTaxonomyId);
            changes.append({name, termTaxonomyId, true});
        }
    }
    return changes;
}

void TTagCacheManager::AcceptChanges(const QList<TWrittenChange> &changes)
{
    for (const TWrittenChange &change : changes) {
        TTagCacheObject *entry = FindTag(change.name);
        // Entries no longer in the cache since WriteChanges are skipped.
        if (!entry)
            continue;
        if (change.removed) {
            Remove(change.name);
        } else {
            entry->GetRelationship()->SetTerm_taxonomy_id(change.termTaxonomyId);
            entry->State = tsStored;
        }
    }
}

void TTagCacheManager::ApplyChanges()
{
    AcceptChanges(WriteChanges());
}

void TTagCacheManager::RemoveAllTags(int objectType, int objectId)
{
    TagManager()->RemoveObjectTags(objectType, objectId);
}
