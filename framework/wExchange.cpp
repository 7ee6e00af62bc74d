#include "wExchange.h"

#include "uTCurrency.h"
#include "uTMessages.h"
#include "wFormEntry.h"
#include "wTvxStringGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

double DetailCellValue(const TvxStringGrid *grid, const QString &key, int row)
{
    const QString text = grid->GetCellByKey(key, row).trimmed().remove(QLatin1Char(','));
    return text.isEmpty() ? 0.0 : TextToFloat(text);
}

QString DetailSnapshot(QStringList texts, const TvxStringGrid *grid)
{
    for (int row = 1; row <= grid->RowCount() - 2; ++row)
        for (int col = 1; col < grid->ColCount(); ++col)
            texts << grid->Cells(col, row);
    return texts.join(QChar(0x1f));
}

bool DetailGridKey(const QKeyEvent *key, int currentRow, const std::function<void()> &add,
                   const std::function<void(int row)> &edit, const std::function<void(int row)> &remove)
{
    if (key->modifiers() != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Insert:
        add();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Off a line, Enter moves on as in any control.
        if (currentRow <= 0)
            return false;
        edit(currentRow);
        return true;
    case Qt::Key_Delete:
        if (currentRow > 0)
            remove(currentRow);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- TDetailLineForm

void TDetailLineForm::AddLineButtons(QBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnDetailSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnDetailSave->setObjectName(QStringLiteral("btnDetailSave"));
    MarkEnterStep(btnDetailSave);
    btnDetailDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
    btnDetailDelete->setObjectName(QStringLiteral("btnDetailDelete"));
    btnClose = new QPushButton(QStringLiteral("取消"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnDetailSave, btnDetailDelete, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btnDetailSave, &QPushButton::clicked, this, Guarded(this, &TDetailLineForm::actSaveExecute));
    connect(btnDetailDelete, &QPushButton::clicked, this, Guarded(this, &TDetailLineForm::actDeleteExecute));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TDetailLineForm::actSaveUpdate()
{
    if (btnDetailSave)
        btnDetailSave->setEnabled(Validate().isEmpty());
}

void TDetailLineForm::actDeleteUpdate()
{
    if (btnDetailDelete)
        btnDetailDelete->setEnabled(RowIndex() > 0);
}

void TDetailLineForm::actSaveExecute()
{
    const QString problem = Validate();
    if (!problem.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), problem);
        SaveRefused(problem);
        return;
    }
    ReadControls();
    int row = RowIndex();
    if (Callback())
        Callback()(Line(), row);
    accept();
}

void TDetailLineForm::actDeleteExecute()
{
    if (RowIndex() <= 0)
        return;
    int row = RowIndex();
    if (Callback())
        Callback()(nullptr, row);
    accept();
}

bool TDetailLineForm::FormKeyDown(QWidget *sender, QKeyEvent *key)
{
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
        // What F1 says leads to the field it names, as a refused save does.
        if (const QString problem = Validate(); !problem.isEmpty()) {
            Messages().Show(TMessageSink::Kind::Warning, windowTitle(), problem);
            SaveRefused(problem);
        }
        return true;
    }
    return TBaseForm::FormKeyDown(sender, key);
}

void TDetailLineForm::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TBaseForm::keyReleaseEvent(event);
}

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

namespace {

//! The first input of the line whose buttons the command is one of; with chooserStarts, a
//! chooser's "…" counts as an input of the line: a new line whose food is chosen there begins on
//! it. Null when the line shows none.
QWidget *lineStartOf(const QAbstractButton *command, bool chooserStarts)
{
    // The line's inputs share the panel of its buttons; the first of them in Tab order (the
    // panel's list is no input of the line).
    const QWidget *area = command->parentWidget();
    QWidget *window = command->window();
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && (!qobject_cast<QAbstractButton *>(w) || (chooserStarts && IsChooserButton(w))) &&
            !qobject_cast<QAbstractItemView *>(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            return w;
    return nullptr;
}

//! Puts the focus on the line's first input (lineStartOf).
void leadToLineStart(QAbstractButton *command, bool chooserStarts)
{
    if (QWidget *start = lineStartOf(command, chooserStarts))
        start->setFocus(Qt::TabFocusReason);
}

} // namespace

TInlineRowEditor::TInlineRowEditor(QWidget *form, TvxStringGrid *grid, const QString &keyColumn, QAbstractButton *saveButton,
                                   QAbstractButton *editButton, QAbstractButton *deleteButton)
    : m_form(form), m_grid(grid), m_key(keyColumn), m_save(saveButton), m_edit(editButton), m_delete(deleteButton)
{
    if (saveButton)
        MarkEnterStep(saveButton);
}

int TInlineRowEditor::currentRow() const
{
    const int row = m_grid->Row();
    if (row < 1 || row >= m_grid->RowCount() - 1 || m_grid->GetCellByKey(m_key, row).trimmed().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(m_form), QStringLiteral("请选择一行，再重试！"));
        return -1;
    }
    return row;
}

void TInlineRowEditor::setEditing(int row)
{
    m_editRow = row;
    if (m_edit)
        m_edit->setText(row > 0 ? QStringLiteral("取消") : QStringLiteral("修改"));
    if (m_delete)
        m_delete->setEnabled(row <= 0);
    m_grid->setEnabled(row <= 0);
}

void TInlineRowEditor::Reset()
{
    setEditing(-1);
    if (Clear)
        Clear();
}

void TInlineRowEditor::Save()
{
    if (Validate && !Validate())
        return;
    const int row = m_editRow > 0 ? m_editRow : m_grid->FindBlankRow(m_key);
    if (row <= 0)
        return;
    if (m_editRow > 0 && Replacing)
        Replacing(row);
    m_grid->ControlsToRow(row);
    if (WriteExtra)
        WriteExtra(row);
    Reset();
    // The line is written and the editor empty: the next line begins at its first input (the
    // food's chooser where the line starts there), not on 修改 beside 保存, where the next Enter
    // asked for a row.
    if (auto *command = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        command && m_edit && command->parentWidget() == m_edit->parentWidget())
        FocusLineStart(command, true);
}

bool TInlineRowEditor::Refuse(const QString &problem, QWidget *field)
{
    if (auto *form = qobject_cast<TBaseForm *>(m_form))
        form->RefuseAt(field, TMessageSink::Kind::Warning, CaptionOf(m_form), problem);
    else
        RefuseIn(field, TMessageSink::Kind::Warning, CaptionOf(m_form), problem);
    return false;
}

QWidget *TInlineRowEditor::LineStart() const
{
    const QAbstractButton *command = m_save ? m_save : m_edit;
    return command ? lineStartOf(command, true) : nullptr;
}

void TInlineRowEditor::ToggleEdit()
{
    if (Editing()) {
        Reset();
        return;
    }
    const int row = currentRow();
    if (row <= 0)
        return;
    // 修改 takes no focus on a click: the row is taken up from the grid that holds it, or by 修改
    // reached by Tab.
    const QWidget *focus = QApplication::focusWidget();
    const bool fromLine = focus && m_edit && (focus == m_edit || focus == m_grid || m_grid->isAncestorOf(focus));
    m_grid->RowToControls(row);
    if (ReadExtra)
        ReadExtra(row);
    setEditing(row);
    // The grid and 删除 are closed while the row is edited: the focus goes to the row's first
    // input, not on to whatever control of the form comes next (返回 was one).
    if (fromLine)
        leadToLineStart(m_edit, false);
}

void FocusLineStart(QAbstractButton *command, bool chooserStarts)
{
    if (command->hasFocus())
        leadToLineStart(command, chooserStarts);
}

void TInlineRowEditor::Delete()
{
    const int row = currentRow();
    if (row <= 0)
        return;
    if (Removing)
        Removing(row);
    m_grid->DeleteRowByKey(m_key, row, 1);
}
