#pragma once

// Table TPatientKnowledge: one knowledge article handed out to a patient, with the attachment given
// at that time.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter), then what the
// hand-out's load and list join in: the display names, the patient, the article's current title,
// body (HTML, read exactly) and attachment.
#define KVS_TDB_PATIENTKNOWLEDGE(X) \
    X(cID, Identity, _, ro) \
    X(cPatientID, Integer, PatientID, rw) \
    X(cKnowledgeID, Integer, KnowledgeID, rw) \
    X(cCreatorID, Integer, CreatorID, rw) \
    X(cCreatDatetime, DateTime, _, ro) \
    X(cOperatorID, Integer, OperatorID, rw) \
    X(cOperatorDatetime, DateTime, _, ro) \
    X(cFileID, Integer, FileID, rw) \
    X(cCreator, Text, _, ro, TTdbColumn::Joined) \
    X(cOperator, Text, _, ro, TTdbColumn::Joined) \
    X(cName, Text, _, ro, TTdbColumn::Joined) \
    X(cTitle, Text, _, ro, TTdbColumn::Joined) \
    X(cContent, Text, _, ro, TTdbColumn::Joined | TTdbColumn::Untrimmed) \
    X(originalFileID, Integer, _, ro, TTdbColumn::Joined, -1)

namespace uTdb_PatientKnowledge {
inline constexpr QLatin1String TableName{"TPatientKnowledge"};
inline constexpr QLatin1String IdentityColumn{"cID"};
KVS_TDB_PATIENTKNOWLEDGE(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_PatientKnowledge

class Tdb_PatientKnowledge : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_PATIENTKNOWLEDGE(KVS_TDB_INDEX) };

    Tdb_PatientKnowledge();

    KVS_TDB_PATIENTKNOWLEDGE(KVS_TDB_ACCESSORS)
};

class Tdb_PatientKnowledges : public TTdbList
{
public:
    Tdb_PatientKnowledges();
};

class Tdb_PatientKnowledgeManager : public TTdbManager<Tdb_PatientKnowledges>
{
};
