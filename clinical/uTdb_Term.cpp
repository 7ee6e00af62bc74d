/*
 * Describes TTerms once, keyed by term_id, for the term record class.
 */
#include "uTdb_Term.h"

const TTdbTableDef &uTdb_Term::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_TERM(KVS_TDB_COLUMN)}, {QStringLiteral("term_id")});
    return def;
}

Tdb_Term::Tdb_Term() : TTdbRecord(uTdb_Term::Table()) {}
