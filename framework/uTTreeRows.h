#pragma once

#include "uTvxBaseObject.h"

#include <QList>
#include <QMetaType>
#include <QString>

//! What each node of a catalogue tree view holds: the key of its BaseInfoTree row, its parent's
//! key (0 under the root), its caption, the key of the record it stands for and that record's
//! kind. The root node holds 0, -1, the root caption, -1, -1.
struct TNodeData
{
    int ID = 0;
    int ParentID = -1;
    QString Caption;
    int InfoID = -1;
    int CombinedTypeID = -1;

    static TNodeData Root(const QString &caption) { return TNodeData{0, -1, caption, -1, -1}; }
    bool operator==(const TNodeData &) const = default;
};
Q_DECLARE_METATYPE(TNodeData)

//! The picture of a node of kind n is image 2n - 1, and 2n when selected; kinds below 1 use
//! images 1 and 2; the root uses image 0.
inline int NodeImageIndex(int kind)
{
    return kind < 1 ? 1 : 2 * kind - 1;
}
inline int NodeSelectedImageIndex(int kind)
{
    return kind < 1 ? 2 : 2 * kind;
}

//! The field names of the tree rows of a dataset.
struct TTreeFields
{
    QString id = QStringLiteral("cID");
    QString parent = QStringLiteral("cParentID");
    QString name = QStringLiteral("cInfoName");
    QString info = QStringLiteral("cInfoID");
    QString kind = QStringLiteral("cCombinedTypeID");
};

//! Copies the rows of an opened dataset (first to last; nothing when it is closed). The
//! dataset's cursor stays where it was.
QList<TNodeData> ReadTreeRows(TClientDataSet *dataSet, const TTreeFields &fields);

//! Where one row goes in the tree: its row in the input, and the position (in this same list)
//! of its parent's placement, -1 for a child of the root.
struct TTreePlacement
{
    int row;
    int parent;
};

//! Places the rows depth first from the root (parent key 0): the children of a node come in the
//! order of the rows, each followed by its own children. Rows not reachable from the root (a
//! parent key no row has, a cycle) are left out. Linear in the number of rows.
QList<TTreePlacement> PlaceTreeRows(const QList<TNodeData> &rows);

//! The writes a tree view makes to the rows of its tree. The base-data layer may hand the tree
//! utilities its own; TBaseInfoTreeRows is the one over table BaseInfoTree.
class TTreeRowStore
{
public:
    virtual ~TTreeRowStore() = default;
    //! Adds a row; answers its key. Raises on database errors.
    virtual int InsertRow(int parentID, const QString &name, int infoID, int combinedTypeID) = 0;
    //! Removes the row and every row below it, all or nothing; false when no row had the key.
    virtual bool DeleteWithChildren(int id) = 0;
    //! False when no row had the key.
    virtual bool RenameRow(int id, const QString &name) = 0;
    virtual bool SetRowParent(int id, int parentID) = 0;
};

//! The rows of one tree (cTypeID) of table BaseInfoTree, written with bound statements, each
//! change with its audit line.
class TBaseInfoTreeRows : public TDataObject, public TTreeRowStore
{
public:
    TBaseInfoTreeRows(TClientConnection *connection, int typeID);

    int TypeID() const { return m_typeID; }
    //! Opens the tree's rows into the object's dataset (fields cID, cParentID, cInfoName, cInfoID,
    //! cCombinedTypeID), in key order. Raises EDataError.
    void OpenRows();
    int InsertRow(int parentID, const QString &name, int infoID, int combinedTypeID) override;
    bool DeleteWithChildren(int id) override;
    bool RenameRow(int id, const QString &name) override;
    bool SetRowParent(int id, int parentID) override;

private:
    int m_typeID;
};
