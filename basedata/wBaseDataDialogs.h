#pragma once

#include <QString>
#include <memory>

class QComboBox;
class QWidget;
class TDataObjectRoot;

//! The base-data editors and select views as the base-data forms and pickers reach them: the
//! organisation window opens the department and employee editors, the editors open the employee
//! select view, the pickers open their select views. The shell's base-data service implements
//! it and installs itself at start-up (tests install the real service or a recording one), so
//! that the service alone decides what is modal, preset and kept. Records travel as their
//! data-object base, as the service's callers hold them.
class TBaseDataDialogs
{
public:
    virtual ~TBaseDataDialogs() = default;

    //! A dictionary combo: "-" + caption + "-" first, then the category's items; items that
    //! cannot be read leave it empty and are said.
    virtual void FillDictionaryCombo(QComboBox *combo, const QString &category, const QString &caption) = 0;
    //! Choosing the first line of a dictionary combo offers the quick add of an item.
    virtual void DictionaryComboSelect(QComboBox *combo, const QString &category) = 0;
    //! The node-name dialog; the trimmed name after OK, empty otherwise.
    virtual void InputTreeNodeName(const QString &defaultName, QString &name) = 0;
    // The editors answer true when the operator saved (and closed the editor with it).
    //! The department editor for a department record (new when its key is -1).
    virtual bool ShowDepartmentForm(TDataObjectRoot *department, int first, int second) = 0;
    //! The employee editor; a new employee (person key -1) is filed in the department given.
    virtual bool ShowEmployeeForm(TDataObjectRoot *employee, QWidget *grid, int departmentID, int row) = 0;
    //! The short employee editor (names and code only), filing a new employee in the department.
    virtual bool ShowEmployeeSimpleForm(TDataObjectRoot *employee, QWidget *grid, int departmentID, int row) = 0;
    //! The employee select view; the chosen employee, loaded, or nothing (cancelled, or the
    //! chosen person no longer exists). The view keeps its own tree; the manager may be nullptr.
    virtual std::unique_ptr<TDataObjectRoot> SelectEmployee(TDataObjectRoot *treeManager) = 0;

    // Companies and contact persons. Dialogs that do not offer them answer nothing.
    //! The company editor for a company (new when its key is -1); kind (TCompanyKind) fixes
    //! the role of a new company, kind 1 (any company) shows no contacts. True when saved.
    virtual bool ShowCorporationForm(TDataObjectRoot *company, QWidget *grid, int kind, int row);
    //! The contact-person editor for a person (new when its key is -1). True when saved.
    virtual bool ShowLinkManForm(TDataObjectRoot *person, QWidget *grid, int row);
    //! The select view of a kind of company (TCompanyKind: company, customer, provider,
    //! outsourcing unit); the chosen live company, loaded, or nothing. The views keep their own
    //! trees; the manager may be nullptr.
    virtual std::unique_ptr<TDataObjectRoot> SelectCompany(int kind, TDataObjectRoot *treeManager);
    //! The contact select view; the chosen live contact person (a TBaseLinkMan), or nothing.
    virtual std::unique_ptr<TDataObjectRoot> SelectLinkMan(TDataObjectRoot *treeManager);
    // Items and depots. Without a service installed there is nothing to open.
    //! The depot editor for a depot record (new when its key is -1); true when it was saved.
    virtual bool ShowDepotForm(TDataObjectRoot *depot, QWidget *grid, int row);
    //! The item editor for an item record (new when its key is -1); true when it was saved.
    virtual bool ShowItemForm(TDataObjectRoot *item, QWidget *grid, int row);
    //! The item select view; the chosen item, loaded, or nothing.
    virtual std::unique_ptr<TDataObjectRoot> SelectItem(TDataObjectRoot *treeManager);
    //! The item classification window.
    virtual void ShowItemSortForm();
};

//! The installed dialogs, or nullptr (core tools and tests that install none).
TBaseDataDialogs *BaseDataDialogs();
//! Installs the dialogs (nullptr withdraws them); the caller keeps ownership.
void SetBaseDataDialogs(TBaseDataDialogs *dialogs);
