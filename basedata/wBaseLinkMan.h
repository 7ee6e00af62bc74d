#pragma once

#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <memory>

class TBaseLinkMan;
class TLinkEducationTab;
class TLinkFamilyTab;
class TLinkRelationTab;
class TLinkWorkTab;
namespace Ui {
class TfmBaseLinkMan;
}

//! "-联系人": a contact person (a person of kind 2) on five tabs (the person, education, outside
//! work, family, related persons), edited in memory and written by one save that writes
//! everything or nothing: a change of a record alone is a change of the person. Opened modally
//! by the base-data service; the person stays with the opener.
class TfmBaseLinkMan : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    explicit TfmBaseLinkMan(QWidget *owner = nullptr);
    ~TfmBaseLinkMan() override;

    void SetLinkMan(TBaseLinkMan *person);
    TBaseLinkMan *LinkMan() const { return m_person; }
    //! Shows or hides "保存并新建"; "删除" shows for a stored person filed once.
    void SetListButtonsVisible(bool saveAndNew);

    void InitForm() override;
    void ReadControls() override;
    //! Checks, reads and writes the person; 0 saved or nothing to save, -1 refused or failed
    //! (the operator has been told).
    int SaveRecord(QString &message) override;
    bool HasChanges() const;

    void btnSaveAndCloseClick();
    void btnSaveAndNewClick();
    void btnDeleteClick();
    void btnCloseClick();
    void btnCheckCodeClick();
    void cboShowDropDown();
    void edtMnemonicCodeEnter();
    //! Asks before unsaved input is dropped; true when the form may close.
    bool FormCloseQuery();
    //! Changes not saved yet (a logout names the editor it closes with them).
    bool HasUnsavedInput() const override;
    void reject() override;

    TLinkEducationTab *EducationTab() const { return m_education; }
    TLinkWorkTab *WorkTab() const { return m_work; }
    TLinkFamilyTab *FamilyTab() const { return m_family; }
    TLinkRelationTab *RelationTab() const { return m_relation; }

protected:
    //! An empty mnemonic code that is entered gets the initials of the display name; the focus
    //! coming back from another window or a menu leaves what the operator left there.
    void ControlEntered(QWidget *control) override;

private:
    //! Reads the controls: whether they hold changes not saved.
    bool unsavedChanges();
    bool check();
    std::unique_ptr<Ui::TfmBaseLinkMan> ui;
    TBaseLinkMan *m_person = nullptr;
    TLinkEducationTab *m_education;
    TLinkWorkTab *m_work;
    TLinkFamilyTab *m_family;
    TLinkRelationTab *m_relation;
    QString m_baseCaption;
};
