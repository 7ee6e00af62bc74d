#pragma once

// Table TFiles: one stored file; its contents (object_Data) are read and written by the business
// class.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_FILE(X) \
    X(object_id, Identity, _, ro) \
    X(object_key, Text, _, ro) \
    X(cFileName, Text, _, ro) \
    X(object_Data, Blob, _, ro) \
    X(cOperateDate, DateTime, _, ro) \
    X(cOperatorID, Integer, _, ro)

namespace uTdb_File {
inline constexpr QLatin1String TableName{"TFiles"};
inline constexpr QLatin1String IdentityColumn{"object_id"};
KVS_TDB_FILE(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_File

class Tdb_File : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_FILE(KVS_TDB_INDEX) };

    Tdb_File();

    KVS_TDB_FILE(KVS_TDB_ACCESSORS)
};
