#pragma once

#include "wBaseForm.h"

#include <memory>

class TClientConnection;
class TCompanyTree;
namespace Ui {
class TfmCompanySelectView;
class TfmLinkManSelectView;
} // namespace Ui

//! The select view of one kind of company (TCompanyKind): any company, customers, providers or
//! outsourcing units, in the companies tree with its folders. OK takes a company node; "新建"
//! opens the company editor with the view's kind and files the saved company under the chosen
//! folder. The base-data service keeps one view of each kind; the view keeps its tree,
//! selection and search text between showings and reads the tree again only on "刷新".
class TfmCompanySelectView : public TBaseForm
{
    Q_OBJECT

public:
    TfmCompanySelectView(TClientConnection *connection, int kind, QWidget *owner = nullptr);
    ~TfmCompanySelectView() override;

    int CompanyKind() const { return m_kind; }
    //! Loads the tree the first time it is asked for.
    void EnsureLoaded();
    //! The key of the company chosen with OK.
    int SelectedID() const { return m_selectedID; }
    TCompanyTree *Tree() const { return m_tree; }

    //! The view's texts: nothing selected, and a node that is no company.
    QString NothingSelectedText() const;
    QString NotCompanyText() const;

    void btnOkClick();
    void btnCancelClick();
    void btnNewCorporationClick();
    void btnRefreshClick();
    void btnNodeFindClick();

private:
    void setTreeActions(bool enabled);
    std::unique_ptr<Ui::TfmCompanySelectView> ui;
    int m_kind;
    TCompanyTree *m_tree;
    bool m_loaded = false;
    int m_selectedID = -1;
};

//! "选择往来单位": every live company.
class TfmCorporationSelectView : public TfmCompanySelectView
{
    Q_OBJECT

public:
    explicit TfmCorporationSelectView(TClientConnection *connection, QWidget *owner = nullptr);
};

//! "选择客户": the live customers.
class TfmCustomerSelectView : public TfmCompanySelectView
{
    Q_OBJECT

public:
    explicit TfmCustomerSelectView(TClientConnection *connection, QWidget *owner = nullptr);
};

//! "选择供应商": the live providers.
class TfmProviderSelectView : public TfmCompanySelectView
{
    Q_OBJECT

public:
    explicit TfmProviderSelectView(TClientConnection *connection, QWidget *owner = nullptr);
};

//! "选择委外单位": the live outsourcing units.
class TfmDepositarySelectView : public TfmCompanySelectView
{
    Q_OBJECT

public:
    explicit TfmDepositarySelectView(TClientConnection *connection, QWidget *owner = nullptr);
};

//! The view of a kind (TCompanyKind); nullptr for an unknown kind.
std::unique_ptr<TfmCompanySelectView> NewCompanySelectView(int kind, TClientConnection *connection);

//! "选择联系人": picks one live contact person in the companies tree. "新建" opens the contact
//! editor and files the saved person at the chosen place (as a contact of a chosen company) in
//! the same transaction. Kept by the base-data service like the company views.
class TfmLinkManSelectView : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmLinkManSelectView(TClientConnection *connection, QWidget *owner = nullptr);
    ~TfmLinkManSelectView() override;

    void EnsureLoaded();
    //! The person key of the contact chosen with OK.
    int SelectedLinkManID() const { return m_selectedID; }
    TCompanyTree *Tree() const { return m_tree; }

    void btnEditWClick();
    void btnDelWClick();
    void btnNewEmployeeClick();
    void btnRefreshClick();
    void btnNodeFindClick();

private:
    void setTreeActions(bool enabled);
    std::unique_ptr<Ui::TfmLinkManSelectView> ui;
    TCompanyTree *m_tree;
    bool m_loaded = false;
    int m_selectedID = -1;
};
