#pragma once

#include "uTSystemOPPrivilege.h"

// Columns in the table's order (a row is addressed by both), then the names the loads join in.
#define KVS_TDB_BASEOP_GROUP(X)                         \
    X(cOGOPID, Integer, _, no)                          \
    X(cOGGroupID, Integer, _, no)                       \
    X(cOGGroupName, Text, _, no, TTdbColumn::Joined)    \
    X(cOGOPName, Text, _, no, TTdbColumn::Joined)       \
    X(cOGOPCode, Text, _, no, TTdbColumn::Joined)       \
    X(cOGOPAccount, Text, _, no, TTdbColumn::Joined)

namespace uTBaseOperator_Group {
const TTdbTableDef &Table();
} // namespace uTBaseOperator_Group

//! One membership of an operator account in an authorization group (table BaseOP_Group).
class TBaseOperator_Group : public TLinkRecord
{
public:
    enum class Col { KVS_TDB_BASEOP_GROUP(KVS_TDB_INDEX) };
    TBaseOperator_Group();
    //! A membership has nothing to change: says so and writes nothing.
    void Update() override;
    //! Loads the membership of OperatorID and GroupID with the group's and operator's names.
    void Load() override;

    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOGOPID)
    KVS_TDB_FIELD(Integer, GroupID, SetGroupID, cOGGroupID)
    KVS_TDB_FIELD(Text, GroupName, SetGroupName, cOGGroupName)
    KVS_TDB_FIELD(Text, OperatorName, SetOperatorName, cOGOPName)
    KVS_TDB_FIELD(Text, OperatorCode, SetOperatorCode, cOGOPCode)
    KVS_TDB_FIELD(Text, OperatorAccount, SetOperatorAccount, cOGOPAccount)

    //! The select of memberships with the names of group, account and person (the caller appends
    //! its WHERE condition on OG).
    static QString SelectWithNames();
};
