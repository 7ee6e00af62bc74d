/*
 * Runs the article picker. The tree is filled the first time the dialog is shown. A click on an
 * article node reloads the caller's article object by its ID and copies its title, body and
 * attachment into the right-hand pane. OK closes only once that object holds an article with a
 * positive ID, and a double-click on an article selects and confirms in one step. Any close that
 * is not an accept clears the caller's object, so the caller is left with either the loaded
 * article or an empty one; SetKnowledge must come before clicks can load anything.
 */
#include "wSelectKnowledge.h"
#include "ui_wSelectKnowledge.h"

#include "uTKnowledge.h"
#include "uTMessages.h"
#include "wItemViewKeys.h"
#include "wKnowledge.h"
#include "wKnowledgeManage.h"
#include "wTreeUtils.h"
#include "wTvxRichEdit.h"
#include "wFormEntry.h"

TfmSelectKnowledge::TfmSelectKnowledge(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmSelectKnowledge>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    // Only the content pane (index 1) gets a stretch factor, so widening the window widens the
    // article view while the tree keeps its starting 260 pixels.
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({260, 720});
    MakeAttachmentLink(ui->lblFile, this, [this] { lblFileClick(); });
    connect(ui->btnOK, &QToolButton::clicked, this, Guarded(this, &TfmSelectKnowledge::btnOKClick));
    connect(ui->btnCancel, &QToolButton::clicked, this, Guarded(this, &TfmSelectKnowledge::btnCancelClick));
    connect(ui->tvBaseInfo, &QTreeWidget::itemClicked, this,
            Guarded(this, [this](QTreeWidgetItem *node, int) { tvBaseInfoClick(node); }));
    // Keyboard moves load the tree's current item through the same handler a click uses, so the
    // arrows browse articles without clicking.
    ShowCurrentOnKeys(ui->tvBaseInfo, Guarded(this, [this](const QModelIndex &) { tvBaseInfoClick(ui->tvBaseInfo->currentItem()); }));
    connect(ui->tvBaseInfo, &QTreeWidget::itemDoubleClicked, this,
            Guarded(this, [this](QTreeWidgetItem *node, int) { tvBaseInfoDblClick(node); }));
    FormCreate();
    // Starts from empty edits and an empty tree; the tree itself is read only by LoadTree, at the
    // first showing or when the caller asks.
    InitForm();
    // The picker has nothing to type: it opens in its tree, where the arrows choose.
    PlaceFocus(ui->tvBaseInfo);
}

TfmSelectKnowledge::~TfmSelectKnowledge() = default;

void TfmSelectKnowledge::InitForm()
{
    TBaseForm::InitForm();
    ui->edtTitle->clear();
    ui->redtContent->clear();
    ui->tvBaseInfo->clear();
    // With an empty file name the attachment area shows 无文件.
    ShowAttachmentArea(ui->lblFile, ui->imgFile, QString(), QStringLiteral("无文件"), false);
}

void TfmSelectKnowledge::LoadTree()
{
    // Set before the attempt, so a load that throws is not retried on the next showing; only an
    // explicit LoadTree call tries again.
    m_loaded = true;
    try {
        // Only std::exception is caught; on failure m_tree keeps what it held and the operator
        // gets the warning instead.
        m_tree = LoadKnowledgeTree(ui->tvBaseInfo);
    } catch (const std::exception &) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("加载数据出现错误，请重试。"));
    }
}

void TfmSelectKnowledge::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Skipped when the caller already called LoadTree before showing.
    if (!m_loaded)
        RunGuarded(this, [this] { LoadTree(); });
}

void TfmSelectKnowledge::FillControls()
{
    // Without a caller object there is nothing to show, and the pane keeps its current contents.
    if (!m_knowledge)
        return;
    const QString content = m_knowledge->cContent();
    // Checked beside the window: the view says so meanwhile, and another article abandons it.
    TvxRichEdit::LoadContentLater(ui->redtContent, content);
    ui->edtTitle->setText(m_knowledge->cTitle());
    // When the article has no file, the empty name makes the area show 无文件.
    ShowAttachmentArea(ui->lblFile, ui->imgFile, m_knowledge->HasFile() ? m_knowledge->GetFile()->cFileName() : QString(),
                       QStringLiteral("无文件"), false);
}

void TfmSelectKnowledge::tvBaseInfoClick(QTreeWidgetItem *node)
{
    const int article = KnowledgeNodeArticle(node);
    // Nodes that yield no positive article number leave the pane and the caller's object as they
    // were.
    if (article <= 0 || !m_knowledge)
        return;
    // Cleared before SetID so that no field of the previous article survives if Load fills fewer
    // fields.
    m_knowledge->Clear();
    m_knowledge->SetID(article);
    m_knowledge->Load();
    FillControls();
}

void TfmSelectKnowledge::tvBaseInfoDblClick(QTreeWidgetItem *node)
{
    // Without this check, double-clicking a non-article node would confirm whichever article the
    // last click loaded.
    if (KnowledgeNodeArticle(node) <= 0)
        return;
    tvBaseInfoClick(node);
    btnOKClick();
}

void TfmSelectKnowledge::btnOKClick()
{
    // An ID of zero or less means no click has loaded an article yet, so the dialog stays open at
    // the tree.
    if (!m_knowledge || m_knowledge->ID() <= 0) {
        RefuseAt(ui->tvBaseInfo, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请选择营养知识。"));
        return;
    }
    accept();
}

void TfmSelectKnowledge::btnCancelClick()
{
    reject();
}

void TfmSelectKnowledge::done(int result)
{
    // Whatever was clicked, a picker that is not confirmed hands no article back.
    if (result != QDialog::Accepted && m_knowledge)
        m_knowledge->Clear();
    // The clear above runs before the base closes the dialog, so the caller never sees a
    // half-chosen article after Cancel or closing the window.
    TBaseForm::done(result);
}

void TfmSelectKnowledge::lblFileClick()
{
    // Only an article that has a file opens anything; otherwise a click on the label does nothing.
    if (m_knowledge && m_knowledge->HasFile())
        OpenAttachment(m_knowledge->GetFile(), this);
}
