#pragma once

#include "uTOwningCacheManager.h"
#include "uTdb_TagList.h"

#include <memory>

//! One name of the tag list (table TTagList) that the operator picks tags from. A name is unique
//! among the rows.
class TTagList : public Tdb_TagList
{
public:
    //! Refuses a name another row has ("标签%s已存在。"), then inserts.
    void Insert() override;
    //! Refuses a name another row has, even when nothing changed, then updates.
    void Update() override;
    //! Whether a row other than the one with that key holds the name (letter case and trailing
    //! blanks ignored, as names were always compared).
    bool NameExists(const QString &name, int id);

private:
    void checkName();
};

class TTagLists : public Tdb_TagLists
{
};

//! The name cache of a tag list manager: one tag list object per row, keyed by its name.
class TTagListCacheManager : public TOwningCacheManager<TTagList>
{
public:
    bool Loaded = false;
};

//! The tag list manager: besides the generated list it owns a second list and the name cache,
//! which it loads when it is connected and keeps in step with its own saves and deletes.
class TTagListManager : public Tdb_TagListManager
{
public:
    TTagListManager();
    ~TTagListManager() override;

    //! Connects the manager and its list, then loads the name cache (unless loaded already).
    void Connect() override;

    TTagLists *TagLists() const { return m_tagLists.get(); }
    TTagListCacheManager *Cache() const { return m_cache.get(); }

    //! A new tag list object on the manager's connection, cleared; the caller owns it.
    std::unique_ptr<TTagList> NewTagList() const;
    //! Reads every row into the name cache unless it is loaded and force is false. A failed read
    //! leaves the cache empty and not loaded.
    void LoadAll(bool force);
    //! Refills the name cache from the rows of a dataset (empties it for nullptr).
    void LoadCache(TClientDataSet *dataSet);
    //! The cached tag of that name, or nullptr; the cache keeps it.
    TTagList *FindByName(const QString &name) const { return m_cache->Get(name); }
    //! Whether the cache holds the name under a key other than the given one.
    bool NameUsedByOther(const QString &name, int id) const;
    //! Stores a tag: the cached tag under the old name takes the new name and description and
    //! is updated (and recached under its new name); otherwise a new row is inserted and cached,
    //! and the tag passed in receives its key. Raises EDataError; the cache is then unchanged.
    void SaveTag(TTagList *tag, const QString &oldName);
    //! Deletes the row of that name and forgets it; records that carry the name keep their tags.
    void DeleteByName(const QString &name);

private:
    std::unique_ptr<TTagLists> m_tagLists;
    std::unique_ptr<TTagListCacheManager> m_cache;
};
