#pragma once

#include "uTBaseDepot.h"
#include "wBaseForm.h"
#include "wUIServicesObject.h"
#include "wLinkRecordTabs.h"

#include <memory>

class TvxGroup_Employee;
namespace Ui {
class TfmBaseDepot;
class TDepotKeeperTab;
class TDepotPartTab;
} // namespace Ui

//! "仓库管理员": a depot's keepers, each an employee chosen by code or in the employee select
//! view, with a duty, a job state and a remark.
class TDepotKeeperTab : public TListRowTab<TBaseDepotKeeper>
{
    Q_OBJECT

public:
    explicit TDepotKeeperTab(QWidget *parent = nullptr);
    ~TDepotKeeperTab() override;
    void SetDepot(TBaseDepot *depot);
    TvxGroup_Employee *Keeper() const { return m_keeper; }

protected:
    bool CheckLine() override;
    bool Fill(TBaseDepotKeeper &record) override;
    void Show(const TBaseDepotKeeper &record) override;
    void Write(int row, const TBaseDepotKeeper &record) override;
    void ClearInputs() override;

private:
    std::unique_ptr<Ui::TDepotKeeperTab> ui;
    TvxGroup_Employee *m_keeper;
};

//! "仓位": a depot's places. A code is entered once among the live places of the depot; the code
//! of a place removed before the save brings that place back.
class TDepotPartTab : public TListRowTab<TBaseDepotPart>
{
    Q_OBJECT

public:
    explicit TDepotPartTab(QWidget *parent = nullptr);
    ~TDepotPartTab() override;
    void SetDepot(TBaseDepot *depot);
    void edtPartShortNameExit();

protected:
    bool Fill(TBaseDepotPart &record) override;
    void Show(const TBaseDepotPart &record) override;
    void Write(int row, const TBaseDepotPart &record) override;
    void ClearInputs() override;
    int Reusable() const override;

private:
    std::unique_ptr<Ui::TDepotPartTab> ui;
    int m_editing = -1;
};

//! "仓库信息": one depot with its keepers and places, saved together. Opened modally by the
//! base-data service; the depot stays with the opener, which reads its key and delete mark once
//! the editor closed.
class TfmBaseDepot : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    explicit TfmBaseDepot(QWidget *owner = nullptr);
    ~TfmBaseDepot() override;

    void SetDepot(TBaseDepot *depot);
    TBaseDepot *Depot() const { return m_depot; }
    TDepotKeeperTab *KeeperTab() const { return m_keepers; }
    TDepotPartTab *PartTab() const { return m_parts; }

    void InitForm() override;
    //! 0 saved (or nothing to save), -1 refused or failed (the operator has been told once).
    int SaveRecord(QString &message) override;

    void btnSaveAndCloseClick();
    void btnSaveAndNewClick();
    void btnDeleteClick();
    void btnCloseClick();
    void btnCheckCodeClick();
    void edtShortNameExit();
    //! True when the window may close: nothing changed, or the operator agreed to drop it.
    bool FormCloseQuery();
    //! Changes not saved yet (a logout names the editor it closes with them).
    bool HasUnsavedInput() const override;
    void reject() override;

private:
    //! Reads the controls: whether they hold changes not saved.
    bool unsavedChanges();
    //! The controls into the depot; false (the operator told) for an area that is no number.
    bool readDepot();
    bool checkCode();
    std::unique_ptr<Ui::TfmBaseDepot> ui;
    TBaseDepot *m_depot = nullptr;
    TDepotKeeperTab *m_keepers;
    TDepotPartTab *m_parts;
    QString m_baseCaption;
};

//! A text read as a number the way the editors' number fields take it: empty is 0; false for
//! anything else that is not a number.
bool ReadNumberText(const QString &text, double &value);
