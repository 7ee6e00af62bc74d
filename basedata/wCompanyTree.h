#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TBaseInfoTreeManager;
class TClientConnection;
class TTreeUtils;

//! The companies tree (tree 6: folders, companies and the contact persons filed under them) in a
//! tree view, as the company and contact select views show it. Only live companies and persons
//! are shown: a company view shows the folders and the companies of its kind, the contact view
//! every folder, company and contact person. It owns the rows it reads, so a view kept by the
//! base-data service never reaches a list its caller freed. A new company or contact person is
//! saved by its editor and filed at its node in one transaction; the editor's save joins it.
class TCompanyTree : public QObject
{
    Q_OBJECT

public:
    //! kind: the TCompanyKind of a company view; 0 for the contact view.
    TCompanyTree(QTreeWidget *view, TClientConnection *connection, int kind);
    ~TCompanyTree() override;

    //! Reads the rows again and fills the view in the background; false when they cannot be
    //! read. A load while a fill runs is ignored.
    bool Load();
    bool Filling() const { return m_filling; }
    TTreeUtils *Utils() const { return m_utils.get(); }
    //! The statement of the rows a kind of view shows.
    static QString TreeSql(int kind);

    //! The node's kind (cnkCompany, cnkContact); -1 for the root, a folder or no node.
    static int Kind(QTreeWidgetItem *node);
    static int InfoID(QTreeWidgetItem *node);

    //! The first node after the selected one, in tree order, whose caption holds the text;
    //! nullptr when none follows (the search does not start over) or the text is empty.
    QTreeWidgetItem *FindNext(const QString &text) const;
    //! A new company from the editor (its role fixed by editorKind), filed under the selected
    //! folder (beside a selected company or contact, under the root with nothing selected). Its
    //! node, or nullptr when nothing was saved.
    QTreeWidgetItem *NewCompany(int editorKind);
    //! A new contact person from the editor, filed at the selected node (beside a selected
    //! contact): under a company it becomes the company's contact, and its filing count grows
    //! by one. Its node, or nullptr when nothing was saved.
    QTreeWidgetItem *NewContact();

Q_SIGNALS:
    void Filled();

private:
    QTreeWidgetItem *place(bool besideCompanies) const;
    QPointer<QTreeWidget> m_view;
    TClientConnection *m_connection;
    int m_kind;
    std::unique_ptr<TBaseInfoTreeManager> m_manager;
    std::unique_ptr<TTreeUtils> m_utils;
    bool m_filling = false;
};

//! The pictures of the companies tree's nodes (root, folder, contact person, company).
void SetCompanyTreeImages(QTreeWidget *view);
