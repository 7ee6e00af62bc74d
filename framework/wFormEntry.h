#pragma once

class QWidget;

//! True for a control the operator types or chooses a value in and may change now: an editable
//! edit, spinner or memo, a combo, a check or radio box (the line edit inside a spinner or a combo
//! is part of its box). A form opens with the focus in its first one.
bool IsFormEntry(const QWidget *control);
