/*
 * Describes TPatientKnowledge once, keyed by cID, and gives the single-row class and the list
 * class the same description.
 */
#include "uTdb_PatientKnowledge.h"

const TTdbTableDef &uTdb_PatientKnowledge::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_PATIENTKNOWLEDGE(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

Tdb_PatientKnowledge::Tdb_PatientKnowledge() : TTdbRecord(uTdb_PatientKnowledge::Table()) {}

Tdb_PatientKnowledges::Tdb_PatientKnowledges() : TTdbList(uTdb_PatientKnowledge::Table()) {}
