#pragma once

class QWidget;

//! True for a control the operator types or chooses a value in and may change now: an editable
//! edit, spinner or memo, a combo, a check or radio box (the line edit inside a spinner or a combo
//! is part of its box). A form opens with the focus in its first one.
bool IsFormEntry(const QWidget *control);

//! True for a push or tool button its form has not declared a step of its walk (MarkEnterStep):
//! the move-on after Enter passes over it. A button runs a command (deletes, closes, steps back,
//! replaces a field's value, opens a window), and the Enter after the one that led there ran it:
//! Enter stops only where its walk is meant to end. Tab, Shift+Tab, the Alt letter and a click
//! reach every button, and Enter or Space there runs it. Check and radio boxes are entries.
bool PassedOverByEnter(const QWidget *control);

//! Declares a button a step of its form's Enter walk, where the Enter that reaches it is meant to
//! run it next: the save, 确定 or 完成 that ends a record or a dialog, a line's 保存, a wizard's
//! 下一步, a picker's 添加 and 确定, a query's 查询. The form (or the base that builds the
//! button) declares it once; step false takes the declaration back (a wizard's 完成 that reads
//! 取消 before the last page).
void MarkEnterStep(QWidget *button, bool step = true);
//! True for a button declared a step of its form's walk (MarkEnterStep).
bool IsEnterStep(const QWidget *control);
//! Marks a declared step as done for what its form shows now (a search whose conditions the list
//! shows already): Enter's move-on passes over it as over the other buttons, so that the Enter
//! after it does not run it again (a search run again would take the row chosen in its list
//! back to the first). The form takes the mark back when the step has work again (a condition
//! changed). It stays a step: Tab, its Alt letter and a click reach and run it.
void MarkStepDone(QWidget *button, bool done = true);

//! True for a button that opens a window of its own for the form: a chooser's "…" beside a field
//! (a record, a food, a folder), known by its caption, or any other button its form declares with
//! MarkOpensWindow (a questionnaire whose score fills the field beside it, an editor for a new
//! record, the items of a dictionary type). Enter's move-on passes over it as over every other
//! button; Tab stops on it and Enter or Space there opens the window; when the window closes
//! accepted (a choice, a save) the focus moves on to the next field, and a window cancelled leaves
//! it on the button. A click opens it the same way and the focus goes where the keys put it.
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
//! else its first list or grid, or else its declared end (MarkEnterStep), or else its first
//! function; never on its 返回 or 关闭, where one more Enter left the form.
void FocusIntoForm(QWidget *form);

//! True when a form laid over the control's centre hides it: a form laid over another one (the lists
//! a module window shows one above the other) covers the controls below it.
//! A covered control is out of the operator's sight, so neither Tab nor a shared Alt key reaches it.
bool IsCovered(const QWidget *control);
