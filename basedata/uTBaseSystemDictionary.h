#pragma once

#include "uTvxBaseObject.h"

#include <memory>
#include <vector>

//! One item of a data dictionary type (table BaseSystemDictionary): code, name, memo and the
//! type code it belongs to. Items are deleted outright.
class TBaseSystemDictionary : public TvxDataObject
{
public:
    TBaseSystemDictionary();
    void Connect() override;
    //! A cleared item has the key 0 (not -1): it is not stored.
    void Clear() override;
    void Load() override;
    //! Refuses a code another item of the same type holds ("编码重复，请重新输入编码。").
    void Insert() override;
    void Update() override;
    void Delete() override;

    QString Code() const { return m_code; }
    QString Name() const { return m_name; }
    QString Memo() const { return m_memo; }
    QString DictType() const { return m_type; }
    void SetCode(const QString &v) { Assign(m_code, v); }
    void SetName(const QString &v) { Assign(m_name, v); }
    void SetMemo(const QString &v) { Assign(m_memo, v); }
    void SetDictType(const QString &v) { Assign(m_type, v); }
    //! Fills the item from the current row of a dataset (texts trimmed when asked).
    void ReadRow(const TClientDataSet *ds, bool trim);

private:
    void checkCode();
    QString m_code, m_name, m_memo, m_type;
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
    //! Refills Items (codes, names and memos trimmed) in the order the items were entered.
    bool LoadItems();

private:
    QString m_typeCode;
    QString m_typeName;
    bool m_isSystem;
    TBaseSystemDictionaryList m_items;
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
    //! One manager per type; empty when there is none or the query fails.
    std::vector<std::unique_ptr<TBaseSystemDictionaryManager>> GetTypes();
    //! The items of a type (type codes compared without regard to letter case; every item when
    //! the code is blank), in the order they were entered; empty when none or on failure.
    TBaseSystemDictionaryList GetItemsOfType(const QString &typeCode);
    void AddType(const QString &typeName, const QString &typeCode);
    //! Deletes a type unless it is a system type; its items stay.
    void DeleteType(const QString &typeCode);
    //! The number of items of a type.
    int ItemCount(const QString &typeCode);
};
