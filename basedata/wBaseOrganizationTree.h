#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TBaseInfoTreeManager;
class TClientConnection;
class TTreeUtils;

//! The organisation tree (tree 5: departments and their employees) in a tree view, as the
//! organisation window and the employee select view show it. It owns the rows it reads, so a
//! form kept across logins never reaches a list its caller freed. A new department or employee
//! is saved by its editor and filed at its node in one transaction; the editor's save joins it.
class TOrganizationTree : public QObject
{
    Q_OBJECT

public:
    TOrganizationTree(QTreeWidget *view, TClientConnection *connection);
    ~TOrganizationTree() override;

    //! Reads the rows again and fills the view in the background; false when they cannot be
    //! read. A load while a fill runs is ignored (the running fill shows the rows).
    bool Load();
    bool Filling() const { return m_filling; }
    //! The tree utilities of the last load; nullptr before the first.
    TTreeUtils *Utils() const { return m_utils.get(); }
    QTreeWidget *View() const { return m_view; }
    TClientConnection *Connection() const { return m_connection; }

    //! The node's kind (onkDepartment, onkEmployee); -1 for the root, no node or a stray row.
    static int Kind(QTreeWidgetItem *node);
    static int InfoID(QTreeWidgetItem *node);
    //! The department a new employee joins at the node: the department's own, or the one of the
    //! employee's parent node; -1 anywhere else.
    static int DepartmentOf(QTreeWidgetItem *node);

    //! A new department from the editor, filed under the selected department or beside any
    //! other selected node; its node, or nullptr when nothing was saved (cancelled, failed).
    QTreeWidgetItem *NewDepartment();
    //! A new employee of the selected node's department from the full or the short editor, filed
    //! under that department's node (beside a selected employee); "请选择一个部门后再重试。" at
    //! any other node. Its node, or nullptr when nothing was saved.
    QTreeWidgetItem *NewEmployee(bool shortEditor);

    //! The first node after the selected one, in tree order, whose caption holds the text;
    //! nullptr when none follows (the search does not start over) or the text is empty.
    QTreeWidgetItem *FindNext(const QString &text) const;
    //! Shows only the employees whose caption holds the text, with their departments (and the
    //! departments whose own caption holds it); an empty text shows every node.
    void ApplyFilter(const QString &text);

Q_SIGNALS:
    //! A fill ended; the view shows the rows.
    void Filled();

private:
    QPointer<QTreeWidget> m_view;
    TClientConnection *m_connection;
    std::unique_ptr<TBaseInfoTreeManager> m_manager;
    std::unique_ptr<TTreeUtils> m_utils;
    bool m_filling = false;
    QString m_filter;
};

//! The pictures of the organisation tree's nodes (root, department, employee).
void SetOrganizationTreeImages(QTreeWidget *view);
