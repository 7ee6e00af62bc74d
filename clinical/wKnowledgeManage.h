#pragma once

#include "wBaseForm.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <memory>

namespace Ui {
class TfmKnowledgeManage;
}
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TKnowledge;
class TTreeUtils;
class TfmKnowledge;

//! Binds the view to the knowledge category tree and fills it in the background: categories and
//! articles under the root "营养知识库". Raises EDataError when the rows cannot be read.
std::unique_ptr<TTreeUtils> LoadKnowledgeTree(QTreeWidget *view);
//! The pictures of the knowledge tree's nodes, made once for the process.
QList<QIcon> KnowledgeTreeImages();
//! The article key of a node of the knowledge tree; -1 for the root and the categories.
int KnowledgeNodeArticle(QTreeWidgetItem *node);

//! The knowledge base window: the category tree on the left (categories and their articles) and
//! the article editor on the right, which the window service keeps. New articles get their node
//! under the selected category when first saved; a retitled article renames its nodes.
class TfmKnowledgeManage : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmKnowledgeManage(QWidget *owner = nullptr);
    ~TfmKnowledgeManage() override;

    TfmKnowledge *Editor() const;
    QTreeWidget *Tree() const;
    QMenu *TreeMenu() const { return m_treeMenu; }
    //! The tree utilities of the loaded tree (nullptr before the first load).
    TTreeUtils *TreeUtils() const { return m_tree.get(); }
    bool NewArticleMode() const { return m_newMode; }

    void InitForm() override;
    //! The tool bar for administrators; new articles with the add right, the tree menu (and
    //! renaming and moving nodes) with the special right, printing with the print right.
    void ApplyRights() override;
    bool FormKeyDown(QWidget *sender, QKeyEvent *key) override;

    //! Loads the tree again; a failure is reported.
    void btnRefreshClick();
    void btnNewClick();
    void btnEditClick();
    void btnPrintClick();
    void tvBaseInfoClick(QTreeWidgetItem *node);
    void tvBaseInfoDblClick(QTreeWidgetItem *node);
    //! The arrows (or another key) moved the tree's current node: an article shows as under a
    //! click, unless the operator kept unsaved changes at an earlier step of the same walk.
    void tvBaseInfoKeyMove(QTreeWidgetItem *node);
    //! Moves the node under the target after the operator confirms; refused without the special
    //! right, onto the node itself, its descendants or its current parent. True when moved.
    bool tvBaseInfoDragDrop(QTreeWidgetItem *target, QTreeWidgetItem *node);
    //! F2: starts renaming the selected category; refused for articles and without the right.
    void tvBaseInfoEditing();
    void vPmNewTreeClick();
    void vNewChildTreeClick();
    void vPmDelTreeClick();
    //! Called by the editor after each save, inside its transaction: the node of an article that
    //! has none yet, or the renamed nodes of a retitled one. Raises when the tree rows cannot be
    //! written.
    void KnowledgeSaved(TKnowledge *article);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    //! Shows the remembered article in the editor; false when none is remembered (with a
    //! warning) or the operator kept the editor's unsaved changes.
    bool showArticle();
    //! Remembers the node as the one last shown or chosen; false for no node.
    bool rememberNode(QTreeWidgetItem *node);
    void addCategory(bool child);
    void tvBaseInfoEdited(QTreeWidgetItem *node);
    bool treeRight() const;
    //! The selected node for a tree edit the operator may make; without a selection, a warning
    //! and nullptr.
    QTreeWidgetItem *nodeForTreeEdit();

    std::unique_ptr<Ui::TfmKnowledgeManage> ui;
    //! The application-wide key filter sees events before the controls exist.
    bool m_ready = false;
    std::unique_ptr<TTreeUtils> m_tree;
    QPointer<QWidget> m_editor;
    QMenu *m_treeMenu = nullptr;
    // The last clicked node: its article key (-1 for a category), its row key and its parent's.
    int m_infoID = -1;
    int m_nodeID = -1;
    int m_parentID = -1;
    bool m_newMode = false;
    //! The operator kept the editor's unsaved changes when the arrows reached an article.
    bool m_keysKeepArticle = false;
    QTreeWidgetItem *m_editing = nullptr;
};
