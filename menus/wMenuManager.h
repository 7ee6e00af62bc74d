#pragma once

#include "wListManagerForm.h"

#include <memory>

namespace Ui {
class TfmMenuManager;
}
class TMenuManager;

//! "营养食谱管理": the list of nutrition menus with its query panel (code and name anywhere);
//! opens the menu editor for a new menu or for the chosen row, and writes the row of a menu the
//! editor saved.
class TfmMenuManager : public TListManagerForm
{
    Q_OBJECT

public:
    explicit TfmMenuManager(QWidget *owner = nullptr);
    ~TfmMenuManager() override;

    TMenuManager *MenuManager() const;

    void SetupGrid() override;
    void ClearQuery() override;
    //! A saved menu's row gets its cells; a deleted menu's row goes and the rows below move up.
    void UpdateRow(TDataObjectRoot *record, int &rowIndex) override;

protected:
    TvxContainerObject *List() const override;
    int RightsModule() const override;
    std::optional<TListCondition> QueryCondition() override;
    QString KeyColumn() const override { return QStringLiteral("@cID"); }
    void ShowEditor(int row, TEditorCallback callback) override;
    //! Browsing is enough to open the editor, which then governs saving.
    bool BrowseOpensEditor() const override { return true; }
    QString NotChosenText() const override;

private:
    std::unique_ptr<Ui::TfmMenuManager> ui;
};
