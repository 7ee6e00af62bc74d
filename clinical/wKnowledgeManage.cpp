/*
 * Builds the knowledge-base window: a category tree on the left, loaded from the knowledge type's
 * tree rows, and an article editor that the UI service embeds on the right. A click, double click
 * or key move onto an article node remembers that node's keys and asks the editor to show the
 * article. Each save in the editor calls back into KnowledgeSaved, which adds a node for a new
 * article or renames the nodes of a retitled one. Adding, deleting, renaming (F2) and dragging
 * categories all go through the TTreeUtils object made by the last refresh, and each needs the
 * special right. A show from code reloads the tree and clears what was remembered.
 */
#include "wKnowledgeManage.h"
#include "ui_wKnowledgeManage.h"

#include "uTKnowledge.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "wItemViewKeys.h"
#include "wKnowledge.h"
#include "wTreeUtils.h"
#include "wUIServicesObject.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTreeWidgetItemIterator>

namespace {

// The entity name joined into the warning shown when no article is remembered.
const QString kEntity = QStringLiteral("营养知识信息");

} // namespace

QList<QIcon> KnowledgeTreeImages()
{
    // Made once for the process: the style reads every size of each picture from its PNG files at
    // each call, a fair part of the window's first opening. They go at the application's end,
    // while the pixmaps' platform is still there.
    static QList<QIcon> *images = nullptr;
    if (!images) {
        QStyle *style = QApplication::style();
        // Root; categories (kind 1) closed and selected; articles (kind 2) plain and selected.
        images = new QList<QIcon>{style->standardIcon(QStyle::SP_DirHomeIcon), style->standardIcon(QStyle::SP_DirClosedIcon),
                                  style->standardIcon(QStyle::SP_DirOpenIcon), style->standardIcon(QStyle::SP_FileIcon),
                                  style->standardIcon(QStyle::SP_FileIcon)};
        // Setting the pointer back to null lets a later call build the list afresh instead of
        // reading the deleted one.
        qAddPostRoutine([] {
            delete images;
            images = nullptr;
        });
    }
    // Each caller gets its own copy of the list; QIcon is implicitly shared, so the copy is cheap.
    return *images;
}

std::unique_ptr<TTreeUtils> LoadKnowledgeTree(QTreeWidget *view)
{
    TvxEngine *engine = TvxEngine::Current();
    // Without a current engine there is no connection to read the rows from; btnRefreshClick
    // reports the same text.
    if (!engine)
        throw EAppError(QStringLiteral("加载数据出现错误，请重试。"));
    TBaseInfoTreeRows rows(engine->Connection(), uTKnowledge::kTreeType);
    rows.OpenRows();
    // Pictures are set only when the view has none, so pictures set on it earlier stay.
    if (TreeImages(view).isEmpty())
        SetTreeImages(view, KnowledgeTreeImages());
    // The five field names match what NodeDataOf later returns for each node: ID, ParentID,
    // Caption, InfoID and CombinedTypeID.
    auto tree = std::make_unique<TTreeUtils>(view, engine->Connection(), uTKnowledge::kTreeType, uTKnowledge::TreeRootCaption(),
                                             QStringLiteral("cID"), QStringLiteral("cParentID"), QStringLiteral("cInfoName"),
                                             QStringLiteral("cInfoID"), QStringLiteral("cCombinedTypeID"));
    // The fill copies the rows before it returns: the dataset may go with this function.
    tree->FillTree(rows.DataSet());
    // The caller owns the tree; assigning it to m_tree destroys the previous one.
    return tree;
}

int KnowledgeNodeArticle(QTreeWidgetItem *node)
{
    const TNodeData *data = NodeDataOf(node);
    // A category gives -1, and so does an article node whose InfoID is 0 or less; callers
    // therefore test for a result above 0.
    return data && data->CombinedTypeID == uTKnowledge::kArticleNode && data->InfoID > 0 ? data->InfoID : -1;
}

TfmKnowledgeManage::TfmKnowledgeManage(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmKnowledgeManage>())
{
    ui->setupUi(this);
    // eventFilter reads ui->plPage and ui->tvBaseInfo, which exist only after setupUi.
    m_ready = true;
    // Stretch factor 1 on the editor pane sends any change in window width to the editor; the tree
    // starts at 260 pixels.
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({260, 940});
    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("PmTree"));
    QAction *newTree = m_treeMenu->addAction(QStringLiteral("添加知识库分类"));
    newTree->setObjectName(QStringLiteral("vPmNewTree"));
    QAction *newChild = m_treeMenu->addAction(QStringLiteral("添加知识库下级分类"));
    newChild->setObjectName(QStringLiteral("vNewChildTree"));
    m_treeMenu->addSeparator();
    QAction *del = m_treeMenu->addAction(QStringLiteral("删除分类/信息"));
    del->setObjectName(QStringLiteral("vPmDelTree"));
    ui->btnTree->setMenu(m_treeMenu);
    // The button opens the menu on a press rather than only from its arrow.
    ui->btnTree->setPopupMode(QToolButton::InstantPopup);

    QTreeWidget *tree = ui->tvBaseInfo;
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    // Drops land on the viewport, and eventFilter handles the viewport's drag and drop events.
    tree->viewport()->setAcceptDrops(true);
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    tree->setDefaultDropAction(Qt::MoveAction);

    connect(newTree, &QAction::triggered, this, Guarded(this, [this](bool) { vPmNewTreeClick(); }));
    connect(newChild, &QAction::triggered, this, Guarded(this, [this](bool) { vNewChildTreeClick(); }));
    connect(del, &QAction::triggered, this, Guarded(this, [this](bool) { vPmDelTreeClick(); }));
    connect(ui->btnNew, &QToolButton::clicked, this, Guarded(this, &TfmKnowledgeManage::btnNewClick));
    connect(ui->btnEdit, &QToolButton::clicked, this, Guarded(this, &TfmKnowledgeManage::btnEditClick));
    connect(ui->btnBarPrint, &QToolButton::clicked, this, Guarded(this, &TfmKnowledgeManage::btnPrintClick));
    connect(ui->btnRefresh, &QToolButton::clicked, this, Guarded(this, &TfmKnowledgeManage::btnRefreshClick));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(tree, &QTreeWidget::itemClicked, this, Guarded(this, [this](QTreeWidgetItem *node, int) { tvBaseInfoClick(node); }));
    // The index passed in is ignored; the handler reads the current item instead.
    ShowCurrentOnKeys(tree, Guarded(this, [this](const QModelIndex &) { tvBaseInfoKeyMove(ui->tvBaseInfo->currentItem()); }));
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            Guarded(this, [this](QTreeWidgetItem *node, int) { tvBaseInfoDblClick(node); }));
    connect(tree, &QTreeWidget::itemChanged, this, Guarded(this, [this](QTreeWidgetItem *node, int) {
                // itemChanged also fires for texts set by the fill or by a reverted rename. Only
                // the item that tvBaseInfoEditing opened for editing is handled.
                if (node == m_editing)
                    tvBaseInfoEdited(node);
            }));

    FormCreate();
    // InitForm runs after FormCreate; it embeds the editor and applies the rights.
    InitForm();
}

TfmKnowledgeManage::~TfmKnowledgeManage() = default;

TfmKnowledge *TfmKnowledgeManage::Editor() const
{
    // The result is null when the embedded widget is not a TfmKnowledge or has already been
    // deleted, because the QPointer clears itself.
    return qobject_cast<TfmKnowledge *>(m_editor.data());
}

QTreeWidget *TfmKnowledgeManage::Tree() const
{
    return ui->tvBaseInfo;
}

void TfmKnowledgeManage::InitForm()
{
    TBaseForm::InitForm();
    ui->tvBaseInfo->clear();
    if (TUIServicesObject *service = LocalUIService()) {
        QString caption;
        // The service may call this callback after the window is gone. The QPointer check turns
        // such a call into a no-op.
        QPointer<TfmKnowledgeManage> self(this);
        m_editor = service->EmbedKnowledgeForm(this, ui->plPage,
                                               [self](TDataObjectRoot *record, int &) {
                                                   if (self)
                                                       self->KnowledgeSaved(dynamic_cast<TKnowledge *>(record));
                                               },
                                               caption);
        TUIServicesObject::FitChildForms(ui->plPage);
    }
    ApplyRights();
}

void TfmKnowledgeManage::ApplyRights()
{
    ui->ToolBar->setVisible(Rights::HasRole(rlAdministrator));
    ui->btnNew->setEnabled(Rights::Has(smKnowledge, pvAdd));
    ui->btnTree->setEnabled(treeRight());
    ui->btnBarPrint->setEnabled(Rights::Has(smKnowledge, pvPrint));
}

bool TfmKnowledgeManage::treeRight() const
{
    return Rights::Has(smKnowledge, pvSpecial);
}

void TfmKnowledgeManage::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimized window is
    // restored. Those keep the tree and its selection; only a show from code reloads.
    if (!event->spontaneous())
        RunGuarded(this, [this] { btnRefreshClick(); });
}

void TfmKnowledgeManage::btnRefreshClick()
{
    // The reload deletes every old item, so the remembered keys and m_editing are cleared first;
    // otherwise m_editing would point at a deleted item.
    m_infoID = m_nodeID = m_parentID = -1;
    m_editing = nullptr;
    try {
        // On failure m_tree keeps the object from the previous load.
        m_tree = LoadKnowledgeTree(ui->tvBaseInfo);
    } catch (const std::exception &) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("加载数据出现错误，请重试。"));
    }
}

bool TfmKnowledgeManage::rememberNode(QTreeWidgetItem *node)
{
    const TNodeData *data = NodeDataOf(node);
    if (!data)
        return false;
    // For a category m_infoID becomes -1, while m_nodeID and m_parentID still record the node.
    m_infoID = KnowledgeNodeArticle(node);
    m_nodeID = data->ID;
    m_parentID = data->ParentID;
    return true;
}

void TfmKnowledgeManage::tvBaseInfoClick(QTreeWidgetItem *node)
{
    // A click on a category only remembers it; the editor keeps the article it already shows.
    if (rememberNode(node) && m_infoID > 0)
        showArticle();
}

void TfmKnowledgeManage::tvBaseInfoKeyMove(QTreeWidgetItem *node)
{
    // Walking the tree with the arrows asks about unsaved changes once: kept, they stay in the
    // editor while the arrows go on, and 修改内容 or a click shows the node the arrows rest on.
    const TfmKnowledge *editor = Editor();
    // keep is true only when an earlier step of this walk left the operator's changes in the
    // editor and changes are still unsaved. After a save or a discard, the keys show articles
    // again.
    const bool keep = m_keysKeepArticle && editor && editor->HasUnsavedChanges();
    if (!rememberNode(node) || m_infoID <= 0 || keep)
        return;
    // Example: article A is edited and the arrow moves to B; ShowKnowledge fails because the
    // operator keeps the changes, so the flag turns true. When the arrow then moves to C, keep is
    // true and the walk returns without asking again.
    m_keysKeepArticle = !showArticle();
}

void TfmKnowledgeManage::tvBaseInfoDblClick(QTreeWidgetItem *node)
{
    if (KnowledgeNodeArticle(node) > 0)
        tvBaseInfoClick(node);
}

bool TfmKnowledgeManage::showArticle()
{
    if (m_infoID <= 0) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("未选定") + kEntity + QStringLiteral(",请选择物料信息。"));
        return false;
    }
    TfmKnowledge *editor = Editor();
    // A refused show leaves m_newMode and the flag unchanged.
    if (!editor || !editor->ShowKnowledge(m_infoID))
        return false;
    // Leaving new mode enables printing again (see btnPrintClick).
    m_newMode = false;
    m_keysKeepArticle = false;
    return true;
}

void TfmKnowledgeManage::btnNewClick()
{
    // This method is public, so it can be called without the button; the check applies the add
    // right to such direct calls too.
    if (!ui->btnNew->isEnabled())
        return;
    // If NewKnowledge fails, the mode stays as it was.
    if (TfmKnowledge *editor = Editor(); editor && editor->NewKnowledge()) {
        m_newMode = true;
        m_keysKeepArticle = false;
    }
}

void TfmKnowledgeManage::btnEditClick()
{
    showArticle();
}

void TfmKnowledgeManage::btnPrintClick()
{
    // In new mode the editor holds an article that has not been saved, so nothing is printed.
    if (!ui->btnBarPrint->isEnabled() || m_newMode)
        return;
    if (TfmKnowledge *editor = Editor())
        editor->btnPrintClick();
}

void TfmKnowledgeManage::KnowledgeSaved(TKnowledge *article)
{
    m_keysKeepArticle = false;
    // An ID of 0 or less means the article has not been stored, so it cannot be linked to a node.
    if (!m_tree || !article || article->ID() <= 0)
        return;
    const QString title = article->cTitle().trimmed();
    // An article is reached only through its node: one saved without a node yet (new, or typed
    // into the empty editor) gets it now, under the selected category or beside the selected
    // article; later saves only rename.
    if (!m_tree->FindNode(article->ID(), uTKnowledge::kArticleNode)) {
        QTreeWidgetItem *selected = ui->tvBaseInfo->currentItem();
        // Example: if the selection is an article node, the new node becomes its sibling in the
        // same category; if it is a category or the root, the new node becomes its child.
        QTreeWidgetItem *node = KnowledgeNodeArticle(selected) > 0
            ? m_tree->AddSiblingNode(title, selected, article->ID(), uTKnowledge::kArticleNode)
            : m_tree->AddChildNode(title, selected, article->ID(), uTKnowledge::kArticleNode);
        // The parent is expanded so the new node is visible.
        if (node->parent())
            node->parent()->setExpanded(true);
        return;
    }
    // Every node is checked because one article may have more than one node. Nodes that already
    // carry the title are skipped, so a save without a new title writes nothing.
    for (QTreeWidgetItemIterator it(ui->tvBaseInfo); *it; ++it) {
        if (KnowledgeNodeArticle(*it) != article->ID() || (*it)->text(0).trimmed() == title)
            continue;
        // The error propagates out to the editor's save.
        if (!m_tree->RenameNode(title, *it))
            throw EAppError(QStringLiteral("修改数据时出现错误，请重试。"));
    }
}

QTreeWidgetItem *TfmKnowledgeManage::nodeForTreeEdit()
{
    // Without the right, or before the first load, the method returns null without any warning.
    if (!treeRight() || !m_tree)
        return nullptr;
    QTreeWidgetItem *selected = ui->tvBaseInfo->currentItem();
    if (!selected)
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("未选定节点信息,请选择节点信息。"));
    return selected;
}

void TfmKnowledgeManage::addCategory(bool child)
{
    QTreeWidgetItem *selected = nodeForTreeEdit();
    if (!selected)
        return;
    TUIServicesObject *service = LocalUIService();
    // Without a service, or with a name made only of spaces, the name is empty and nothing is
    // added.
    const QString name = service ? service->InputTreeNodeName(QString()).trimmed() : QString();
    if (name.isEmpty())
        return;
    try {
        // -1 is passed as the article key because a category has no article.
        QTreeWidgetItem *node = child ? m_tree->AddChildNode(name, selected, -1, uTKnowledge::kCategoryNode)
                                      : m_tree->AddSiblingNode(name, selected, -1, uTKnowledge::kCategoryNode);
        if (node->parent())
            node->parent()->setExpanded(true);
        // The new node becomes current, so a following 添加知识库下级分类 nests under it.
        ui->tvBaseInfo->setCurrentItem(node);
    } catch (const std::exception &e) {
        ShowError(windowTitle(), QString(), e);
    }
}

void TfmKnowledgeManage::vPmNewTreeClick()
{
    addCategory(false);
}

void TfmKnowledgeManage::vNewChildTreeClick()
{
    addCategory(true);
}

void TfmKnowledgeManage::vPmDelTreeClick()
{
    QTreeWidgetItem *selected = nodeForTreeEdit();
    if (!selected)
        return;
    if (!AskToDelete(windowTitle(), QStringLiteral("确认要删除当前数据吗？"), true))
        return;
    // The articles of deleted article nodes stay in the knowledge base (they may be handed out).
    try {
        // A failed delete keeps the remembered keys; a successful one clears them because the node
        // is gone.
        if (!m_tree->DeleteNode(selected))
            Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("删除数据时出现错误，请重试。"));
        else
            m_infoID = m_nodeID = m_parentID = -1;
    } catch (const std::exception &e) {
        ShowError(windowTitle(), QString(), e);
    }
}

bool TfmKnowledgeManage::tvBaseInfoDragDrop(QTreeWidgetItem *target, QTreeWidgetItem *node)
{
    // Dropping a node on itself is refused here; MoveNode rejects the remaining invalid targets.
    if (!treeRight() || !m_tree || !target || !node || target == node)
        return false;
    if (Messages().Ask(QStringLiteral("提示"), QStringLiteral("您确认要移动选择项吗？"), false) != TMessageSink::Yes)
        return false;
    if (!m_tree->MoveNode(target, node)) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("不能移动到该节点。"));
        return false;
    }
    // The target is expanded and the moved node selected, so the node stays in view.
    target->setExpanded(true);
    ui->tvBaseInfo->setCurrentItem(node);
    return true;
}

void TfmKnowledgeManage::tvBaseInfoEditing()
{
    QTreeWidgetItem *node = ui->tvBaseInfo->currentItem();
    const TNodeData *data = NodeDataOf(node);
    if (!data || !m_tree)
        return;
    // Only a stored category is renamed here: an article takes its title from the editor.
    if (!treeRight() || m_tree->IsRoot(node) || KnowledgeNodeArticle(node) > 0) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("不能修改数据。"));
        return;
    }
    // A node is editable only for this one edit. tvBaseInfoEdited removes the flag again, so Qt's
    // edit triggers cannot open other nodes.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    m_editing = node;
    ui->tvBaseInfo->editItem(node, 0);
}

void TfmKnowledgeManage::tvBaseInfoEdited(QTreeWidgetItem *node)
{
    // m_editing is cleared before any setText, so the itemChanged fired by a reverted text is not
    // handled again.
    m_editing = nullptr;
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    TNodeData *data = NodeDataOf(node);
    const QString name = node->text(0).trimmed();
    // After trimming, an unchanged name writes nothing.
    if (!data || name == data->Caption)
        return;
    // An empty name is restored silently; a rename that fails is restored with a warning.
    if (name.isEmpty() || !m_tree->RenameNode(name, node)) {
        node->setText(0, data->Caption);
        if (!name.isEmpty())
            Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("修改数据时出现错误，请重试。"));
    }
}

bool TfmKnowledgeManage::FormKeyDown(QWidget *sender, QKeyEvent *key)
{
    // F2 is taken over only on the tree; every other key and sender goes to the base form.
    if (sender == ui->tvBaseInfo && key->key() == Qt::Key_F2) {
        tvBaseInfoEditing();
        return true;
    }
    return TBaseForm::FormKeyDown(sender, key);
}

bool TfmKnowledgeManage::eventFilter(QObject *watched, QEvent *event)
{
    // Before the controls exist, every event goes straight to the base form.
    if (!m_ready)
        return TBaseForm::eventFilter(watched, event);
    if (watched == ui->plPage && event->type() == QEvent::Resize) {
        TUIServicesObject::FitChildForms(ui->plPage);
        // Returning false lets the panel handle the resize as well.
        return false;
    }
    if (watched == ui->tvBaseInfo->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Only nodes of this tree move, and only for operators who may arrange it.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // Drags from other widgets or applications are refused, and so is any drag by an
            // operator without the special right.
            if (drag->source() == ui->tvBaseInfo && treeRight())
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true keeps QTreeWidget from handling the event itself.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            // With the action set to IgnoreAction, the view does not remove the dragged item as a
            // MoveAction would. Only MoveNode moves it, both in the database and in the tree.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            if (drop->source() == ui->tvBaseInfo) {
                // The target is the item under the cursor, or null over empty space, which
                // tvBaseInfoDragDrop refuses. The dragged node is taken as the current item.
                QTreeWidgetItem *target = ui->tvBaseInfo->itemAt(drop->position().toPoint());
                QTreeWidgetItem *node = ui->tvBaseInfo->currentItem();
                RunGuarded(this, [&] { tvBaseInfoDragDrop(target, node); });
            }
            return true;
        }
        default:
            break;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}
