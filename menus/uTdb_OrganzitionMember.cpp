/*
 * Builds the shared description of the member group table, keyed on cID, and binds the record and
 * list classes to it.
 */
#include "uTdb_OrganzitionMember.h"

const TTdbTableDef &uTdb_OrganzitionMember::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_ORGANZITIONMEMBER(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

Tdb_OrganzitionMember::Tdb_OrganzitionMember() : TTdbRecord(uTdb_OrganzitionMember::Table()) {}

Tdb_OrganzitionMembers::Tdb_OrganzitionMembers() : TTdbList(uTdb_OrganzitionMember::Table()) {}
