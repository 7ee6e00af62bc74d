#pragma once

#include "uTdbTable.h"

#include <memory>

//! Tree numbers of the classification trees (BaseInfoTree.cTypeID).
enum TInfoTreeType {
    ittItems = 1,         // root "物料清单"
    ittOrganization = 5,  // root "公司内部组织结构"
    ittCompanies = 6,     // root "往来单位"
    ittKnowledge = 7,     // root "营养知识库"
    ittFood = 8           // root "食物"
};

//! The caption the tree forms give the (unstored) root of a tree.
QString InfoTreeRootCaption(int treeType);

// Columns in the table's order; a new node hangs under the root of tree 0 until it is placed.
#define KVS_TDB_BASEINFOTREE(X)          \
    X(cID, Identity, _, ro)              \
    X(cParentID, Integer, _, no, 0, 0)   \
    X(cInfoName, Text, _, no)            \
    X(cInfoID, Integer, _, no)           \
    X(cCombinedTypeID, Integer, _, no)   \
    X(cTypeID, Integer, _, no, 0, 0)

namespace uTBaseInfoTree {
const TTdbTableDef &Table();
} // namespace uTBaseInfoTree

//! One node of a classification tree (table BaseInfoTree). Nodes are deleted outright, always
//! with every node below them.
class TBaseInfoTreeItem : public TTdbRecordOf<TDataObject>
{
public:
    enum class Col { KVS_TDB_BASEINFOTREE(KVS_TDB_INDEX) };
    TBaseInfoTreeItem();
    bool Load() override;
    bool Insert() override;
    bool Update() override;
    bool Delete() override;
    //! Deletes the stored node and every node below it in its own tree, in one transaction;
    //! false when no node has the key; raises on a database error (nothing is then deleted).
    bool DeleteWithChildren();

    KVS_TDB_FIELD(Integer, InfoID, SetInfoID, cInfoID)
    KVS_TDB_FIELD(Text, InfoName, SetInfoName, cInfoName)
    KVS_TDB_FIELD(Integer, CombinedTypeID, SetCombinedTypeID, cCombinedTypeID)
    KVS_TDB_FIELD(Integer, ParentID, SetParentID, cParentID)
    KVS_TDB_FIELD(Integer, TypeID, SetTypeID, cTypeID)
};

//! A set of nodes opened for a filter (a condition over the node columns), in key order.
class TBaseInfoTreeItems : public TvxContainerObject
{
public:
    TBaseInfoTreeItems();
    void Connect() override;
    int Open() override;
    //! Sets the filter to the nodes of one tree (cTypeID) and opens them.
    int OpenForTree(int typeID);
    int GetRecordCount() override;
    //! Opens the given query; false for an empty text or a failure.
    bool OpenSQL(const QString &sql);
};

//! Owns the node set the tree forms and select views show.
class TBaseInfoTreeManager : public TBaseObject
{
public:
    TBaseInfoTreeManager();
    void Connect() override;
    TBaseInfoTreeItems *Items() const { return m_items.get(); }

private:
    std::unique_ptr<TBaseInfoTreeItems> m_items;
};
