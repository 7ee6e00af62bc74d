/*
 * Reads the module tree and the privilege types. TSystemModules runs its queries against the
 * qualified SystemModules table name, and TSystemModuleManager owns one instance and passes its
 * own connection on when it connects.
 */
#include "uTSystemModules.h"

void TSystemModules::Connect()
{
    TvxContainerObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("SystemModules")));
}

bool TSystemModules::OpenPrivilegeTypes()
{
    // The error slot is cleared first, so an error from an earlier failure does not outlive a
    // later success.
    SetOpenError(nullptr);
    try {
        OpenSql(QStringLiteral("SELECT cSPTName, cSPTValue FROM SystemPrivilegeType ORDER BY cSPTValue"));
        return true;
    } catch (const std::exception &) {
        DataSet()->Close();
        SetOpenError(std::current_exception());
        return false;
    }
}

void TSystemModules::OpenCategories()
{
    OpenSql(QStringLiteral("SELECT * FROM %1 WHERE cSMModuleFlag = 0 ORDER BY cSMLCode").arg(TableName()));
}

bool TSystemModules::OpenModules(const QString &levelCode)
{
    // An empty level code means no filter. Otherwise the code's LIKE wildcards are escaped and "%"
    // is appended, so "01" matches "01" and "0102" but not "1001".
    SetFilter(levelCode.isEmpty() ? TSqlCondition()
                                  : TSqlCondition(Connection()->Dialect().LikeClause(QStringLiteral("cSMLCode"), QStringLiteral(":level")),
                                                  {{QStringLiteral("level"), SqlLikeEscape(levelCode) + QLatin1Char('%')}}));
    return OpenWithFilter(QStringLiteral("SELECT * FROM %1 WHERE cSMModuleFlag = 1").arg(TableName()), QStringLiteral("cSMLCode")) == 0;
}

TSystemModuleManager::TSystemModuleManager() : m_modules(std::make_unique<TSystemModules>()) {}
TSystemModuleManager::~TSystemModuleManager() = default;

void TSystemModuleManager::Connect()
{
    TvxBaseObject::Connect();
    // The child gets the manager's connection before its own Connect runs.
    m_modules->SetConnection(Connection());
    m_modules->Connect();
}
