#pragma once

#include "uTdbTable.h"

#include <exception>
#include <memory>
#include <vector>

// Columns in the table's order.
#define KVS_TDB_BASESYSTEMDICTIONARY(X) \
    X(cID, Identity, _, ro)             \
    X(cCode, Text, _, no)               \
    X(cMemo, Text, _, no)               \
    X(cName, Text, _, no)               \
    X(cType, Text, _, no)

namespace uTBaseSystemDictionary {
const TTdbTableDef &Table();
} // namespace uTBaseSystemDictionary

//! One item of a data dictionary type (table BaseSystemDictionary): code, name, memo and the
//! type code it belongs to. Items are deleted outright.
class TBaseSystemDictionary : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BASESYSTEMDICTIONARY(KVS_TDB_INDEX) };
    TBaseSystemDictionary();
    void Connect() override;
    //! A cleared item has the key 0 (not -1): it is not stored.
    void Clear() override;
    //! Reads the item of the key; without a row nothing changes.
    void Load() override;
    //! Refuses a code another item of the same type holds ("编码重复，请重新输入编码。").
    void Insert() override;
    //! Writes the item (whether changed or not) after the same code check.
    void Update() override;
    void Delete() override;

    KVS_TDB_FIELD(Text, Code, SetCode, cCode)
    KVS_TDB_FIELD(Text, Name, SetName, cName)
    KVS_TDB_FIELD(Text, Memo, SetMemo, cMemo)
    KVS_TDB_FIELD(Text, DictType, SetDictType, cType)

private:
    void checkCode();
};

using TBaseSystemDictionaryList = std::vector<std::unique_ptr<TBaseSystemDictionary>>;

//! The items of one dictionary type.
class TBaseSystemDictionaryManager : public TvxBaseObject
{
public:
    TBaseSystemDictionaryManager(const QString &typeCode = QString(), const QString &typeName = QString(),
                                 bool isSystem = false);
    void Connect() override;

    QString DictType() const { return m_typeCode; }
    QString TypeName() const { return m_typeName; }
    bool IsSystem() const { return m_isSystem; }
    TBaseSystemDictionaryList &Items() { return m_items; }

    //! A new item of this type appended to Items; its index, -1 on failure.
    int AddItem();
    //! The next three-digit item code ("001" for the first); empty once it would reach 1000.
    //! Raises when the type's largest code is not a number.
    QString GetNextCode();
    //! Refills Items (codes, names and memos trimmed) in the order the items were entered;
    //! false, with Items empty, when they cannot be read (LoadError says why).
    bool LoadItems();
    //! The error the last LoadItems failed on; null after a success.
    std::exception_ptr LoadError() const { return m_loadError; }

private:
    QString m_typeCode;
    QString m_typeName;
    bool m_isSystem;
    TBaseSystemDictionaryList m_items;
    std::exception_ptr m_loadError;
};

//! The dictionary types (table BaseSystemDictionaries).
class TBaseSystemDictionarysManager : public TvxBaseObject
{
public:
    TBaseSystemDictionarysManager();
    void Connect() override;

    std::unique_ptr<TBaseSystemDictionary> NewDictionaryItem();
    std::unique_ptr<TBaseSystemDictionaryManager> GetDictionaryManager(const QString &typeCode, const QString &typeName,
                                                                       bool isSystem);
    //! One manager per type, in the order of their codes; a list that cannot be read raises.
    std::vector<std::unique_ptr<TBaseSystemDictionaryManager>> GetTypes();
    //! The items of a type (type codes compared without regard to letter case; every item when
    //! the code is blank), in the order they were entered; raises when they cannot be read.
    TBaseSystemDictionaryList GetItemsOfType(const QString &typeCode);
    void AddType(const QString &typeName, const QString &typeCode);
    //! Deletes a type unless it is a system type; its items stay.
    void DeleteType(const QString &typeCode);
    //! The number of items of a type.
    int ItemCount(const QString &typeCode);
};
