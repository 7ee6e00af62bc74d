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
    //! A saved menu's row gets its cells; a deleted menu's row goes and the rows below move up.
    void UpdateRow(TDataObjectRoot *record, int &rowIndex) override;

protected:
    //! The kind of menu the list shows (cEdit_type).
    virtual int Kind() const;
    //! Opens the kind's editor through the window service.
    void ShowEditor(int row, TEditorCallback callback) override;

    TvxContainerObject *List() const override;
    //! Both lists follow the one-day menus' module.
    int RightsModule() const override;
    TListCondition BaseCondition() const override;
    std::optional<TListCondition> QueryCondition() override;
    QString KeyColumn() const override { return QStringLiteral("@cBM_ID"); }
    QString FitSkipKeys() const override { return QStringLiteral("@cBM_ID"); }
    //! Browsing is enough to open the editor, which then governs saving.
    bool BrowseOpensEditor() const override { return true; }
    QString NotChosenText() const override;

private:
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
