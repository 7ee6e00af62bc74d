#pragma once

#include "uTSystemUtilities.h"

#include <QString>
#include <memory>

class QComboBox;
class QWidget;
class TDataObjectRoot;
class TUser;

//! Dictionary operations of the base-data service: dictionary combo boxes, the quick-add dialog
//! of a dictionary item and the dictionary management forms.
class TvxBaseService : public TShellService
{
public:
    //! The combo gets "-" + caption + "-" first, then the category's items (name, with the key as
    //! the item's data); entry 1 is selected when there is one.
    void FillDictionaryCombo(QComboBox *combo, const QString &category, const QString &caption);
    //! The quick-add dialog of a dictionary item; the new item, or nothing.
    std::unique_ptr<TDataObjectRoot> NewDictionaryItem(const QString &category);
    //! Choosing the caption line offers the quick-add dialog; without a new item entry 1 is
    //! selected again.
    void DictionaryComboSelect(QComboBox *combo, const QString &category);
    void ShowDictionaryManageForm(TDataObjectRoot *dictionaryManager);
    void ShowDictionarysManageForm(TDataObjectRoot *dictionarysManager);
    void ShowUpdatePasswordForm(TUser *user);

protected:
    //! Tells the operator that a base-data window is not part of this installation yet.
    static void NotAvailable(const QString &what);
};

//! The base-data editors and select views, opened modally or embedded in a module window.
class TBaseService : public TvxBaseService
{
public:
    virtual int DefaultResult() { return 0; }

    //! The node-name dialog; the trimmed name after OK, empty otherwise.
    void InputTreeNodeName(const QString &defaultName, QString &name);
    //! Places the form borderless at 0,0 inside the panel (or the host window), at its size.
    static void EmbedForm(QWidget *form, QWidget *host, QWidget *panel);
    void ShowOrganizationForm(TDataObjectRoot *treeManager, QWidget *moduleWindow, QWidget *panel, QString &caption);
    void ShowDepartmentForm(TDataObjectRoot *department, int first, int second);
    void ShowDepotForm(TDataObjectRoot *depot, QWidget *grid, int row);
    void ShowEmployeeForm(TDataObjectRoot *employee, QWidget *grid, int departmentID, int row);
    void ShowEmployeeSimpleForm(TDataObjectRoot *employee, QWidget *grid, int departmentID, int row);
    void ShowItemForm(TDataObjectRoot *item, QWidget *grid, int row);
    void ShowLinkManForm(TDataObjectRoot *person, QWidget *grid, int row);
    void ShowCorporationForm(TDataObjectRoot *company, QWidget *grid, int kind, int row);
    std::unique_ptr<TDataObjectRoot> SelectCorporation(TDataObjectRoot *treeManager);
    std::unique_ptr<TDataObjectRoot> SelectCustomer(TDataObjectRoot *treeManager);
    std::unique_ptr<TDataObjectRoot> SelectProvider(TDataObjectRoot *treeManager);
    std::unique_ptr<TDataObjectRoot> SelectDepositary(TDataObjectRoot *treeManager);
    std::unique_ptr<TDataObjectRoot> SelectLinkMan(TDataObjectRoot *treeManager);
    std::unique_ptr<TDataObjectRoot> SelectEmployee(TDataObjectRoot *treeManager);
    std::unique_ptr<TDataObjectRoot> SelectItem(TDataObjectRoot *treeManager);
    void ShowItemSortForm();
};

//! The base-data service the service locator keeps.
class TSubBaseService : public TBaseService
{
};

//! Hands the framework's dictionary picker its look-up of dictionary items: the items of a type,
//! the quick add through the base-data service, and the stored item of a key.
void InstallDictionaryLookup();
