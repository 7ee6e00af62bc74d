#include "uTBaseLinkMan.h"

#include "uTSqlUtils.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

QString NormalizeBaseCode(const QString &typed)
{
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 9999)
        return QString();
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- TBaseLinkMan

const TTdbTableDef &uTBaseLinkMan::Table()
{
    static const TTdbTableDef def(QStringLiteral("BaseLinkMan"), {KVS_TDB_BASELINKMAN(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

TBaseLinkMan::TBaseLinkMan() : TTdbRecord(uTBaseLinkMan::Table())
{
    SetTypeCode(1410);
    Clear();
}

void TBaseLinkMan::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(Def().Table()));
}

void TBaseLinkMan::Clear()
{
    TTdbRecord::Clear();
    // No birthday or anniversary until one is entered (the old zero date); today for the save.
    StoreValue(int(Col::cOperateDate), QDate::currentDate());
}

void TBaseLinkMan::Load()
{
    const int key = ID();
    const QString operatorName = OperatorName();
    if (!LoadFirst(QStringLiteral("SELECT LM.*, OP.cShow AS cOperatorName FROM %1 LM LEFT JOIN %1 OP ON LM.cOperatorID = OP.cID "
                                  "WHERE LM.cID = :id")
                       .arg(TableName()),
                   {{QStringLiteral("id"), key}})) {
        Clear();
        StoreValue(int(Col::cOperateDate), QDate());
        SetID(key);
        SetOperatorName(operatorName);
    }
}

void TBaseLinkMan::checkShow()
{
    OpenSql(QStringLiteral("SELECT cShow FROM %1 WHERE cDeleteFlag = 0 AND cShow = :show AND cID <> :id").arg(TableName()),
            {{QStringLiteral("show"), Show()}, {QStringLiteral("id"), ID()}});
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, QStringLiteral("该人名称已经存在！"));
}

void TBaseLinkMan::writeLine(const QString &action)
{
    if (Type() == lmtEmployee)
        WriteLog(QStringLiteral("员工%1 ID(%2)").arg(action).arg(ID()));
    else if (Type() == lmtContact)
        WriteLog(QStringLiteral("联系人%1 ID(%2)").arg(action).arg(ID()));
}

void TBaseLinkMan::Insert()
{
    checkShow();
    InsertRow();
    writeLine(QStringLiteral("新增"));
}

void TBaseLinkMan::Update()
{
    if (Modified()) {
        checkShow();
        WriteRow();
    }
    writeLine(QStringLiteral("修改"));
}

void TBaseLinkMan::Delete()
{
    const QString deletedCode = MakeDeletedCode(Connection(), QStringLiteral("cCode"), TableName(), Code().trimmed());
    WriteColumns({{int(Col::cCode), deletedCode}, {int(Col::cDeleteFlag), true}});
    writeLine(QStringLiteral("删除"));
}

// ---------------------------------------------------------------- TBaseLinkMans

TBaseLinkMans::TBaseLinkMans()
{
    SetTypeCode(2412);
}

int TBaseLinkMans::Open()
{
    return OpenWithFilter(QStringLiteral(
        "SELECT LM.*, OP.cCode AS cOperatorCode, OP.cShow AS cOperatorName FROM BaseLinkMan LM "
        "LEFT JOIN BaseLinkMan OP ON LM.cOperatorID = OP.cID WHERE LM.cDeleteFlag = 0 AND LM.cType = 2"));
}

int TBaseLinkMans::GetRecordCount()
{
    // The count names the table by its alias too, so that one filter serves both statements.
    return CountWithFilter(QStringLiteral("SELECT Count(LM.cID) AS cRecordCount FROM BaseLinkMan LM WHERE LM.cDeleteFlag = 0 AND LM.cType = 2"));
}

// ---------------------------------------------------------------- TBaseLinkManManager

TBaseLinkManManager::TBaseLinkManManager() : m_linkMans(std::make_unique<TBaseLinkMans>())
{
    SetTypeCode(2411);
}

void TBaseLinkManManager::Connect()
{
    TBaseObject::Connect();
    m_linkMans->SetConnection(Connection());
    m_linkMans->Connect();
}

bool TBaseLinkManManager::IsCodeUsed(const QString &code, int id)
{
    return ValueExists(Connection(), QStringLiteral("BaseLinkMan"), QStringLiteral("cCode"), code, -1, id, QString(),
                       QStringLiteral("cID"));
}

std::unique_ptr<TBaseLinkMan> TBaseLinkManManager::NewLinkMan()
{
    try {
        return NewConnectedObject<TBaseLinkMan>(Connection());
    } catch (const std::exception &) {
        return nullptr;
    }
}

QString TBaseLinkManManager::GetNewCode()
{
    return NewFreeCode(Connection(), QStringLiteral("BaseLinkMan"), QStringLiteral("cCode"));
}

std::unique_ptr<TBaseLinkMan> TBaseLinkManManager::FindByCode(const QString &code)
{
    try {
        OpenSql(QStringLiteral("SELECT * FROM BaseLinkMan WHERE cType = 2 AND cCode = :code"), {{QStringLiteral("code"), code.trimmed()}});
        if (DataSet()->Eof()) {
            DataSet()->Close();
            return nullptr;
        }
        auto p = NewLinkMan();
        if (!p)
            return nullptr;
        p->ReadRow(DataSet());
        DataSet()->Close();
        return p;
    } catch (const std::exception &) {
        DataSet()->Close();
        return nullptr;
    }
}
