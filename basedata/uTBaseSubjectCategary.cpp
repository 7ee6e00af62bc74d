/*
 * Maps rows of BaseSubjectCategary to a record object, lists the rows whose delete flag is 0, and
 * keeps one such list in a manager. Each record write runs inside guarded, which turns a
 * std::exception into a logged warning and a false result, and writes an audit text only after the
 * row write succeeded. Delete keeps the row: it replaces the code with one from MakeDeletedCode
 * and sets the delete flag, so live lists no longer show it.
 */
#include "uTBaseSubjectCategary.h"

#include "uTSqlUtils.h"

#include <QLoggingCategory>

// Declared only; the category itself is defined in uTBaseSystemDictionary.cpp as kvs.basedata.
Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

const TTdbTableDef &uTBaseSubjectCategary::Table()
{
    static const TTdbTableDef def(QStringLiteral("BaseSubjectCategary"), {KVS_TDB_BASESUBJECTCATEGARY(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

namespace {
template <typename F>
bool guarded(F &&steps)
{
    try {
        // Only std::exception is caught here; other exception types pass through to the caller.
        return steps();
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "subject could not be written:" << e.what();
        return false;
    }
}

QString auditText(const char16_t *action, int id)
{
    // E.g. action 增加 and id 7 give 科目清单条目（BaseSubjectCategary）增加，ID为7.
    return QStringLiteral("科目清单条目（BaseSubjectCategary）") + QString::fromUtf16(action) + QStringLiteral("，ID为")
           + QString::number(id);
}
} // namespace

TBaseSubjectCategary::TBaseSubjectCategary() : TTdbRecordOf<TDataObject>(uTBaseSubjectCategary::Table())
{
    SetTypeCode(1407);
    Clear();
}

bool TBaseSubjectCategary::Load()
{
    return guarded([this] {
        LoadRow();
        return Stored();
    });
}

bool TBaseSubjectCategary::Insert()
{
    if (!Modified())
        return true;
    return guarded([this] {
        InsertRow();
        WriteLog(auditText(u"增加", ID()));
        return true;
    });
}

bool TBaseSubjectCategary::Update()
{
    if (!Modified())
        return true;
    return guarded([this] {
        // No row written means no row has the key; the result is false and no audit entry is made.
        if (WriteRow() == 0)
            return false;
        WriteLog(auditText(u"修改", ID()));
        return true;
    });
}

bool TBaseSubjectCategary::Delete()
{
    return guarded([this] {
        const QString deletedCode =
            MakeDeletedCode(Connection(), QStringLiteral("cCode"), QStringLiteral("BaseSubjectCategary"), cCode().trimmed());
        // The row is written first; the in-memory code and flag change only after it succeeded, so
        // a failed write leaves the object as it was.
        if (WriteColumns({{int(Col::cCode), deletedCode}, {int(Col::cDeleteFlag), true}}) == 0)
            return false;
        StoreValue(int(Col::cCode), deletedCode);
        StoreValue(int(Col::cDeleteFlag), true);
        WriteLog(auditText(u"删去", ID()));
        return true;
    });
}

TBaseSubjectCategarys::TBaseSubjectCategarys()
{
    SetTypeCode(2427);
}

int TBaseSubjectCategarys::Open()
{
    // The live rows, with cCode as the ordering column, giving code order.
    return OpenWithFilter(QStringLiteral("SELECT * FROM BaseSubjectCategary WHERE cDeleteFlag = 0"), QStringLiteral("cCode"));
}

int TBaseSubjectCategarys::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM BaseSubjectCategary WHERE cDeleteFlag = 0"));
}

TBaseSubjectCategaryManager::TBaseSubjectCategaryManager() : m_subjects(std::make_unique<TBaseSubjectCategarys>())
{
    SetTypeCode(2426);
}

void TBaseSubjectCategaryManager::Connect()
{
    TBaseObject::Connect();
    // The list works on the manager's connection, which is set only once the base Connect has run.
    m_subjects->SetConnection(Connection());
    m_subjects->Connect();
}
