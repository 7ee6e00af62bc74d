#include "wExchange.h"

#include "wTvxStringGrid.h"

TWapperGrid::TWapperGrid(TvxStringGrid *grid) : m_grid(grid) {}

void TWapperGrid::buildKeyMap()
{
    m_keyMap.clear();
    const int keyRow = m_grid->RowCount() - 1;
    for (int c = 1; c < m_grid->ColCount(); ++c) {
        const QString key = m_grid->Cells(c, keyRow).toUpper();
        if (!m_keyMap.contains(key))
            m_keyMap.insert(key, c);
    }
    m_generation = m_grid->Model()->SpecGeneration();
}

TvxGridColumnCells TWapperGrid::ColumnByKey(const QString &key)
{
    // Rebuilt whenever the grid's columns were specified again, so a wrapper made early, or kept
    // across a change of columns, never answers with stale column indexes.
    if (m_generation != m_grid->Model()->SpecGeneration())
        buildKeyMap();
    const int c = m_keyMap.value(key.toUpper(), -1);
    if (c < 0)
        throw EControlError(QStringLiteral("not Found column: ") + key);
    return TvxGridColumnCells(m_grid->Model(), c);
}

void TGridFormExchange::Add(QWidget *control, const QString &key, bool useTag)
{
    m_bindings.Add(control, key, useTag);
}

void TGridFormExchange::FormToGrid(int row)
{
    if (m_grid)
        m_bindings.ToRow([this](const QString &key) { return m_grid->ColumnByKey(key); }, row);
}

void TGridFormExchange::GridToForm(int row)
{
    if (m_grid)
        m_bindings.FromRow([this](const QString &key) { return m_grid->ColumnByKey(key); }, row);
}
