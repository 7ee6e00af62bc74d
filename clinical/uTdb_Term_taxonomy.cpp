/*
 * Describes TTerm_taxonomy once, keyed by term_taxonomy_id, and shares it between the entry record
 * and its list.
 */
#include "uTdb_Term_taxonomy.h"

const TTdbTableDef &uTdb_Term_taxonomy::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_TERM_TAXONOMY(KVS_TDB_COLUMN)},
                                  {QStringLiteral("term_taxonomy_id")});
    return def;
}

Tdb_Term_taxonomy::Tdb_Term_taxonomy() : TTdbRecord(uTdb_Term_taxonomy::Table()) {}

Tdb_Term_taxonomys::Tdb_Term_taxonomys() : TTdbList(uTdb_Term_taxonomy::Table()) {}
