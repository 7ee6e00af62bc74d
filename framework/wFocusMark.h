#pragma once

class QWidget;

//! Shows which control has the focus where the style draws no plain mark of its own: a list,
//! grid or tree, a tab bar, a push or tool button, a text that is only read and a scroll area get
//! a ring drawn over their edge (on a tab bar, round the current tab) while they hold the focus,
//! so that the operator who works by keyboard sees where the next key goes. A control that draws
//! its own focus look sets the property named by kDrawsOwnFocus.
namespace FocusMark {

//! The property (true) of a control whose own look shows the focus.
inline constexpr const char *kDrawsOwnFocus = "kvsDrawsOwnFocus";

//! Follows the application's focus from now on; once per application is enough, more calls do
//! nothing.
void Install();

} // namespace FocusMark
