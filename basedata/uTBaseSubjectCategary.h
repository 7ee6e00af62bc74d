#pragma once

#include "uTdbTable.h"

#include <memory>

// Columns in the table's order.
#define KVS_TDB_BASESUBJECTCATEGARY(X)                     \
    X(cID, Identity, _, ro)                                \
    X(cParentID, Integer, ParentID, rw)                    \
    X(cIsLeafNode, Integer, IsLeafNode, rw)                \
    X(cCode, Text, Code, rw)                               \
    X(cName, Text, Name, rw)                               \
    X(cMnemonicCode, Text, MnemonicCode, rw)               \
    X(cDesc, Text, Desc, rw)                               \
    X(cDirection, Integer, Direction, rw)                  \
    X(cRedAccepted, Boolean, RedAccepted, rw)              \
    X(cDeleteFlag, Boolean, Deleted, rw)                   \
    X(cAscriptionCount, Integer, AscriptionCount, rw)

namespace uTBaseSubjectCategary {
const TTdbTableDef &Table();
} // namespace uTBaseSubjectCategary

//! One node of the subject catalogue (BaseSubjectCategary): code, name, balance direction and
//! whether red entries are accepted. Kept with a soft delete that gives the code a deletion
//! prefix. Insert and Update write only when Modified; each operation answers false on failure.
class TBaseSubjectCategary : public TTdbRecordOf<TDataObject>
{
public:
    enum class Col { KVS_TDB_BASESUBJECTCATEGARY(KVS_TDB_INDEX) };
    TBaseSubjectCategary();
    //! False (ID -1) when no row has the key.
    bool Load() override;
    bool Insert() override;
    bool Update() override;
    bool Delete() override;

    KVS_TDB_BASESUBJECTCATEGARY(KVS_TDB_ACCESSORS)
};

//! The live subjects in code order.
class TBaseSubjectCategarys : public TContainerObject
{
public:
    TBaseSubjectCategarys();
    int GetRecordCount() override;
    int Open() override;
};

//! Owns one list of subjects.
class TBaseSubjectCategaryManager : public TBaseObject
{
public:
    TBaseSubjectCategaryManager();
    void Connect() override;
    TBaseSubjectCategarys *Subjects() const { return m_subjects.get(); }

private:
    std::unique_ptr<TBaseSubjectCategarys> m_subjects;
};
