#pragma once

#include "wBaseForm.h"
#include "wTvxStringGrid.h"

#include <QHash>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QBoxLayout;
class QKeyEvent;
class QPushButton;

//! Finds the cells of a detail grid's columns by key for the master/detail editors.
class TWapperGrid
{
public:
    explicit TWapperGrid(TvxStringGrid *grid);

    TvxStringGrid *Grid() const { return m_grid; }
    //! The cells of the column whose key (marker included, letter case ignored) is the key;
    //! raises "not Found column: " + key. The key map follows the grid's column specifications.
    TvxGridColumnCells ColumnByKey(const QString &key);

private:
    void buildKeyMap();

    TvxStringGrid *m_grid;
    QHash<QString, int> m_keyMap;
    int m_generation = -1;
};

//! A number cell of a detail grid as the grid shows it (grouped, blank for 0): its value, 0 when
//! blank.
double DetailCellValue(const TvxStringGrid *grid, const QString &key, int row);

//! What a master/detail editor shows, to tell the operator's input from what was loaded or saved:
//! the texts given, then every cell of the detail grid's rows (titles and keys left out).
QString DetailSnapshot(QStringList texts, const TvxStringGrid *grid);

//! The master's line a detail grid row stands for, by the row's index cell (the line's index
//! among the master's lines); nullptr for a row without one (a line not read back yet).
template <typename TMaster>
auto *DetailLineAt(const TMaster &master, const TvxStringGrid *grid, const QString &indexKey, int row)
{
    const QString index = grid->GetCellByKey(indexKey, row).trimmed();
    return index.isEmpty() ? nullptr : master.GetItem(index.toInt());
}

//! The master's line a detail grid row stands for (DetailLineAt); a row without one gets a new
//! line of the master, whose index goes into the row's index cell.
template <typename TMaster>
auto *DetailLineOfRow(TMaster &master, TvxStringGrid *grid, const QString &indexKey, int row)
{
    auto *line = DetailLineAt(master, grid, indexKey, row);
    if (!line) {
        const int added = master.AddItem();
        line = master.GetItem(added);
        grid->ColumnByKey(indexKey)[row] = QString::number(added);
    }
    return line;
}

//! Marks the row's line (DetailLineAt) to be deleted at the master's next save, the master then
//! counting as modified: a line saved while the editor is open has no stored key in its row
//! yet, and must still go.
template <typename TMaster>
void FlagDetailLine(TMaster &master, const TvxStringGrid *grid, const QString &indexKey, int row)
{
    if (auto *line = DetailLineAt(master, grid, indexKey, row)) {
        line->SetDeleteFlag(true);
        master.SetModified(true);
    }
}

//! The keys of a detail grid whose lines are edited in a dialog of their own (TDetailLineForm),
//! given the grid's current line (0 for none): Insert adds a line, Enter edits the current line
//! and Delete removes it (both only on a line). True when the key was one of them; Enter off a
//! line is left to the form, which moves on.
bool DetailGridKey(const QKeyEvent *key, int currentRow, const std::function<void()> &add,
                   const std::function<void(int row)> &edit, const std::function<void(int row)> &remove);

//! The dialog that edits one line of a master's detail grid on its own (a food of a recall, a
//! group of members): 保存 checks the line (Validate) and hands it to the master's callback with
//! its row, 删除 (offered only for a row that exists) hands the callback no line for the row, and
//! 取消 or Escape close without a change. 保存 is offered exactly while the line is valid; F1
//! says what keeps it from being saved.
class TDetailLineForm : public TBaseForm
{
    Q_OBJECT

public:
    //! The line is the master's working line (not owned); row -1 is a new line.
    using TBaseForm::TBaseForm;

    //! The first rule the controls break, empty when they are valid.
    virtual QString Validate() const = 0;

    void actSaveExecute();
    void actSaveUpdate();
    void actDeleteExecute();
    void actDeleteUpdate();

protected:
    //! The line 保存 hands over (read from the controls first).
    virtual TDataObjectRoot *Line() const = 0;
    //! After a refused save or F1's answer, with the broken rule: where the operator goes next
    //! (the field the rule names).
    virtual void SaveRefused(const QString &problem) { Q_UNUSED(problem); }
    //! 保存, 删除 and 取消 in a row at the end of the layout, connected.
    void AddLineButtons(QBoxLayout *layout);
    //! F1 says what keeps the line from being saved. On the key's press: a spin box keeps the
    //! release of the keys it gets.
    bool FormKeyDown(QWidget *sender, QKeyEvent *key) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    QPushButton *btnDetailSave = nullptr;
    QPushButton *btnDetailDelete = nullptr;
    QPushButton *btnClose = nullptr;
};

//! Copies one detail-grid row into the line editor's controls and back, through a list of
//! bindings between controls and column keys (a control bound twice carries its text in one
//! column and its Tag in another).
class TGridFormExchange
{
public:
    TGridFormExchange() = default;

    TWapperGrid *Grid() const { return m_grid; }
    void SetGrid(TWapperGrid *grid) { m_grid = grid; }
    //! Binds the control's text (or its Tag when useTag) to the key's column.
    void Add(QWidget *control, const QString &key, bool useTag);
    void FormToGrid(int row);
    //! Raises EConvertError for a cell its control cannot take; later bindings are then not applied.
    void GridToForm(int row);

private:
    TControlBindings m_bindings;
    TWapperGrid *m_grid = nullptr;
};

//! When the command button of a line editor has the focus, puts it on the line's first input: where
//! the operator begins the next line (or goes on with the line taken up), not on whatever control
//! of the window comes next. With chooserStarts, a chooser's "…" that begins the line is its first
//! input.
void FocusLineStart(QAbstractButton *command, bool chooserStarts = false);

//! The line editor of a detail grid edited in place (ranges of an evaluation item, free items of
//! an assessment sheet): its controls are bound to the grid's columns; 保存 writes them into the
//! row being edited or into the first row whose key cell is blank, 修改 enters the editing of the
//! grid's current row (the button reads 取消, and the delete button and the grid are disabled
//! until the row is written or the editing is cancelled), 删除 removes the current row. A row
//! counts when its key cell is not blank; without one, 修改 and 删除 answer "请选择一行，再重试！".
class TInlineRowEditor
{
public:
    //! The grid's bound controls make the editor; form captions the messages. The line's inputs
    //! lead to its 保存 (saveButton, a step of the form's Enter walk).
    TInlineRowEditor(QWidget *form, TvxStringGrid *grid, const QString &keyColumn, QAbstractButton *saveButton,
                     QAbstractButton *editButton, QAbstractButton *deleteButton);

    //! Checks the editor before a row is written; false keeps the input (the check has said why,
    //! through Refuse).
    std::function<bool()> Validate;
    //! Runs before the row being edited is overwritten, while it still holds its old values (a
    //! running total takes the old line out).
    std::function<void(int row)> Replacing;
    //! Writes what the bindings do not carry into the row just written.
    std::function<void(int row)> WriteExtra;
    //! Shows what the bindings do not carry when a row is taken into the editor.
    std::function<void(int row)> ReadExtra;
    //! Runs before the row is removed (a stored line is marked for deletion).
    std::function<void(int row)> Removing;
    //! Empties the editor's controls.
    std::function<void()> Clear;

    //! Says why the row cannot be written and leads to the field the operator mends it in (a
    //! food by its chooser), as a record's refusals do: left on the line's 保存, the next keys went
    //! on to the lines' own commands. Returns false, for Validate to hand on.
    bool Refuse(const QString &problem, QWidget *field);

    //! The line's first input, where the operator begins a line (the food's chooser where the
    //! line starts there); null when the line shows none.
    QWidget *LineStart() const;

    bool Editing() const { return m_editRow > 0; }
    void Save();
    void ToggleEdit();
    void Delete();
    //! Leaves the editing without writing and empties the editor.
    void Reset();

private:
    int currentRow() const;
    void setEditing(int row);

    QWidget *m_form;
    TvxStringGrid *m_grid;
    QString m_key;
    QAbstractButton *m_save;
    QAbstractButton *m_edit;
    QAbstractButton *m_delete;
    int m_editRow = -1;
};
