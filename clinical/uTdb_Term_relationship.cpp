/*
 * Describes the link table, whose key is the three columns object_id, term_taxonomy_id and
 * object_type together; the record and list classes share this description.
 */
#include "uTdb_Term_relationship.h"

const TTdbTableDef &uTdb_Term_relationship::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_TERM_RELATIONSHIP(KVS_TDB_COLUMN)},
                                  {QStringLiteral("object_id"), QStringLiteral("term_taxonomy_id"), QStringLiteral("object_type")});
    return def;
}

Tdb_Term_relationship::Tdb_Term_relationship() : TTdbRecord(uTdb_Term_relationship::Table()) {}

Tdb_Term_relationships::Tdb_Term_relationships() : TTdbList(uTdb_Term_relationship::Table()) {}
