#pragma once

#include "wListManagerForm.h"

#include <memory>

namespace Ui {
class TfmBriefnessMenuManager;
}
class TBriefnessMenuManager;

//! "一日食谱管理": the list of general one-day menus with its query panel (code and name
//! anywhere); opens the one-day menu editor for a new menu or the chosen row and writes the row
//! of a menu the editor saved. The group menus' list is the same form over another kind.
class TfmBriefnessMenuManager : public TListManagerForm
{
    Q_OBJECT

public:
    explicit TfmBriefnessMenuManager(QWidget *owner = nullptr);
    ~TfmBriefnessMenuManager() override;

    TBriefnessMenuManager *MenuManager() const;

    void SetupGrid() override;
    void ClearQuery() override;
    //! New by the add bit; modify by the browse or the modify bit; both lists follow the one-day
    //! menus' module.
    void ApplyRights() override;
    void btnNewClick();
    //! The list is read again and put on the row's menu, which the editor then shows.
    void btnModifieClick();
    //! The editor's callback: a saved menu's row (a new one takes the first free row) gets its
    //! cells; a deleted menu's row goes and the rows below move up.
    void UpdateRow(TDataObjectRoot *record, int &rowIndex);

protected:
    //! The kind of menu the list shows (cEdit_type).
    virtual int Kind() const;
    //! Opens the kind's editor through the window service.
    virtual void ShowEditor(int row, TEditorCallback callback);

    TvxContainerObject *List() const override;
    int RightsModule() const override;
    TListCondition BaseCondition() const override;
    std::optional<TListCondition> QueryCondition() override;
    QString KeyColumn() const override { return QStringLiteral("@cBM_ID"); }
    QString FitSkipKeys() const override { return QStringLiteral("@cBM_ID"); }

private:
    void openEditor(int row);

    std::unique_ptr<Ui::TfmBriefnessMenuManager> ui;
};

//! "团体膳食食谱管理": the group catering menus (cEdit_type 2), opening the group menu editor.
class TfmOrganizationMenuManager : public TfmBriefnessMenuManager
{
    Q_OBJECT

public:
    explicit TfmOrganizationMenuManager(QWidget *owner = nullptr);

protected:
    int Kind() const override;
    void ShowEditor(int row, TEditorCallback callback) override;
};
