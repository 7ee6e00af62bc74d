#pragma once

#include "uTSystemUtilities.h"
#include "wBaseDataDialogs.h"
#include "wBaseOrganization.h"
#include "wCorporationSelectView.h"
#include "wEmployeeSelectView.h"
#include "wItemSelectView.h"

#include <QPointer>
#include <QString>
#include <memory>

class QComboBox;
class QWidget;
class TDataObjectRoot;
class TUser;


//! Dictionary operations of the base-data service: dictionary combo boxes, the quick-add dialog
//! of a dictionary item and the dictionary management forms.
class TvxBaseService : public TShellService, public TBaseDataDialogs
{
public:
    //! The combo gets "-" + caption + "-" first, then the category's items (name, with the key as
    //! the item's data); entry 1 is selected when there is one. Items that cannot be read leave
    //! the combo empty, the first entry too, and the operator reads why.
    void FillDictionaryCombo(QComboBox *combo, const QString &category, const QString &caption) override;
    //! The quick-add dialog of a dictionary item; the new item, or nothing.
    std::unique_ptr<TDataObjectRoot> NewDictionaryItem(const QString &category);
    //! Choosing the caption line offers the quick-add dialog; without a new item entry 1 is
    //! selected again.
    void DictionaryComboSelect(QComboBox *combo, const QString &category) override;
    void ShowDictionaryManageForm(TDataObjectRoot *dictionaryManager);
    void ShowDictionarysManageForm(TDataObjectRoot *dictionarysManager);
    void ShowUpdatePasswordForm(TUser *user);
};

//! The base-data editors and select views, opened modally or embedded in a module window. It is
//! the base-data dialogs of the base-data forms and pickers from its making to its end, and it
//! keeps the organisation form and the employee select view for its whole life.
class TBaseService : public TvxBaseService
{
public:
    TBaseService();
    ~TBaseService() override;
    virtual int DefaultResult() { return 0; }

    //! The node-name dialog; the trimmed name after OK, empty otherwise.
    void InputTreeNodeName(const QString &defaultName, QString &name) override;
    //! Places the form borderless at 0,0 inside the panel (or the host window), at its size.
    static void EmbedForm(QWidget *form, QWidget *host, QWidget *panel);
    //! The organisation form, made on first use and kept; embedded in the module window's panel
    //! (again in a new module window after a login), its close button hidden. The tree manager
    //! is not kept: the form reads its own rows.
    void ShowOrganizationForm(TDataObjectRoot *treeManager, QWidget *moduleWindow, QWidget *panel, QString &caption);
    //! The department editor without "保存并新建" and "删除"; true when the operator saved.
    bool ShowDepartmentForm(TDataObjectRoot *department, int first, int second) override;
    //! The depot editor without a list; true when the operator saved.
    bool ShowDepotForm(TDataObjectRoot *depot, QWidget *grid, int row) override;
    //! The employee editor; a new person gets kind 1, today and the operator as its last saver
    //! and the department given (which the operator cannot change there); a stored person keeps
    //! who saved it last. True when the operator saved.
    bool ShowEmployeeForm(TDataObjectRoot *employee, QWidget *grid, int departmentID, int row) override;
    //! The short employee editor with the same presets; the department goes into the employee's
    //! first link.
    bool ShowEmployeeSimpleForm(TDataObjectRoot *employee, QWidget *grid, int departmentID, int row) override;
    //! The item editor; without a list it offers "确定(&O)" and "取消(&C)" only. True when
    //! the operator saved.
    bool ShowItemForm(TDataObjectRoot *item, QWidget *grid, int row) override;
    //! The contact editor without "保存并新建"; "删除" for a stored person filed once. A new
    //! person becomes a contact person. True when the operator saved.
    bool ShowLinkManForm(TDataObjectRoot *person, QWidget *grid, int row) override;
    //! The company editor without "保存并新建" and "删除", its role fixed by the kind
    //! (TCompanyKind). True when the operator saved.
    bool ShowCorporationForm(TDataObjectRoot *company, QWidget *grid, int kind, int row) override;
    //! The select view of a kind of company, made on first use and kept with its tree and
    //! selection; the chosen company (a TBaseCorporation, loaded), or nothing when cancelled or
    //! when the company is gone (the operator is told). The views own their rows.
    std::unique_ptr<TDataObjectRoot> SelectCompany(int kind, TDataObjectRoot *treeManager) override;
    std::unique_ptr<TDataObjectRoot> SelectCorporation(TDataObjectRoot *treeManager) { return SelectCompany(1, treeManager); }
    std::unique_ptr<TDataObjectRoot> SelectCustomer(TDataObjectRoot *treeManager) { return SelectCompany(2, treeManager); }
    std::unique_ptr<TDataObjectRoot> SelectProvider(TDataObjectRoot *treeManager) { return SelectCompany(3, treeManager); }
    std::unique_ptr<TDataObjectRoot> SelectDepositary(TDataObjectRoot *treeManager) { return SelectCompany(4, treeManager); }
    //! The contact select view, kept like the company views; the chosen live contact person (a
    //! TBaseLinkMan, loaded) or nothing.
    std::unique_ptr<TDataObjectRoot> SelectLinkMan(TDataObjectRoot *treeManager) override;
    //! The employee select view, made on first use and kept with its tree and selection; the
    //! chosen employee (a TBaseEmployee, loaded), or nothing when cancelled or when the person
    //! is gone (the operator is told). The tree manager may be nullptr: the view owns its rows.
    std::unique_ptr<TDataObjectRoot> SelectEmployee(TDataObjectRoot *treeManager) override;
    //! The item select view, made on first use and kept with its tree and selection; the chosen
    //! item (a TBaseItem, loaded), or nothing when cancelled or when the item is gone. The view
    //! owns its rows; the tree manager may be nullptr.
    std::unique_ptr<TDataObjectRoot> SelectItem(TDataObjectRoot *treeManager) override;
    //! The item classification window, modal.
    void ShowItemSortForm() override;

    TfmBaseOrganization *OrganizationForm() const { return m_organizationForm; }
    TfmEmployeeSelectView *EmployeeSelectView() const { return m_employeeSelectView; }
    //! The kept select view of a kind of company; nullptr before its first use.
    TfmCompanySelectView *CompanySelectView(int kind) const;
    TfmLinkManSelectView *LinkManSelectView() const { return m_linkManSelectView; }
    TfmItemSelectView *ItemSelectView() const { return m_itemSelectView; }

private:
    QPointer<TfmBaseOrganization> m_organizationForm;
    QPointer<TfmEmployeeSelectView> m_employeeSelectView;
    QPointer<TfmCompanySelectView> m_companySelectViews[4];
    QPointer<TfmLinkManSelectView> m_linkManSelectView;
    QPointer<TfmItemSelectView> m_itemSelectView;
};

//! The base-data service the service locator keeps.
class TSubBaseService : public TBaseService
{
};

//! Hands the framework's dictionary picker its look-up of dictionary items: the items of a type,
//! the quick add through the base-data service, and the stored item of a key.
void InstallDictionaryLookup();
