#pragma once

#include "wBaseForm.h"

#include <memory>

class TClientConnection;
class TOrganizationTree;
namespace Ui {
class TfmEmployeeSelectView;
}

//! "选择员工": picks one employee in the organisation tree, and makes a department or an
//! employee on the way (each filed at once). The base-data service keeps one view and reads its
//! tree again for every selection, so that departments and employees made elsewhere since are
//! there; a node opens when it is selected.
class TfmEmployeeSelectView : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmEmployeeSelectView(TClientConnection *connection, QWidget *owner = nullptr);
    ~TfmEmployeeSelectView() override;

    //! Loads the tree the first time it is asked for.
    void EnsureLoaded();
    //! Reads the tree again, whole: a selection begins with it, without the last one's search.
    void Reload();
    //! The person key of the employee chosen with OK.
    int SelectedID() const { return m_selectedID; }
    TOrganizationTree *Tree() const { return m_tree; }

    void btnEditWClick();
    void btnDelWClick();
    void btnNewEmployeeClick();
    void btnNewDepartmentClick();
    void btnRefreshClick();
    void btnNodeFindClick();
    void edtNodeFindNameChange(const QString &text);

private:
    void setTreeActions(bool enabled);
    std::unique_ptr<Ui::TfmEmployeeSelectView> ui;
    TOrganizationTree *m_tree;
    bool m_loaded = false;
    int m_selectedID = -1;
};
