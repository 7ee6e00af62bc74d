#pragma once

#include "wBaseForm.h"

#include <memory>

namespace Ui {
class TfmTagManage;
}
class TTagList;
class TTagListManager;

//! The editor of the tag list: add, rename, describe and delete the names the tag boxes offer.
class TfmTagManage : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmTagManage(QWidget *owner = nullptr);
    ~TfmTagManage() override;

    void InitForm() override;
    void btnSaveClick();
    //! Starts editing the current row, or cancels the edit in progress.
    void ToggleEdit();
    void btnDeleteClick();
    //! Deletes the current row's tag without asking.
    void DeleteCurrent();
    bool Editing() const { return m_editing; }

private:
    void SetupGrid();
    void LoadList();
    void ClearEdits();
    void ReadEdits();
    void SaveTag();
    void UpdateRow();
    void LoadRowToEdit(int row);
    void EndEdit();
    void edtValueNameEnter();
    void edtValueNameExit();
    void ControlEntered(QWidget *control) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<Ui::TfmTagManage> ui;
    std::unique_ptr<TTagListManager> m_manager;
    std::unique_ptr<TTagList> m_tag;
    int m_row = -1;
    bool m_editing = false;
};
