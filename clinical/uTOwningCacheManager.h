#pragma once

#include "uTCacheManager.h"

#include <algorithm>
#include <memory>
#include <vector>

//! A string-keyed cache that owns its objects: removing an entry, replacing it or clearing the
//! cache frees them. Keys are compared exactly and keep the order in which they were added.
template <typename T>
class TOwningCacheManager
{
public:
    virtual ~TOwningCacheManager() = default;

    //! Stores the object under the key (an object already there is freed); answers it.
    T *Add(const QString &key, std::unique_ptr<T> obj)
    {
        Remove(key);
        T *raw = obj.get();
        m_owned.push_back(std::move(obj));
        m_index.Add(key, raw);
        return raw;
    }
    T *Get(const QString &key) const { return m_index.Get(key); }
    bool Contains(const QString &key) const { return m_index.Contains(key); }
    //! Forgets the entry and frees its object.
    void Remove(const QString &key)
    {
        T *obj = m_index.Get(key);
        if (!obj)
            return;
        m_index.Remove(key);
        m_owned.erase(std::find_if(m_owned.begin(), m_owned.end(), [obj](const auto &p) { return p.get() == obj; }));
    }
    //! Moves the object of the old key to the new key; raises ECacheError, changing nothing, when
    //! the old key is not there. An object already under the new key is freed.
    void RenameKey(const QString &oldKey, const QString &newKey)
    {
        if (oldKey == newKey && Contains(oldKey))
            return;
        T *obj = Get(oldKey);
        if (obj && Contains(newKey))
            Remove(newKey);
        m_index.RenameKey(oldKey, newKey);
    }
    void Clear()
    {
        m_index.Clear();
        m_owned.clear();
    }
    int GetCount() const { return m_index.GetCount(); }
    QString KeyAt(int index) const { return m_index.KeyAt(index); }
    T *ItemAt(int index) const { return m_index.ItemAt(index); }

private:
    TCustomCacheManager<T> m_index;
    std::vector<std::unique_ptr<T>> m_owned;
};
