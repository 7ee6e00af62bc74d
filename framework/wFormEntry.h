#pragma once

class QWidget;

//! True for a control the operator types or chooses a value in and may change now: an editable
//! edit, spinner or memo, a combo, a check or radio box (the line edit inside a spinner or a combo
//! is part of its box). A form opens with the focus in its first one.
bool IsFormEntry(const QWidget *control);

//! True for a button that puts a value of its own in place of the one its field holds (新编码 or
//! 检查 beside a code), or that reloads, resets or steps back (立即搜索, 全选, 上一步), or that moves
//! a list's chosen row (定位): the move-on after Enter passes over it, so that Enter through the
//! fields never replaces a stored value or undoes a choice; Tab stops on it, and Enter or Space
//! there runs it. A form marks such a button with the property enterPassesOver = true. A button
//! that opens a window (IsChooserButton) is passed over as well, with no mark of this kind.
bool PassedOverByEnter(const QWidget *control);

//! True for a button that opens a window of its own for the form: a chooser's "…" beside a field
//! (a record, a food, a folder), known by its caption, or any other button its form declares with
//! MarkOpensWindow (a questionnaire whose score fills the field beside it, an editor for a new
//! record, the items of a dictionary type). Enter's move-on passes over it, so that an Enter walk
//! never stops where the next Enter would open the window again; Tab stops on it and Enter or Space
//! there opens the window; when the window closes accepted (a choice, a save) the focus moves on
//! to the next field, and a window cancelled leaves it on the button.
bool IsChooserButton(const QWidget *control);

//! Declares a button that opens a window of its own for the form (see IsChooserButton), for a
//! caption other than "…". The form marks it once, where it builds the button.
void MarkOpensWindow(QWidget *button);

//! Shows a check or radio box read only: it shows what the form works out (the severity the
//! ticked diagnoses give) and neither the mouse, Tab, a key pressed on it nor the arrows of its
//! group change it. Its look stays that of an enabled box, so that the value reads plainly.
void ShowReadOnly(QWidget *control);
//! True for a box shown read only (ShowReadOnly).
bool IsShownReadOnly(const QWidget *control);

//! Puts the focus into the form's first entry in Tab order, for a form embedded in a window that
//! opens it with the window's focus elsewhere (a window's own form does so when it opens). False
//! when the form has no entry.
bool FocusFirstEntry(QWidget *form);

//! Puts the focus into a form that has just come to the front of its window: its first entry, or
//! else its first list or grid, or else its first Tab stop.
void FocusIntoForm(QWidget *form);

//! True when a form laid over the control's centre hides it: a form laid over another one (the lists
//! a module window shows one above the other) covers the controls below it.
//! A covered control is out of the operator's sight, so neither Tab nor a shared Alt key reaches it.
bool IsCovered(const QWidget *control);
