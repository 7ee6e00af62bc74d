#pragma once

#include "wTvxStringGrid.h"

#include <QHash>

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
