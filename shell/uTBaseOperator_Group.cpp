/*
 * Maps one account-to-group membership row, which is keyed by both the group ID and the operator
 * ID. It also supplies the joined select that fills in the account, person and group names. Update
 * writes nothing and only shows an information message. Load reads the one row that matches both
 * IDs.
 */
#include "uTBaseOperator_Group.h"

#include "uTMessages.h"

const TTdbTableDef &uTBaseOperator_Group::Table()
{
    static const TTdbTableDef def(QStringLiteral("BaseOP_Group"), {KVS_TDB_BASEOP_GROUP(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cOGGroupID"), QStringLiteral("cOGOPID")});
    return def;
}

TBaseOperator_Group::TBaseOperator_Group() : TLinkRecord(uTBaseOperator_Group::Table()) {}

QString TBaseOperator_Group::SelectWithNames()
{
    // The left joins keep a membership whose group, account or person row is gone. The trailing
    // space lets a caller append WHERE directly.
    return QStringLiteral("SELECT OG.cOGOPID, OG.cOGGroupID, BA.cAccount AS cOGOPAccount, BL.cShow AS cOGOPName, "
                          "BL.cCode AS cOGOPCode, AG.cAGName AS cOGGroupName, AG.cAGDesc AS cOGGroupDesc "
                          "FROM BaseOP_Group OG LEFT JOIN BaseAuthorizeGroup AG ON OG.cOGGroupID = AG.cAGID "
                          "LEFT JOIN BaseAuthorization BA ON BA.cID = OG.cOGOPID "
                          "LEFT JOIN BaseLinkMan BL ON BL.cID = BA.cLinkmanID ");
}

void TBaseOperator_Group::Update()
{
    Messages().Show(TMessageSink::Kind::Information, QStringLiteral("提示"), QStringLiteral("在此对象的修改方法不支持！"));
}

void TBaseOperator_Group::Load()
{
    LoadFirst(SelectWithNames() + QStringLiteral("WHERE OG.cOGOPID = :op AND OG.cOGGroupID = :g"),
              {{QStringLiteral("op"), OperatorID()}, {QStringLiteral("g"), GroupID()}});
    SetModified(false);
}
