#pragma once

// Table TOrganzitionMember: one member group of the catering organisation: sex, age, activity level
// and head count.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_ORGANZITIONMEMBER(X) \
    X(cID, Identity, _, ro) \
    X(cSex, Integer, Sex, rw) \
    X(cAge, Integer, Age, rw) \
    X(cPAL, Text, PAL, rw) \
    X(cNum, Integer, Num, rw)

namespace uTdb_OrganzitionMember {
inline constexpr QLatin1String TableName{"TOrganzitionMember"};
inline constexpr QLatin1String IdentityColumn{"cID"};
KVS_TDB_ORGANZITIONMEMBER(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_OrganzitionMember

class Tdb_OrganzitionMember : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_ORGANZITIONMEMBER(KVS_TDB_INDEX) };

    Tdb_OrganzitionMember();

    KVS_TDB_ORGANZITIONMEMBER(KVS_TDB_ACCESSORS)
};

class Tdb_OrganzitionMembers : public TTdbList
{
public:
    Tdb_OrganzitionMembers();
};

class Tdb_OrganzitionMemberManager : public TTdbManager<Tdb_OrganzitionMembers>
{
};
