#pragma once

#include "wBaseForm.h"

#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <memory>

class TClientConnection;
class TOrganizationTree;
namespace Ui {
class TfmBaseOrganization;
}

//! The organisation tree view: a node dragged inside the view is offered to the form, which
//! decides whether it may land on the node under the pointer and moves it itself (records first,
//! then the node), instead of the view moving items on its own.
class TvwOrganizationTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TvwOrganizationTree(QWidget *parent = nullptr);
    //! May the dragged node land on the target?
    std::function<bool(QTreeWidgetItem *source, QTreeWidgetItem *target)> OnDragOver;
    //! The node was dropped on the target (called once the drag has ended).
    std::function<void(QTreeWidgetItem *source, QTreeWidgetItem *target)> OnDragDrop;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool accepts(QDropEvent *event, QTreeWidgetItem *&source, QTreeWidgetItem *&target) const;
};

//! "公司内部组织管理": the departments and their employees as tree 5, where both are made,
//! edited, moved (by drag and drop) and deleted. The base-data service makes it once, embeds it
//! in the base-information module window and keeps it across logins. Adding needs the add right
//! of module 6, editing and moving the modify right, deleting the delete right.
class TfmBaseOrganization : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmBaseOrganization(TClientConnection *connection, QWidget *owner = nullptr);
    ~TfmBaseOrganization() override;

    //! Loads the tree the first time it is asked for; later calls keep what the view shows.
    void EnsureLoaded();
    //! The window the form is embedded in: when that window is about to be deleted (a logout
    //! replaces the module windows), the form leaves it, so that it survives for the next one.
    void KeepAcrossHost(QWidget *host);
    TOrganizationTree *Tree() const { return m_tree; }

    void btnNewDepartmentClick();
    void btnNewEmployeeClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void btnCloseClick();
    bool TvwInforDragOver(QTreeWidgetItem *source, QTreeWidgetItem *target) const;
    void TvwInforDragDrop(QTreeWidgetItem *source, QTreeWidgetItem *target);
    //! Enables the buttons by the operator's rights on module 6 (checked again by each action).
    void ApplyRights() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool may(int right) const;
    void editDepartment(QTreeWidgetItem *node);
    void editEmployee(QTreeWidgetItem *node);
    void deleteDepartment(QTreeWidgetItem *node);
    void deleteEmployee(QTreeWidgetItem *node);
    void moveNode(QTreeWidgetItem *source, QTreeWidgetItem *target);
    //! Runs the writes as one unit; a failure is shown with the text given (and its reason) and
    //! the tree read again, since nodes may have changed before the failure.
    bool runUnit(const std::function<void()> &writes, const QString &failure, const QString &caption);

    std::unique_ptr<Ui::TfmBaseOrganization> ui;
    TClientConnection *m_connection;
    TOrganizationTree *m_tree;
    QPointer<QWidget> m_host;
    bool m_loaded = false;
};
