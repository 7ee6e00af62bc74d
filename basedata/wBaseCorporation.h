#pragma once

#include "uTBaseCorporation.h"
#include "wBaseForm.h"
#include "wUIServicesObject.h"
#include "wLinkRecordTabs.h"

#include <memory>

class TvxGroup_LinkMan;
namespace Ui {
class TfmBaseCorporation;
class TCompanyLinkmanTab;
} // namespace Ui

//! "联系人信息": the contact persons of a company. A person is chosen by code or in the contact
//! select view and takes the duty, relation, department and office entered here; a person is a
//! contact of a company once, and a removed entry that is added again before the save is taken
//! back (one row, never two).
class TCompanyLinkmanTab : public TListRowTab<TBaseCompanyLinkman>
{
    Q_OBJECT

public:
    explicit TCompanyLinkmanTab(QWidget *parent = nullptr);
    ~TCompanyLinkmanTab() override;
    void SetCompany(TBaseCorporation *company);
    TvxGroup_LinkMan *Picker() const { return m_picker; }

protected:
    bool CheckLine() override;
    bool FromInputs(int index) override;
    bool Fill(TBaseCompanyLinkman &entry) override;
    void Show(const TBaseCompanyLinkman &entry) override;
    void Write(int row, const TBaseCompanyLinkman &entry) override;
    void ClearInputs() override;

private:
    std::unique_ptr<Ui::TCompanyLinkmanTab> ui;
    TvxGroup_LinkMan *m_picker;
    TBaseCorporation *m_company = nullptr;
};

//! "往来单位": a trading company on four tabs (basic, finance, tax, contacts), edited in memory
//! and written by one save that writes everything or nothing. Opened modally by the base-data
//! service with the kind of the select view that asked for it; the company stays with the opener.
class TfmBaseCorporation : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    explicit TfmBaseCorporation(QWidget *owner = nullptr);
    ~TfmBaseCorporation() override;

    void SetCorporation(TBaseCorporation *company);
    TBaseCorporation *Corporation() const { return m_company; }
    //! Fixes the role of the company (TCompanyKind): any company has no contacts tab; a
    //! customer, provider or outsourcing unit has its box ticked and locked.
    void SetKind(int kind);
    //! Shows or hides "保存并新建" and "删除" (the service hides them).
    void SetListButtonsVisible(bool visible);

    void InitForm() override;
    void ReadControls() override;
    //! Checks, reads and writes the company; 0 saved or nothing to save, -1 refused or failed
    //! (the operator has been told).
    int SaveRecord(QString &message) override;
    //! True when the company or one of its records holds something unsaved.
    bool HasChanges() const;

    void btnSaveAndCloseClick();
    void btnCloseClick();
    void btnCheckCodeClick();
    void btnDeleteClick();
    void edtShortNameExit();
    //! Asks before unsaved input is dropped; true when the form may close.
    bool FormCloseQuery();
    //! Changes not saved yet (a logout names the editor it closes with them).
    bool HasUnsavedInput() const override;
    void reject() override;

    TCompanyLinkmanTab *LinkmanTab() const { return m_linkmen; }

private:
    //! Reads the controls: whether they hold changes not saved.
    bool unsavedChanges();
    bool check();
    std::unique_ptr<Ui::TfmBaseCorporation> ui;
    TBaseCorporation *m_company = nullptr;
    TCompanyLinkmanTab *m_linkmen;
    bool m_closing = false;
};
