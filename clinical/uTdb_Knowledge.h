#pragma once

// Table TKnowledge: one knowledge article (rich text) with the key of its attached file.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter), then the
// display names the article's load joins in. The body is HTML, stored and read exactly.
#define KVS_TDB_KNOWLEDGE(X) \
    X(cID, Identity, _, ro) \
    X(cCatalogID, Integer, _, ro) \
    X(cTitle, Text, Title, rw) \
    X(cContent, Text, Content, rw, TTdbColumn::Untrimmed) \
    X(cCreatorID, Integer, CreatorID, rw) \
    X(cCreatDatetime, DateTime, CreatDatetime, rw) \
    X(cOperatorID, Integer, OperatorID, rw) \
    X(cOperatorDatetime, DateTime, OperatorDatetime, rw) \
    X(cFileID, Integer, FileID, rw) \
    X(cCreator, Text, Creator, rw, TTdbColumn::Joined) \
    X(cOperator, Text, Operator, rw, TTdbColumn::Joined)

namespace uTdb_Knowledge {
inline constexpr QLatin1String TableName{"TKnowledge"};
inline constexpr QLatin1String IdentityColumn{"cID"};
KVS_TDB_KNOWLEDGE(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_Knowledge

class Tdb_Knowledge : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_KNOWLEDGE(KVS_TDB_INDEX) };

    Tdb_Knowledge();

    KVS_TDB_KNOWLEDGE(KVS_TDB_ACCESSORS)
};
