#pragma once

#include "wBaseForm.h"

#include <memory>

class TBaseSystemDictionary;
class TBaseSystemDictionaryManager;
namespace Ui {
class TfmBaseDictionaryManage;
}

//! Edits the items of one dictionary type: a grid of code, name and memo with the edits under
//! it; Save adds a new item or, while a row is being edited, changes that row's item.
class TfmBaseDictionaryManage : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmBaseDictionaryManage(QWidget *owner = nullptr);
    ~TfmBaseDictionaryManage() override;

    //! Keeps the manager (not owned) and loads its items.
    void SetManager(TBaseSystemDictionaryManager *manager);
    void InitForm() override;

    void btnSaveClick();
    //! Starts editing the current row, or cancels the edit under way.
    void btnEditClick();
    void grdDicValuesDblClick();
    void btnDeleteClick();
    void btnCloseClick();
    //! Show and take away the code edit's wide prompt; followCodePrompt says when.
    void edtValueCodeExit();
    void edtValueCodeEnter();

    bool Editing() const { return m_editing; }
    bool CodePromptShown() const { return m_codePrompt; }

    //! Shows the editor modally for a type's manager.
    static void ShowDictionaryManageForm(TBaseSystemDictionaryManager *manager, QWidget *owner = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    //! The prompt lies over the name and memo edits beside the code: it shows only while the
    //! three are empty and none of them has the window's focus, so that it never hides the field
    //! the operator types in nor what was typed there.
    void followCodePrompt();
    void clearEdits();
    //! Puts the edits under the grid columns they fill, the memo column taking the rest of the width.
    void alignEdits();
    void endEditing();
    void writeRow(int row, int index);
    //! The stored, not deleted item a grid row shows; nullptr for a blank row.
    TBaseSystemDictionary *itemOfRow(int row) const;
    void showSaveError(const std::exception &e);

    std::unique_ptr<Ui::TfmBaseDictionaryManage> ui;
    TBaseSystemDictionaryManager *m_manager = nullptr;
    int m_colCode = 1, m_colName = 2, m_colMemo = 3, m_colIndex = 4;
    bool m_editing = false;
    int m_editRow = -1;
    bool m_codePrompt = false;
};
