#pragma once

#include "uTOwningCacheManager.h"
#include "uTvTerm_relationship.h"

#include <QList>
#include <memory>

class TClientConnection;
class TClientDataSet;
class TTagManger;

//! Where one tag of a record being edited stands against the database.
enum TTagCacheState : unsigned char {
    tsAdded = 1,     //!< added by the operator, not stored yet (term_taxonomy_id -1)
    tsRemoved = 3,   //!< stored, marked by the operator for removal
    tsStored = 255,  //!< the link exists in the database
};

//! One tag of the record being edited: its view row and its state.
class TTagCacheObject : public TCustomCacheObject<TvTerm_relationship>
{
public:
    TTagCacheObject(std::unique_ptr<TvTerm_relationship> row, TTagCacheState state)
        : TCustomCacheObject(std::move(row)), State(state)
    {
    }
    TvTerm_relationship *GetRelationship() const { return Obj(); }

    TTagCacheState State;
};

//! The tag set of one record while it is edited: filled from the stored links, it records the
//! operator's additions and removals without touching the database and writes the differences
//! through the tag service when the record is saved. Entries are keyed by the exact tag name.
class TTagCacheManager : public TOwningCacheManager<TTagCacheObject>
{
public:
    //! A change written by WriteChanges, to be taken over by AcceptChanges.
    struct TWrittenChange
    {
        QString name;
        int termTaxonomyId;
        bool removed;
    };

    //! The cache writes through its own tag service on this connection (the engine's when none
    //! is given), unless SetTagManager hands it a shared one.
    explicit TTagCacheManager(TClientConnection *connection = nullptr);
    ~TTagCacheManager() override;

    void SetConnection(TClientConnection *connection);
    //! A tag service kept by someone else (not owned); nullptr returns to the cache's own.
    void SetTagManager(TTagManger *manager) { m_sharedManager = manager; }
    TTagManger *TagManager();

    void SetOwner(int objectType, int objectId);
    int ObjectType() const { return m_objectType; }
    int ObjectID() const { return m_objectId; }

    //! Adds one stored entry per row of a dataset of vTerm_relationships rows (nothing for
    //! nullptr); the cache is not emptied first.
    void LoadFromDataSet(TClientDataSet *dataSet);
    //! A new name becomes an added entry; a removed entry is stored again; otherwise nothing.
    void AddTag(const QString &name);
    //! Splits a text of tag names and adds each. The names are separated by the first of ",",
    //! ";", "，", "；" that occurs in the text; a blank never separates, so a name with a blank
    //! in it stays one tag. Pieces are trimmed and empty ones skipped.
    void AddTagsText(const QString &text);
    //! An added entry is dropped; a stored one is marked removed.
    void RemoveTag(const QString &name);

    TTagCacheObject *FindTag(const QString &name) const { return Get(name); }
    TTagCacheObject *GetItem(int index) const { return ItemAt(index); }
    //! The names of all entries joined by ",".
    QString GetTagsText() const;

    //! Writes the differences for the owner and takes them over: added entries become stored
    //! (with their term_taxonomy_id), removed entries are dropped. Raises EDataError; the cache
    //! is then unchanged.
    void ApplyChanges();
    //! The first half of ApplyChanges for a save that runs in a transaction: writes the
    //! differences (from the last entry to the first) and leaves the cache as it is, so that a
    //! rolled-back save can be tried again with the same changes.
    QList<TWrittenChange> WriteChanges();
    //! The second half, once the transaction is committed.
    void AcceptChanges(const QList<TWrittenChange> &changes);

    //! Deletes every stored link of that record through the tag service; the cache is unchanged.
    void RemoveAllTags(int objectType, int objectId);

private:
    TClientConnection *m_connection;
    TTagManger *m_sharedManager = nullptr;
    std::unique_ptr<TTagManger> m_ownManager;
    int m_objectType = 0;
    int m_objectId = -1;
};
