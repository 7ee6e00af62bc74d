#pragma once

#include "uTvxBaseObject.h"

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

//! One node of a classification tree (table BaseInfoTree). Nodes are deleted outright, always
//! with every node below them.
class TBaseInfoTreeItem : public TDataObject
{
public:
    TBaseInfoTreeItem();
    void Clear() override;
    bool Load() override;
    bool Insert() override;
    bool Update() override;
    bool Delete() override;
    //! Deletes the stored node and every node below it in its own tree, in one transaction;
    //! false when no node has the key; raises on a database error (nothing is then deleted).
    bool DeleteWithChildren();

    int InfoID() const { return m_infoID; }
    QString InfoName() const { return m_infoName; }
    int CombinedTypeID() const { return m_combinedTypeID; }
    int ParentID() const { return m_parentID; }
    int TypeID() const { return m_typeID; }
    void SetInfoID(int v) { Assign(m_infoID, v); }
    void SetInfoName(const QString &v) { Assign(m_infoName, v); }
    void SetCombinedTypeID(int v) { Assign(m_combinedTypeID, v); }
    void SetParentID(int v) { Assign(m_parentID, v); }
    void SetTypeID(int v) { Assign(m_typeID, v); }

private:
    int m_infoID = -1;
    QString m_infoName;
    int m_combinedTypeID = -1;
    int m_parentID = 0;
    int m_typeID = 0;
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
