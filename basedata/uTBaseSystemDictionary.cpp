/*
 * Reads and writes data dictionary items and the dictionary types they belong to.
 * TBaseSystemDictionary is one item row whose code must be unique within its type;
 * TBaseSystemDictionaryManager holds one type's items and hands out the next item code;
 * TBaseSystemDictionarysManager reads the type table, makes a manager per type and queries items
 * across types. Item queries compare type codes through the connection dialect's CiEquals, and
 * each object's table name is qualified in Connect. Every query opens the object's single DataSet
 * and closes it before returning, and the readers that catch errors close it in their handler too.
 */
#include "uTBaseSystemDictionary.h"

#include <QLoggingCategory>

// Defined here and shared with the other base-data files, which only declare it.
Q_LOGGING_CATEGORY(lcBaseData, "kvs.basedata")

namespace {
const char *const kItems = "BaseSystemDictionary";
const char *const kTypes = "BaseSystemDictionaries";
} // namespace

// ---------------------------------------------------------------- TBaseSystemDictionary

const TTdbTableDef &uTBaseSystemDictionary::Table()
{
    static const TTdbTableDef def(QString::fromLatin1(kItems), {KVS_TDB_BASESYSTEMDICTIONARY(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

TBaseSystemDictionary::TBaseSystemDictionary() : TTdbRecord(uTBaseSystemDictionary::Table())
{
    SetTypeCode(1409);
}

void TBaseSystemDictionary::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(QString::fromLatin1(kItems)));
}

void TBaseSystemDictionary::Clear()
{
    TTdbRecord::Clear();
    // Key 0 instead of the base class's cleared key.
    SetID(0);
}

void TBaseSystemDictionary::Load()
{
    // Kept so that, when no row has the key, the ID asked for is put back and the object is
    // otherwise unchanged.
    const int key = ID();
    LoadRow();
    if (!Stored())
        SetID(key);
}

void TBaseSystemDictionary::checkCode()
{
    // A blank code skips the check, so several items of one type may have blank codes.
    if (Code().trimmed().isEmpty())
        return;
    // cID <> :id leaves out the item itself, so Update does not clash with its own row; a cleared
    // item has ID 0, so on Insert every stored item of the type counts. Codes are compared
    // trimmed, types without regard to case.
    OpenSql(QStringLiteral("SELECT cID FROM %1 WHERE %2 AND trim(cCode) = :code AND cID <> :id")
                .arg(TableName(), Connection()->Dialect().CiEquals(QStringLiteral("cType"), QStringLiteral(":type"))),
            {{QStringLiteral("type"), DictType().trimmed()}, {QStringLiteral("code"), Code().trimmed()}, {QStringLiteral("id"), ID()}});
    // Any matching row means another item of the type already holds the code.
    const bool used = !DataSet()->Eof();
    DataSet()->Close();
    if (used)
        throw EDataError(EDataError::Category::Duplicate, QStringLiteral("编码重复，请重新输入编码。"));
}

void TBaseSystemDictionary::Insert()
{
    // The check runs before the write, so a duplicate code raises with nothing written.
    checkCode();
    InsertRow();
    WriteLog(QStringLiteral("数据字典项新增 ID(%1)").arg(ID()));
}

void TBaseSystemDictionary::Update()
{
    checkCode();
    WriteRow();
    WriteLog(QStringLiteral("数据字典项修改 ID(%1)").arg(ID()));
}

void TBaseSystemDictionary::Delete()
{
    // A hard delete, unlike the soft deletes of the other base tables.
    DeleteRow();
    WriteLog(QStringLiteral("数据字典项删除 ID(%1)").arg(ID()));
}

// ---------------------------------------------------------------- TBaseSystemDictionaryManager

TBaseSystemDictionaryManager::TBaseSystemDictionaryManager(const QString &typeCode, const QString &typeName, bool isSystem)
    : m_typeCode(typeCode), m_typeName(typeName), m_isSystem(isSystem)
{
    SetTypeCode(2423);
}

void TBaseSystemDictionaryManager::Connect()
{
    TvxBaseObject::Connect();
    SetTableName(QualifyTableName(QString::fromLatin1(kItems)));
}

int TBaseSystemDictionaryManager::AddItem()
{
    try {
        auto item = NewConnectedObject<TBaseSystemDictionary>(Connection());
        // The type code is set after Clear, so the new item belongs to this manager's type.
        item->Clear();
        item->SetDictType(m_typeCode);
        m_items.push_back(std::move(item));
        return int(m_items.size()) - 1;
    } catch (const std::exception &) {
        return -1;
    }
}

QString TBaseSystemDictionaryManager::GetNextCode()
{
    OpenSql(QStringLiteral("SELECT cCode FROM %1 WHERE %2").arg(TableName(), Connection()->Dialect().CiEquals(QStringLiteral("cType"), QStringLiteral(":type"))),
            {{QStringLiteral("type"), m_typeCode}});
    // The largest code as text, as the old MAX() over the code column compared it.
    QString largest;
    // Text comparison, not numeric: with codes "9" and "10" the largest is "9". Zero-padded
    // three-digit codes keep both orders the same.
    for (; !DataSet()->Eof(); DataSet()->Next()) {
        const QString c = DataSet()->FieldByName(QStringLiteral("cCode")).AsString().trimmed();
        if (c > largest)
            largest = c;
    }
    DataSet()->Close();
    // No items yet gives "0", so the first code becomes "001".
    if (largest.isEmpty())
        largest = QStringLiteral("0");
    bool ok = false;
    const int n = largest.toInt(&ok);
    if (!ok)
        throw EDataError(EDataError::Category::Other, QStringLiteral("'%1' 不是有效的整数").arg(largest));
    // E.g. largest "998" gives "999"; largest "999" gives an empty string, as 1000 would need four
    // digits.
    if (n + 1 >= 1000)
        return QString();
    // Padded with zeros to width 3: 5 becomes "005".
    return QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

bool TBaseSystemDictionaryManager::LoadItems()
{
    // Reset first, so a failure leaves Items empty and only the new error in m_loadError.
    m_items.clear();
    m_loadError = nullptr;
    try {
        OpenSql(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY cID").arg(TableName(), Connection()->Dialect().CiEquals(QStringLiteral("cType"), QStringLiteral(":type"))),
                {{QStringLiteral("type"), m_typeCode}});
        for (; !DataSet()->Eof(); DataSet()->Next()) {
            const int i = AddItem();
            if (i < 0)
                return false;
            // Fills the appended item from the current row of the dataset.
            m_items[size_t(i)]->ReadRow(DataSet());
        }
        DataSet()->Close();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "dictionary items of a type could not be read:" << e.what();
        DataSet()->Close();
        m_items.clear();
        // Kept so the caller can inspect or rethrow the failure through LoadError.
        m_loadError = std::current_exception();
        return false;
    }
}

// ---------------------------------------------------------------- TBaseSystemDictionarysManager

TBaseSystemDictionarysManager::TBaseSystemDictionarysManager()
{
    SetTypeCode(2422);
}

void TBaseSystemDictionarysManager::Connect()
{
    TvxBaseObject::Connect();
    // The types manager works on the types table, not the items table.
    SetTableName(QualifyTableName(QString::fromLatin1(kTypes)));
}

std::unique_ptr<TBaseSystemDictionary> TBaseSystemDictionarysManager::NewDictionaryItem()
{
    try {
        auto item = NewConnectedObject<TBaseSystemDictionary>(Connection());
        item->Clear();
        return item;
    } catch (const std::exception &) {
        // Failures give null instead of raising; callers test the pointer.
        return nullptr;
    }
}

std::unique_ptr<TBaseSystemDictionaryManager>
TBaseSystemDictionarysManager::GetDictionaryManager(const QString &typeCode, const QString &typeName, bool isSystem)
{
    try {
        return NewConnectedObject<TBaseSystemDictionaryManager>(Connection(), typeCode, typeName, isSystem);
    } catch (const std::exception &) {
        return nullptr;
    }
}

std::vector<std::unique_ptr<TBaseSystemDictionaryManager>> TBaseSystemDictionarysManager::GetTypes()
{
    std::vector<std::unique_ptr<TBaseSystemDictionaryManager>> out;
    try {
        OpenSql(QStringLiteral("SELECT cID, cTypeName, cType, cIsSystem FROM %1 ORDER BY cID").arg(TableName()));
        for (; !DataSet()->Eof(); DataSet()->Next()) {
            // Type code and name are trimmed before the manager is made.
            auto m = GetDictionaryManager(DataSet()->FieldByName(QStringLiteral("cType")).AsString().trimmed(),
                                          DataSet()->FieldByName(QStringLiteral("cTypeName")).AsString().trimmed(),
                                          DataSet()->FieldByName(QStringLiteral("cIsSystem")).AsBoolean());
            // A type whose manager could not be made is left out of the list.
            if (m)
                out.push_back(std::move(m));
        }
        DataSet()->Close();
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "dictionary types could not be read:" << e.what();
        DataSet()->Close();
        // Closed before raising again, so the dataset is not left open for the next query.
        throw;
    }
    return out;
}

TBaseSystemDictionaryList TBaseSystemDictionarysManager::GetItemsOfType(const QString &typeCode)
{
    TBaseSystemDictionaryList out;
    try {
        const QString items = QualifyTableName(QString::fromLatin1(kItems));
        // A blank code reads the items of every type.
        if (typeCode.trimmed().isEmpty())
            OpenSql(QStringLiteral("SELECT * FROM %1 ORDER BY cID").arg(items));
        else
            OpenSql(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY cID").arg(items, Connection()->Dialect().CiEquals(QStringLiteral("cType"), QStringLiteral(":type"))),
                    {{QStringLiteral("type"), typeCode.trimmed()}});
        for (; !DataSet()->Eof(); DataSet()->Next()) {
            auto item = NewDictionaryItem();
            // When an item cannot be made, reading stops and the items read so far are returned.
            if (!item)
                break;
            item->ReadRow(DataSet());
            out.push_back(std::move(item));
        }
        DataSet()->Close();
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "dictionary items could not be read:" << e.what();
        DataSet()->Close();
        throw;
    }
    return out;
}

void TBaseSystemDictionarysManager::AddType(const QString &typeName, const QString &typeCode)
{
    // New types are never system types (cIsSystem is 0), so DeleteType can remove them.
    ExecSql(QStringLiteral("INSERT INTO %1 (cTypeName, cType, cIsSystem) VALUES (:name, :code, 0)").arg(TableName()),
            {{QStringLiteral("name"), typeName}, {QStringLiteral("code"), typeCode}});
}

void TBaseSystemDictionarysManager::DeleteType(const QString &typeCode)
{
    // cType is compared with plain = here, not through CiEquals as in the item queries; system
    // types are never deleted.
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE cIsSystem = 0 AND cType = :code").arg(TableName()), {{QStringLiteral("code"), typeCode}});
}

int TBaseSystemDictionarysManager::ItemCount(const QString &typeCode)
{
    OpenSql(QStringLiteral("SELECT count(*) AS n FROM %1 WHERE %2").arg(QualifyTableName(QString::fromLatin1(kItems)),
                                                                      Connection()->Dialect().CiEquals(QStringLiteral("cType"), QStringLiteral(":type"))),
            {{QStringLiteral("type"), typeCode}});
    // A count query yields one row, so the field is read without an Eof check.
    const int n = DataSet()->FieldByName(QStringLiteral("n")).AsInteger();
    DataSet()->Close();
    return n;
}
