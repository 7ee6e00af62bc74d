#pragma once

#include "uTErrors.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

//! The error of a cache operation on a key that is not there.
class ECacheError : public EAppError
{
public:
    using EAppError::EAppError;
};

//! A cache entry that owns one object and carries a tag (-1 unless given).
template <typename T>
class TCustomCacheObject
{
public:
    explicit TCustomCacheObject(std::unique_ptr<T> obj, int tag = -1) : m_obj(std::move(obj)), m_tag(tag) {}
    virtual ~TCustomCacheObject() = default;
    TCustomCacheObject(const TCustomCacheObject &) = delete;
    TCustomCacheObject &operator=(const TCustomCacheObject &) = delete;

    T *Obj() const { return m_obj.get(); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

private:
    std::unique_ptr<T> m_obj;
    int m_tag;
};

//! A string-keyed cache of objects it does not own: removing an entry or clearing the cache
//! frees nothing; whoever made the objects frees them. Keys are compared exactly. Entries keep
//! the order in which they were added, so walking them by index is stable while the set of keys
//! does not change.
template <typename T>
class TCustomCacheManager
{
public:
    TCustomCacheManager() = default;
    virtual ~TCustomCacheManager() = default;
    TCustomCacheManager(const TCustomCacheManager &) = delete;
    TCustomCacheManager &operator=(const TCustomCacheManager &) = delete;

    //! Stores the object under the key; an entry already under that key is replaced.
    void Add(const QString &key, T *obj)
    {
        if (m_table.contains(key))
            m_keys.removeOne(key);
        m_table.insert(key, obj);
        m_keys.append(key);
    }
    //! The object under the key, or nullptr.
    T *Get(const QString &key) const { return m_table.value(key, nullptr); }
    bool Contains(const QString &key) const { return m_table.contains(key); }
    //! Forgets the entry (the object is not freed).
    void Remove(const QString &key)
    {
        if (m_table.remove(key))
            m_keys.removeOne(key);
    }
    //! Moves the object of the old key to the new key; raises ECacheError, changing nothing,
    //! when the old key is not there.
    void RenameKey(const QString &oldKey, const QString &newKey)
    {
        const auto it = m_table.constFind(oldKey);
        if (it == m_table.constEnd())
            throw ECacheError(QStringLiteral("Update old key[%1] is not exist!").arg(oldKey));
        T *obj = *it;
        Remove(oldKey);
        Add(newKey, obj);
    }
    //! Forgets every entry (the objects are not freed).
    void Clear()
    {
        m_table.clear();
        m_keys.clear();
    }
    int GetCount() const { return int(m_table.size()); }
    //! The key and object of the entry at 0 .. GetCount() - 1 in the order of adding.
    QString KeyAt(int index) const { return index >= 0 && index < m_keys.size() ? m_keys.at(index) : QString(); }
    T *ItemAt(int index) const { return index >= 0 && index < m_keys.size() ? Get(m_keys.at(index)) : nullptr; }

private:
    QHash<QString, T *> m_table;
    QList<QString> m_keys;
};

class TDataObjectRoot;

//! The local service's cache of shared managers, keyed by class name.
class TCustomObjectCacheManager : public TCustomCacheManager<TDataObjectRoot>
{
};
