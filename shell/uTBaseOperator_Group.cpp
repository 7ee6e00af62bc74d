#include "uTBaseOperator_Group.h"

#include "uTMessages.h"

TBaseOperator_Group::TBaseOperator_Group() = default;

void TBaseOperator_Group::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseOP_Group")));
}

void TBaseOperator_Group::Clear()
{
    TvxDataObject::Clear();
    m_operatorID = m_groupID = -1;
    m_groupName.clear();
    m_operatorName.clear();
    m_operatorCode.clear();
    m_operatorAccount.clear();
}

QString TBaseOperator_Group::SelectWithNames()
{
    return QStringLiteral("SELECT OG.cOGOPID, OG.cOGGroupID, BA.cAccount AS cOGOPAccount, BL.cShow AS cOGOPName, "
                          "BL.cCode AS cOGOPCode, AG.cAGName AS cOGGroupName, AG.cAGDesc AS cOGGroupDesc "
                          "FROM BaseOP_Group OG LEFT JOIN BaseAuthorizeGroup AG ON OG.cOGGroupID = AG.cAGID "
                          "LEFT JOIN BaseAuthorization BA ON BA.cID = OG.cOGOPID "
                          "LEFT JOIN BaseLinkMan BL ON BL.cID = BA.cLinkmanID ");
}

void TBaseOperator_Group::Insert()
{
    ExecSql(QStringLiteral("INSERT INTO %1 (cOGOPID, cOGGroupID) VALUES (:op, :g)").arg(TableName()),
            {{QStringLiteral("op"), m_operatorID}, {QStringLiteral("g"), m_groupID}});
    SetModified(false);
}

void TBaseOperator_Group::Delete()
{
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cOGGroupID = :g AND cOGOPID = :op").arg(TableName()),
            {{QStringLiteral("g"), m_groupID}, {QStringLiteral("op"), m_operatorID}});
    SetModified(false);
}

void TBaseOperator_Group::Update()
{
    Messages().Show(TMessageSink::Kind::Information, QStringLiteral("提示"), QStringLiteral("在此对象的修改方法不支持！"));
}

void TBaseOperator_Group::Load()
{
    OpenSql(SelectWithNames() + QStringLiteral("WHERE OG.cOGOPID = :op AND OG.cOGGroupID = :g"),
            {{QStringLiteral("op"), m_operatorID}, {QStringLiteral("g"), m_groupID}});
    TClientDataSet *ds = DataSet();
    if (!ds->Eof()) {
        m_operatorID = ds->FieldByName(QStringLiteral("cOGOPID")).AsInteger();
        m_groupID = ds->FieldByName(QStringLiteral("cOGGroupID")).AsInteger();
        m_groupName = ds->FieldByName(QStringLiteral("cOGGroupName")).AsString().trimmed();
        m_operatorName = ds->FieldByName(QStringLiteral("cOGOPName")).AsString().trimmed();
        m_operatorCode = ds->FieldByName(QStringLiteral("cOGOPCode")).AsString().trimmed();
        m_operatorAccount = ds->FieldByName(QStringLiteral("cOGOPAccount")).AsString().trimmed();
    }
    ds->Close();
    SetModified(false);
}
