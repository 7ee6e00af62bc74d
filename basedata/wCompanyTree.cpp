/*
 * Shows the companies and contact persons of the company info tree in a QTreeWidget and adds new
 * ones to it. Load opens the tree rows with an SQL statement chosen by kind and hands them to
 * TTreeUtils, which fills the view through a TTreeFillThread and signals Filled. m_filling blocks
 * a second load while a fill runs. NewCompany and NewContact choose a parent node from the current
 * item (place), run the record's editor, and file the saved record as a child node through
 * EditAndFile. A new contact placed under a company is also added to that company's contacts.
 */
#include "wCompanyTree.h"

#include "uTBaseCorporation.h"
#include "uTBaseInfoTree.h"
#include "uTBaseLinkMan.h"
#include "uTBaseSave.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wBaseDataDialogs.h"
#include "wBaseEditorSupport.h"
#include "wTreeUtils.h"

#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Passes seven icons in a fixed order: the root, a closed folder, an open folder, two person icons
// and two company icons.
void SetCompanyTreeImages(QTreeWidget *view)
{
    QStyle *style = view->style();
    const QIcon person = style->standardIcon(QStyle::SP_FileDialogContentsView);
    const QIcon company = style->standardIcon(QStyle::SP_ComputerIcon);
    SetTreeImages(view, {style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_DirClosedIcon),
                         style->standardIcon(QStyle::SP_DirOpenIcon), person, person, company, company});
}

TCompanyTree::TCompanyTree(QTreeWidget *view, TClientConnection *connection, int kind)
    : QObject(view), m_view(view), m_connection(connection), m_kind(kind),
      m_manager(NewConnectedObject<TBaseInfoTreeManager>(connection))
{
    SetCompanyTreeImages(view);
}

TCompanyTree::~TCompanyTree() = default;

QString TCompanyTree::TreeSql(int kind)
{
    // Folders carry no record (cInfoID -1). The nodes of deleted companies and persons are not
    // shown, and what hangs below a hidden node goes with it.
    if (kind <= 0)
        return QStringLiteral(
            "SELECT T.* FROM BaseInfoTree T "
            "LEFT JOIN BaseCorporation BC ON T.cCombinedTypeID = 3 AND T.cInfoID = BC.cID "
            "LEFT JOIN BaseLinkMan LM ON T.cCombinedTypeID = 2 AND T.cInfoID = LM.cID "
            "WHERE T.cTypeID = 6 AND (T.cInfoID = -1 OR BC.cDeleteFlag = 0 OR LM.cDeleteFlag = 0) ORDER BY T.cID");
    // With a kind, only company nodes matching the kind condition are kept, plus every folder.
    // Contact nodes are left out entirely in this case.
    return QStringLiteral("SELECT T.* FROM BaseInfoTree T JOIN BaseCorporation BC ON T.cInfoID = BC.cID "
                          "WHERE T.cTypeID = 6 AND T.cCombinedTypeID = 3 AND BC.cDeleteFlag = 0 AND %1 "
                          "UNION SELECT T.* FROM BaseInfoTree T WHERE T.cTypeID = 6 AND T.cInfoID = -1 ORDER BY cID")
        .arg(CompanyKindCondition(kind, QStringLiteral("BC")));
}

bool TCompanyTree::Load()
{
    // A load requested while a fill is still running reports success and does nothing. The Filled
    // signal of the running fill still follows.
    if (m_filling)
        return true;
    TBaseInfoTreeItems *items = m_manager->Items();
    // When the query cannot be opened, the view is left as it was and false is returned.
    if (!items->OpenSQL(TreeSql(m_kind)))
        return false;
    // The tree helper is created on the first load whose query opens, and it is reused by every
    // later load.
    if (!m_utils)
        m_utils = std::make_unique<TTreeUtils>(m_view, m_connection, ittCompanies, InfoTreeRootCaption(ittCompanies),
                                               QStringLiteral("cID"), QStringLiteral("cParentID"), QStringLiteral("cInfoName"),
                                               QStringLiteral("cInfoID"), QStringLiteral("cCombinedTypeID"));
    m_filling = true;
    TTreeFillThread *fill = m_utils->FillTree(items->DataSet());
    items->DataSet()->Close();
    // A new connection is made on each load. When the fill ends, it clears m_filling, expands the
    // first top-level node and emits Filled.
    connect(fill, &TTreeFillThread::Filled, this, [this] {
        m_filling = false;
        if (m_view && m_view->topLevelItemCount() > 0)
            m_view->topLevelItem(0)->setExpanded(true);
        Q_EMIT Filled();
    });
    return true;
}

int TCompanyTree::Kind(QTreeWidgetItem *node)
{
    const TNodeData *d = NodeDataOf(node);
    // Gives -1 for a null node, a node without data, a node whose ID is not positive, or a folder.
    // For example, a folder with InfoID -1 gives -1, while a company node gives its
    // CombinedTypeID.
    return d && d->ID > 0 && d->InfoID > 0 ? d->CombinedTypeID : -1;
}

int TCompanyTree::InfoID(QTreeWidgetItem *node)
{
    const TNodeData *d = NodeDataOf(node);
    return d ? d->InfoID : -1;
}

QTreeWidgetItem *TCompanyTree::FindNext(const QString &text) const
{
    const QString wanted = text.trimmed();
    if (!m_view || wanted.isEmpty() || m_view->topLevelItemCount() == 0)
        return nullptr;
    // The search starts after the current item, so repeated calls step on to the next match. It
    // does not wrap around: past the last item it returns nullptr.
    QTreeWidgetItem *from = m_view->currentItem() ? m_view->currentItem() : m_view->topLevelItem(0);
    QTreeWidgetItemIterator it(from);
    for (++it; *it; ++it) {
        // Matches a case-insensitive substring of the first column.
        if ((*it)->text(0).contains(wanted, Qt::CaseInsensitive))
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *TCompanyTree::place(bool besideCompanies) const
{
    if (!m_view || m_view->topLevelItemCount() == 0)
        return nullptr;
    QTreeWidgetItem *node = m_view->currentItem() ? m_view->currentItem() : m_view->topLevelItem(0);
    const int kind = Kind(node);
    // A new record goes under a folder or under a company. A contact node is replaced by its
    // parent. With besideCompanies, a company node is also replaced by its parent, so a new
    // company becomes a sibling of the selected one.
    if ((kind == cnkContact || (besideCompanies && kind == cnkCompany)) && node->parent())
        node = node->parent();
    return node;
}

QTreeWidgetItem *TCompanyTree::NewCompany(int editorKind)
{
    QTreeWidgetItem *at = place(true);
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    // Returns nothing when the view is empty, when Load never created the helper, or when no
    // base-data dialogs are installed.
    if (!at || !m_utils || !dialogs)
        return nullptr;
    auto company = NewConnectedObject<TBaseCorporation>(m_connection);
    // The key lambda gives -1 unless the company was stored and not deleted. Only a real key leads
    // to a company node under the chosen place.
    return EditAndFile(
        m_view, company.get(), [&] { dialogs->ShowCorporationForm(company.get(), nullptr, editorKind, -1); },
        [&] { return company->Stored() && !company->Deleted() && !company->DeleteFlag() ? company->ID() : -1; },
        [&](int key) { return m_utils->AddChildNode(company->Name().trimmed(), at, key, cnkCompany); });
}

QTreeWidgetItem *TCompanyTree::NewContact()
{
    QTreeWidgetItem *at = place(false);
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    if (!at || !m_utils || !dialogs)
        return nullptr;
    auto person = NewConnectedObject<TBaseLinkMan>(m_connection);
    const TCurrentOperator op = CurrentOperator(m_connection);
    person->SetType(lmtContact);
    person->SetOperatorID(op.personKey);
    person->SetOperatorName(op.name);
    person->SetOperateDate(QDate::currentDate());
    // The new contact starts out unmodified, even though its type, operator and date are already
    // preset.
    person->SetModified(false);
    return EditAndFile(
        m_view, person.get(), [&] { dialogs->ShowLinkManForm(person.get(), nullptr, -1); },
        [&] { return person->Stored() && !person->DeleteFlag() ? person->ID() : -1; },
        [&](int key) -> QTreeWidgetItem * {
            auto company = NewConnectedObject<TBaseCorporation>(m_connection);
            // Only a contact placed under a company node is linked to that company. The company is
            // loaded in full first, and any failure while loading or updating surfaces as one
            // message.
            if (Kind(at) == cnkCompany) {
                try {
                    company->SetID(InfoID(at));
                    if (!company->LoadCompany() || !company->LoadFinance() || !company->LoadTax() || !company->LoadLinkmen())
                        throw EDataError(EDataError::Category::Other, QString());
                    // The link is added only when the company does not already have it, so the
                    // same person is never listed twice.
                    if (!company->FindLinkman(key)) {
                        auto entry = company->NewLinkman();
                        entry->SetLinkManID(key);
                        entry->SetOperatorID(op.personKey);
                        entry->SetOperateDate(QDate::currentDate());
                        company->Linkmen().push_back(std::move(entry));
                        company->Update();
                    }
                } catch (const std::exception &) {
                    throw EDataError(EDataError::Category::Other, QStringLiteral("添加往来单位的联系人信息时出错。"));
                }
            }
            QTreeWidgetItem *node = nullptr;
            try {
                // An exception from AddChildNode and a null result are both reported with the same
                // error.
                node = m_utils->AddChildNode(person->Show().trimmed(), at, key, cnkContact);
            } catch (const std::exception &) {
                node = nullptr;
            }
            if (!node)
                throw EDataError(EDataError::Category::Other, QStringLiteral("添加联系人节点时出现错误。"));
            // If the ascription flag cannot be set, the node just added is removed again before
            // throwing, so the tree shows no contact whose flag failed.
            if (!company->UpdateLinkManAscription(key, 1)) {
                delete node;
                throw EDataError(EDataError::Category::Other, QStringLiteral("修改联系人归类标志出错"));
            }
            return node;
        });
}
