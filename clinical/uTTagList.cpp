/*
 * Keeps tag list names unique and mirrors the table in a name-keyed cache that the manager owns.
 * TTagList checks the name against the table before each insert or update. The manager connects
 * its second list and loads every row into the cache once. Saves and deletes then change the row
 * first and the cache after it, so the two stay in step; LoadAll(true) rereads the table.
 */
#include "uTTagList.h"

#include "uTObjectHelpers.h"
#include "uTSqlUtils.h"

void TTagList::checkName()
{
    // Passing the record's own key leaves its own row out, so an update that keeps the name passes
    // while a second row with that name is refused.
    if (NameExists(cName(), ID()))
        throw EDataError(EDataError::Category::Duplicate, QStringLiteral("标签%1已存在。").arg(cName()));
}

bool TTagList::NameExists(const QString &name, int id)
{
    return ValueExists(Connection(), uTdb_TagList::TableName, uTdb_TagList::cName, name, -1, id, QString(),
                       uTdb_TagList::cID);
}

void TTagList::Insert()
{
    // The check runs before the base write, so a duplicate throws EDataError and nothing is
    // written.
    checkName();
    Tdb_TagList::Insert();
}

void TTagList::Update()
{
    checkName();
    Tdb_TagList::Update();
}

TTagListManager::TTagListManager()
    : m_tagLists(std::make_unique<TTagLists>()), m_cache(std::make_unique<TTagListCacheManager>())
{
}

TTagListManager::~TTagListManager()
{
    m_cache.reset();
    m_tagLists.reset();
}

void TTagListManager::Connect()
{
    // The list gets the manager's connection only after the base Connect, and LoadAll(false) fills
    // the cache once, so a second Connect does not reread.
    Tdb_TagListManager::Connect();
    m_tagLists->SetConnection(Connection());
    m_tagLists->Connect();
    LoadAll(false);
}

std::unique_ptr<TTagList> TTagListManager::NewTagList() const
{
    auto tag = NewConnectedObject<TTagList>(Connection());
    tag->Clear();
    return tag;
}

void TTagListManager::LoadAll(bool force)
{
    // force set to true rereads even a loaded cache.
    if (!force && m_cache->Loaded)
        return;
    // Open returns 0 on success; any other result empties the cache and leaves Loaded false.
    if (m_tagLists->Open() == 0)
        LoadCache(m_tagLists->DataSet());
    else
        LoadCache(nullptr);
    // The dataset is closed on both paths; the cache keeps its own objects, so the rows are not
    // needed afterwards.
    m_tagLists->DataSet()->Close();
}

void TTagListManager::LoadCache(TClientDataSet *dataSet)
{
    m_cache->Clear();
    // Loaded is cleared before the fill, so an exception in the loop leaves it false.
    m_cache->Loaded = false;
    if (!dataSet)
        return;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        auto tag = NewTagList();
        tag->LoadFromDataSet(dataSet);
        // The key is copied before the object is moved into the cache.
        const QString name = tag->cName();
        m_cache->Add(name, std::move(tag));
    }
    m_cache->Loaded = true;
}

bool TTagListManager::NameUsedByOther(const QString &name, int id) const
{
    const TTagList *tag = FindByName(name);
    // An unknown name gives false, and a cached tag whose key equals id is the caller's own.
    return tag && tag->ID() != id;
}

void TTagListManager::SaveTag(TTagList *tag, const QString &oldName)
{
    if (TTagList *cached = FindByName(oldName)) {
        // The row is written before the cache moves, so that a refused name (or any failure)
        // leaves the cache as it was.
        const QString name = cached->cName();
        const QString desc = cached->cDesc();
        cached->SetName(tag->cName());
        cached->SetDesc(tag->cDesc());
        try {
            cached->Update();
        } catch (...) {
            cached->SetName(name);
            cached->SetDesc(desc);
            // SetModified(false) clears the change mark left by restoring the old values, so the
            // cached object does not look edited.
            cached->SetModified(false);
            throw;
        }
        // The key moves only when the name changed, e.g. saving "A" as "B" rekeys the entry from
        // "A" to "B".
        if (oldName != cached->cName())
            m_cache->RenameKey(oldName, cached->cName());
        return;
    }
    // A fresh object is inserted instead of the caller's, so the cache owns it and the caller only
    // receives the new key.
    auto added = NewTagList();
    added->SetName(tag->cName());
    added->SetDesc(tag->cDesc());
    added->Insert();
    tag->SetID(added->ID());
    const QString name = added->cName();
    m_cache->Add(name, std::move(added));
}

void TTagListManager::DeleteByName(const QString &name)
{
    TTagList *tag = FindByName(name);
    if (!tag)
        return;
    // The cache entry is removed only after the row delete returns, so a failed delete leaves the
    // tag cached.
    tag->Tdb_TagList::Delete();
    m_cache->Remove(name);
}
