/*
 * Reads and writes the nodes of classification trees stored in BaseInfoTree. TBaseInfoTreeItem
 * wraps one row. Its Load, Insert, Update and Delete catch database errors, log a warning and
 * answer false, and each successful change also writes a log entry. DeleteWithChildren looks up
 * the node's tree in the database and hands the subtree delete to TBaseInfoTreeRows.
 * TBaseInfoTreeItems opens node sets under a filter, and TBaseInfoTreeManager connects one such
 * set to its own connection.
 */
#include "uTBaseInfoTree.h"

#include "uTTreeRows.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

QString InfoTreeRootCaption(int treeType)
{
    // Any tree number without a case, such as 0, gives an empty caption.
    switch (treeType) {
    case ittItems:
        return QStringLiteral("物料清单");
    case ittOrganization:
        return QStringLiteral("公司内部组织结构");
    case ittCompanies:
        return QStringLiteral("往来单位");
    case ittKnowledge:
        return QStringLiteral("营养知识库");
    case ittFood:
        return QStringLiteral("食物");
    default:
        return QString();
    }
}

// ---------------------------------------------------------------- TBaseInfoTreeItem

const TTdbTableDef &uTBaseInfoTree::Table()
{
    static const TTdbTableDef def(QStringLiteral("BaseInfoTree"), {KVS_TDB_BASEINFOTREE(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

TBaseInfoTreeItem::TBaseInfoTreeItem() : TTdbRecordOf<TDataObject>(uTBaseInfoTree::Table())
{
    SetTypeCode(1425);
}

bool TBaseInfoTreeItem::Load()
{
    try {
        LoadRow();
        // LoadRow may find no row without raising, so Stored decides the answer.
        return Stored();
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "tree node could not be loaded:" << e.what();
        return false;
    }
}

bool TBaseInfoTreeItem::Insert()
{
    try {
        InsertRow();
        WriteLog(QStringLiteral("信息树目录新增 ID(%1)").arg(ID()));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "tree node could not be added:" << e.what();
        return false;
    }
}

bool TBaseInfoTreeItem::Update()
{
    // An unmodified node counts as saved, with no write and no log entry.
    if (!Modified())
        return true;
    try {
        WriteRow();
        WriteLog(QStringLiteral("信息树型目录修改 ID(%1)").arg(ID()));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "tree node could not be changed:" << e.what();
        return false;
    }
}

bool TBaseInfoTreeItem::Delete()
{
    try {
        DeleteRow();
        WriteLog(QStringLiteral("信息树型目录删除 ID(%1)").arg(ID()));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBaseData) << "tree node could not be deleted:" << e.what();
        return false;
    }
}

bool TBaseInfoTreeItem::DeleteWithChildren()
{
    // The stored node names its tree: the delete stays inside that tree, so a child key another
    // tree happens to hold is never followed, and key 0 (the unstored root) matches no node.
    TClientDataSet node(Connection());
    node.SetCommandText(QStringLiteral("SELECT cTypeID FROM BaseInfoTree WHERE cID = :id"));
    node.SetParam(QStringLiteral("id"), ID());
    node.Open();
    if (node.Eof())
        return false;
    // The tree number comes from the stored row, not from this object's TypeID, so unsaved edits
    // cannot steer the delete into another tree.
    TBaseInfoTreeRows rows(Connection(), node.Field(0).AsInteger());
    return rows.DeleteWithChildren(ID());
}

// ---------------------------------------------------------------- TBaseInfoTreeItems

TBaseInfoTreeItems::TBaseInfoTreeItems()
{
    SetTypeCode(2429);
}

void TBaseInfoTreeItems::Connect()
{
    TvxContainerObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseInfoTree")));
}

int TBaseInfoTreeItems::Open()
{
    return OpenWithFilter(QStringLiteral("SELECT * FROM %1 WHERE 1 = 1").arg(TableName()), QStringLiteral("cID"));
}

int TBaseInfoTreeItems::OpenForTree(int typeID)
{
    // The tree number is bound as a parameter, not spliced into the text.
    SetFilter(TSqlCondition(QStringLiteral("cTypeID = :tree"), {{QStringLiteral("tree"), typeID}}));
    return Open();
}

int TBaseInfoTreeItems::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT count(*) AS n FROM %1 WHERE 1 = 1").arg(TableName()));
}

bool TBaseInfoTreeItems::OpenSQL(const QString &sql)
{
    // A blank or whitespace-only text is refused before the data set is touched.
    if (sql.trimmed().isEmpty())
        return false;
    try {
        OpenSql(sql);
        return true;
    } catch (const std::exception &) {
        // Closed after a failure, so no half-opened result stays on the data set.
        DataSet()->Close();
        return false;
    }
}

// ---------------------------------------------------------------- TBaseInfoTreeManager

TBaseInfoTreeManager::TBaseInfoTreeManager() : m_items(std::make_unique<TBaseInfoTreeItems>())
{
    SetTypeCode(2428);
}

void TBaseInfoTreeManager::Connect()
{
    TBaseObject::Connect();
    // The node set shares the manager's connection, which is set up by the base Connect just
    // before.
    m_items->SetConnection(Connection());
    m_items->Connect();
}
