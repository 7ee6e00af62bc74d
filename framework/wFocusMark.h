#pragma once

class QWidget;

//! Shows which control has the focus, so that the operator who works by keyboard sees where the
//! next key goes:
//! - where the style draws no plain mark of its own, a list, grid or tree, a tab bar, a push or
//!   tool button, a text that is only read and a scroll area get a ring drawn over their edge (on
//!   a tab bar, round the current tab) while they hold the focus. A control that draws its own
//!   focus look sets the property named by kDrawsOwnFocus;
//! - however the focus comes to a control (Enter, Tab, an Alt letter, a refusal, a window's first
//!   focus, a click), every scroll area holding it scrolls it into view, the innermost first. Only
//!   the arrival of the focus scrolls: the operator's own wheel or scroll bar is never undone;
//! - in the framework's forms, where Enter moves on instead of pressing a default button, no
//!   button is framed as the default one, which read as a second focus.
namespace FocusMark {

//! The property (true) of a control whose own look shows the focus.
inline constexpr const char *kDrawsOwnFocus = "kvsDrawsOwnFocus";

//! Follows the application's focus from now on; once per application is enough, more calls do
//! nothing.
void Install();

//! Brings the control into view in every scroll area holding it, the innermost first, with a
//! little room around it where the area has it; a control larger than an area's visible part
//! fills that part. An item view scrolls its own items: it is only brought into view as a whole.
void BringIntoView(QWidget *control);

} // namespace FocusMark
