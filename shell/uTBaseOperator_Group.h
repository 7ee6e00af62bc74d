#pragma once

#include "uTvxBaseObject.h"

//! One membership of an operator account in an authorization group (table BaseOP_Group).
class TBaseOperator_Group : public TvxDataObject
{
public:
    TBaseOperator_Group();
    void Connect() override;
    void Clear() override;
    void Insert() override;
    void Delete() override;
    //! A membership has nothing to change: says so and writes nothing.
    void Update() override;
    //! Loads the membership of OperatorID and GroupID with the group's and operator's names.
    void Load() override;

    int OperatorID() const { return m_operatorID; }
    int GroupID() const { return m_groupID; }
    QString GroupName() const { return m_groupName; }
    QString OperatorName() const { return m_operatorName; }
    QString OperatorCode() const { return m_operatorCode; }
    QString OperatorAccount() const { return m_operatorAccount; }
    void SetOperatorID(int value) { Assign(m_operatorID, value); }
    void SetGroupID(int value) { Assign(m_groupID, value); }
    void SetGroupName(const QString &value) { m_groupName = value; }
    void SetOperatorName(const QString &value) { m_operatorName = value; }
    void SetOperatorCode(const QString &value) { m_operatorCode = value; }
    void SetOperatorAccount(const QString &value) { m_operatorAccount = value; }

    //! The select of memberships with the names of group, account and person (the caller appends
    //! its WHERE condition on OG).
    static QString SelectWithNames();

private:
    int m_operatorID = -1;
    int m_groupID = -1;
    QString m_groupName;
    QString m_operatorName;
    QString m_operatorCode;
    QString m_operatorAccount;
};
