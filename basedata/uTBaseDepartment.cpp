/*
 * Maps a department row to a record that checks its names, soft-deletes by renaming its code, and
 * logs each write. It also provides a list of live departments and a manager that makes department
 * objects, checks and proposes codes, and tells whether live employees remain in a department.
 * Each write here is a single statement with no owned records, no state snapshot and no operator
 * stamp.
 */
#include "uTBaseDepartment.h"

#include "uTSqlUtils.h"

const TTdbTableDef &uTBaseDepartment::Table()
{
    static const TTdbTableDef def(QStringLiteral("BaseDepartment"), {KVS_TDB_BASEDEPARTMENT(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

namespace {
[[noreturn]] void raiseMissing()
{
    throw EDataError(EDataError::Category::Other, QStringLiteral("该部门不存在，可能已被删除。"));
}
} // namespace

// ---------------------------------------------------------------- TBaseDepartment

TBaseDepartment::TBaseDepartment() : TTdbRecord(uTBaseDepartment::Table())
{
    SetTypeCode(1408);
    Clear();
}

void TBaseDepartment::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(Def().Table()));
}

void TBaseDepartment::Clear()
{
    TTdbRecord::Clear();
    const QDate today = QDate::currentDate();
    // The start, end and operate dates all default to today.
    StoreValue(int(Col::cStartTime), today);
    StoreValue(int(Col::cEndTime), today);
    StoreValue(int(Col::cOperateDate), today);
}

void TBaseDepartment::Load()
{
    const QString linkMan = QualifyTableName(QStringLiteral("BaseLinkMan"));
    const int key = ID();
    // BaseLinkMan is joined twice, once as the last operator and once as the leader. A key without
    // a row only clears the record, and no result tells the caller about the miss.
    if (!LoadFirst(QStringLiteral("SELECT BD.*, OP.cCode AS cOperatorCode, OP.cShow AS cOperatorName, LD.cCode AS cLeaderCode, "
                                  "LD.cShow AS cLeaderName FROM %1 BD LEFT JOIN %2 OP ON BD.cOperatorID = OP.cID "
                                  "LEFT JOIN %2 LD ON BD.cLeaderID = LD.cID WHERE BD.cID = :id")
                       .arg(TableName(), linkMan),
                   {{QStringLiteral("id"), key}}))
        Clear();
}

void TBaseDepartment::checkNames()
{
    // Each of the two names is compared with both name columns of the other live departments.
    const TSqlDialect &d = Connection()->Dialect();
    const auto same = [&d](const char *column, const char *param) {
        return d.CiEquals(QStringLiteral("trim(%1)").arg(QLatin1String(column)), QLatin1String(param));
    };
    // Example: a short name of "HR" clashes with a live department whose full name is " hr ".
    OpenSql(QStringLiteral("SELECT cID FROM %1 WHERE cDeleteFlag = 0 AND cID <> :id AND (%2 OR %3 OR %4 OR %5)")
                .arg(TableName(), same("cShortName", ":short"), same("cSurname", ":short"), same("cShortName", ":full"),
                     same("cSurname", ":full")),
            {{QStringLiteral("id"), ID()}, {QStringLiteral("short"), ShortName().trimmed()}, {QStringLiteral("full"), Surname().trimmed()}});
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, QStringLiteral("该部门名称已经存在！"));
}

void TBaseDepartment::Insert()
{
    // The check runs first and excludes only this ID, so a new department is compared with every
    // live one.
    checkNames();
    InsertRow();
    WriteLog(QStringLiteral("部门新增 ID(%1)").arg(ID()));
}

void TBaseDepartment::Update()
{
    // An unchanged department writes nothing and logs nothing.
    if (!Modified())
        return;
    checkNames();
    if (WriteRow() == 0)
        raiseMissing();
    WriteLog(QStringLiteral("部门修改 ID(%1)").arg(ID()));
}

void TBaseDepartment::Delete()
{
    const QString deletedCode = MakeDeletedCode(Connection(), QStringLiteral("cCode"), TableName(), Code().trimmed());
    // Code and flag are written together, and zero rows written means the department no longer
    // exists.
    if (WriteColumns({{int(Col::cCode), deletedCode}, {int(Col::cDeleteFlag), true}}) == 0)
        raiseMissing();
    WriteLog(QStringLiteral("部门删除 ID(%1)").arg(ID()));
}

QString DepartmentNodeCaption(const TBaseDepartment &department)
{
    // Example: code " 01 " and name "Sales " give "01 Sales".
    return department.Code().trimmed() + QLatin1Char(' ') + department.Surname().trimmed();
}

// ---------------------------------------------------------------- TBaseDepartments

TBaseDepartments::TBaseDepartments()
{
    SetTypeCode(2417);
}

void TBaseDepartments::Connect()
{
    TvxContainerObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseDepartment")));
}

int TBaseDepartments::Open()
{
    // Only live departments are listed, with BD.cCode given as the order column, and the
    // operator's code and name come from a LEFT JOIN.
    return OpenWithFilter(QStringLiteral("SELECT BD.*, OP.cCode AS cOperatorCode, OP.cShow AS cOperatorName FROM %1 BD "
                                         "LEFT JOIN %2 OP ON BD.cOperatorID = OP.cID WHERE BD.cDeleteFlag = 0")
                              .arg(TableName(), QualifyTableName(QStringLiteral("BaseLinkMan"))),
                          QStringLiteral("BD.cCode"));
}

int TBaseDepartments::GetRecordCount()
{
    // Counts the same live rows without the join.
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM %1 WHERE cDeleteFlag = 0").arg(TableName()));
}

// ---------------------------------------------------------------- TBaseDepartmentManager

TBaseDepartmentManager::TBaseDepartmentManager() : m_departments(std::make_unique<TBaseDepartments>())
{
    SetTypeCode(2416);
}

void TBaseDepartmentManager::Connect()
{
    TvxBaseObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseDepartment")));
    // The list runs on the manager's connection.
    m_departments->SetConnection(Connection());
    m_departments->Connect();
}

std::unique_ptr<TBaseDepartment> TBaseDepartmentManager::NewDepartment()
{
    try {
        // Any exception while making or connecting the department becomes nullptr.
        return NewConnectedObject<TBaseDepartment>(Connection());
    } catch (const std::exception &) {
        return nullptr;
    }
}

bool TBaseDepartmentManager::IsCodeUsed(const QString &code, int id)
{
    return ValueExists(Connection(), QStringLiteral("BaseDepartment"), QStringLiteral("cCode"), code, -1, id, QString(),
                       QStringLiteral("cID"));
}

QString TBaseDepartmentManager::NewCode()
{
    return NewFreeCode(Connection(), QStringLiteral("BaseDepartment"), QStringLiteral("cCode"));
}

bool TBaseDepartmentManager::HasLiveEmployees(int departmentID)
{
    // True when a live assignment row links the department to a live person; LIMIT 1 stops the
    // query at the first such row.
    OpenSql(QStringLiteral("SELECT ED.cID FROM BaseEmployeeDepartment ED JOIN BaseLinkMan LM ON ED.cEmployeeID = LM.cID "
                           "WHERE ED.cDepartmentID = :dept AND ED.cDeleteFlag = 0 AND LM.cDeleteFlag = 0 LIMIT 1"),
            {{QStringLiteral("dept"), departmentID}});
    const bool any = !DataSet()->Eof();
    // The dataset is closed before returning so it can be reused.
    DataSet()->Close();
    return any;
}
