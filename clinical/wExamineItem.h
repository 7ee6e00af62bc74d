#pragma once

#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <memory>

namespace Ui {
class TfmExamineItem;
}
class TExamineItem;
class TExamineItemManager;
class TInlineRowEditor;
class TvxComboBox_SystemDictionary;

//! The editor of one evaluation item: its name, unit, keyword and note, and the judgement ranges
//! edited in a grid with an inline range editor. Ranges added, changed or deleted in the grid
//! reach the database when the item is saved.
class TfmExamineItem : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    //! The editor convention: manager (a TExamineItemManager whose list the list form shows), the
    //! list's callback and the row of the item in the list (-1 = new).
    TfmExamineItem(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex);
    ~TfmExamineItem() override;

    TExamineItem *Item() const { return m_item.get(); }

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;
    int SaveRecord(QString &message) override;
    void SaveWithMessage() override;
    //! Save follows the add right for a new item and the modify right for a stored one, Delete
    //! the delete right (evaluation items module).
    void ApplyRights() override;
    //! The header or the range grid differs from the item as last shown.
    bool HasUnsavedInput() const override;

    void btnDeleteClick();
    void btnPreClick();
    void btnNextClick();
    //! The range editor's save: validates, then writes the range into the row being edited or a
    //! new row and empties the editor.
    void btnDetailSaveClick();
    //! Enters or leaves the editing of the grid's current range.
    void btnDetailEditClick();
    //! Removes the grid's current range; a stored range is deleted at the next save.
    void btnDetailDeleteClick();
    void cbIsPercentClick();

private:
    void stepTo(bool forward);
    //! The range editor's checks, with their warnings.
    bool rangeIsValid();
    //! The grid's data rows from the first down to the first row without a lower bound.
    int detailRowCount() const;
    //! The header and the range grid as one text.
    QString shownState() const;

    std::unique_ptr<Ui::TfmExamineItem> ui;
    TExamineItemManager *m_manager = nullptr;
    std::unique_ptr<TExamineItem> m_item;
    TvxComboBox_SystemDictionary *m_unitPicker = nullptr;
    std::unique_ptr<TInlineRowEditor> m_rangeEditor;
    //! The header and ranges as last shown, to tell unsaved input.
    QString m_shown;
};
