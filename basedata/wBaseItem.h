#pragma once

#include "uTBaseItem.h"
#include "wBaseForm.h"
#include "wUIServicesObject.h"
#include "wLinkRecordTabs.h"

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class TvxGroup_BaseItemTree;
namespace Ui {
class TfmBaseItem;
class TItemPartTab;
class TItemAssemblyTab;
} // namespace Ui

//! "附件和配件": an item's accessories and parts, each another item chosen by code or in the
//! item select view.
class TItemPartTab : public TListRowTab<TBaseItemPart>
{
    Q_OBJECT

public:
    explicit TItemPartTab(QWidget *parent = nullptr);
    ~TItemPartTab() override;
    void SetItem(TBaseItem *item);
    TvxGroup_BaseItemTree *Part() const { return m_part; }

protected:
    bool CheckLine() override;
    bool Fill(TBaseItemPart &record) override;
    void Show(const TBaseItemPart &record) override;
    void Write(int row, const TBaseItemPart &record) override;
    void ClearInputs() override;

private:
    std::unique_ptr<Ui::TItemPartTab> ui;
    TvxGroup_BaseItemTree *m_part;
};

//! "组装与拆卸": the components an item is assembled from, each an item with a quantity.
class TItemAssemblyTab : public TListRowTab<TAssemblyAndDisassembly>
{
    Q_OBJECT

public:
    explicit TItemAssemblyTab(QWidget *parent = nullptr);
    ~TItemAssemblyTab() override;
    void SetItem(TBaseItem *item);
    TvxGroup_BaseItemTree *Product() const { return m_product; }
    //! The chosen component's specification, model and unit; empty when none is chosen.
    void ShowAssemblyProduct();

protected:
    bool CheckLine() override;
    bool Fill(TAssemblyAndDisassembly &record) override;
    void Show(const TAssemblyAndDisassembly &record) override;
    void Write(int row, const TAssemblyAndDisassembly &record) override;
    void ClearInputs() override;

private:
    std::unique_ptr<Ui::TItemAssemblyTab> ui;
    TvxGroup_BaseItemTree *m_product;
};

//! A guarantee company as the item editor shows it.
struct TGuaranteeCompany
{
    int id = -1;
    QString code;
    QString name;
};

//! How the item editor reaches the trading companies, which come with their own part of the
//! base data: the company with a code, the company chooser, and the company of a key. Installed
//! at start-up; unset, a typed code finds nothing and the chooser offers nothing.
struct TGuaranteeCompanyLookup
{
    std::function<std::optional<TGuaranteeCompany>(const QString &code)> FindByCode;
    std::function<std::optional<TGuaranteeCompany>()> Choose;
    std::function<std::optional<TGuaranteeCompany>(int id)> FindByID;
};
void SetGuaranteeCompanyLookup(TGuaranteeCompanyLookup lookup);
const TGuaranteeCompanyLookup &GuaranteeCompanyLookup();

//! "物料属性": one item on five tabs (basic, advanced, shelf life, parts, and the assembly list
//! while the item can be assembled), saved with all its child records at once. Opened modally
//! by the base-data service; the item stays with the opener, which reads its key once the
//! editor closed.
class TfmBaseItem : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    explicit TfmBaseItem(QWidget *owner = nullptr);
    ~TfmBaseItem() override;

    void SetItem(TBaseItem *item);
    TBaseItem *Item() const { return m_item; }
    TItemPartTab *PartTab() const { return m_parts; }
    TItemAssemblyTab *AssemblyTab() const { return m_assembly; }
    //! Without a list: "确定(&O)" and "取消(&C)", no save-and-new and no delete.
    void SetWithoutList();

    void InitForm() override;
    //! 0 saved (or nothing to save), -1 refused or failed (the operator has been told once).
    int SaveRecord(QString &message) override;

    void btnSaveAndCloseClick();
    void btnSaveAndNewClick();
    void btnDeleteClick();
    void btnCheckCodeClick();
    void edtShortNameExit();
    void cboUnitChange();
    void cboGoodSortChange();
    void cbAssemblyAndDisassemblyClick();
    void edtCompanyCodeExit();
    void btnCompanySelectClick();
    //! The guarantee company shown (its key in the code edit's tag): the one place where a
    //! chosen company reaches the editor.
    void ShowGuaranteeCompany(const TGuaranteeCompany &company);
    bool FormCloseQuery();
    //! Changes not saved yet (a logout names the editor it closes with them).
    bool HasUnsavedInput() const override;
    void reject() override;

private:
    //! Reads the controls: whether they hold changes not saved.
    bool unsavedChanges();
    void fillUnitAndSortCombos();
    //! Every control into the item and its life record; false (the operator told) for a number
    //! field that holds no number.
    bool readItem();
    bool validate();
    std::unique_ptr<Ui::TfmBaseItem> ui;
    TBaseItem *m_item = nullptr;
    TItemPartTab *m_parts;
    TItemAssemblyTab *m_assembly;
    QWidget *m_assemblyPage;
    QString m_baseCaption;
};
