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
    //! The code edit shows a wide prompt while it is empty and has no focus.
    void edtValueCodeExit();
    void edtValueCodeEnter();

    bool Editing() const { return m_editing; }
    bool CodePromptShown() const { return m_codePrompt; }

    //! Shows the editor modally for a type's manager.
    static void ShowDictionaryManageForm(TBaseSystemDictionaryManager *manager, QWidget *owner = nullptr);

protected:
    //! The prompt goes when the code edit is entered and comes when it is left empty; a menu
    //! or another window taking the focus for a while changes neither.
    void ControlEntered(QWidget *control) override;
    void ControlLeft(QWidget *control) override;
    void showEvent(QShowEvent *event) override;

private:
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
