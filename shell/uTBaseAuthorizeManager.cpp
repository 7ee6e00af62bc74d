/*
 * Sets up the operator-account list and its manager. On connect the list qualifies the
 * BaseAuthorization table name, and it reads live accounts (cDeleteFlag 0) joined to their linked
 * person. The manager owns the list and gives it the manager's own connection in Connect, so
 * Connect must run before the list is opened or counted.
 */
#include "uTBaseAuthorizeManager.h"

TBaseAuthorizes::TBaseAuthorizes()
{
    SetTypeCode(2431);
}

void TBaseAuthorizes::Connect()
{
    TvxContainerObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseAuthorization")));
}

int TBaseAuthorizes::GetRecordCount()
{
    // Counted under the alias OpenAccounts uses, so that one filter serves both.
    return CountWithFilter(QStringLiteral("SELECT Count(BA.cID) AS cRecordCount FROM %1 BA WHERE BA.cDeleteFlag = 0").arg(TableName()));
}

bool TBaseAuthorizes::OpenAccounts()
{
    // The LEFT JOIN keeps accounts that have no linked person; their employee columns come back
    // null.
    QString sql = QStringLiteral("SELECT BA.cID, BA.cLinkmanID, BA.cAccount, BA.cRole, BA.cState, BA.cRemark, BA.cDeleteFlag, "
                                 "LM.cID AS cEmployeeID, LM.cCode AS cEmployeeCode, LM.cShow AS cEmployeeName "
                                 "FROM %1 BA LEFT JOIN BaseLinkMan LM ON BA.cLinkmanID = LM.cID "
                                 "WHERE BA.cDeleteFlag = 0")
                      .arg(TableName());
    return OpenWithFilter(sql, QStringLiteral("BA.cAccount")) == 0;
}

TBaseAuthorizeManager::TBaseAuthorizeManager() : m_list(std::make_unique<TBaseAuthorizes>())
{
    SetTypeCode(2430);
}

TBaseAuthorizeManager::~TBaseAuthorizeManager() = default;

void TBaseAuthorizeManager::Connect()
{
    TvxBaseObject::Connect();
    m_list->SetConnection(Connection());
    m_list->Connect();
}

std::unique_ptr<TUser> TBaseAuthorizeManager::NewUser()
{
    try {
        return NewConnectedObject<TUser>(Connection());
    } catch (const std::exception &) {
        // Only std::exception is caught here; callers must check for nullptr.
        return nullptr;
    }
}
