/*
 * Describes the view vTerm_relationships with an empty key list, for the view's read-only row and
 * list classes.
 */
#include "uTdb_vTerm_relationship.h"

const TTdbTableDef &uTdb_vTerm_relationship::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_VTERM_RELATIONSHIP(KVS_TDB_COLUMN)}, {});
    return def;
}

Tdb_vTerm_relationship::Tdb_vTerm_relationship() : TTdbRecord(uTdb_vTerm_relationship::Table()) {}

Tdb_vTerm_relationships::Tdb_vTerm_relationships() : TTdbList(uTdb_vTerm_relationship::Table()) {}
