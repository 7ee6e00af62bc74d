#pragma once

//! Keeps an Alt letter that no control of the window takes out of the fields: Qt's text inputs
//! type the text of a key press that no shortcut took, Alt held or not, so an operator leaving a
//! window by the usual Alt letter of 返回 or 关闭 where the window has none replaced the selected
//! field's text with the letter, and Enter's walk then stored it. A key press with Alt (Ctrl not
//! held) that carries printable text types nothing in a line edit, a memo or rich-text body, a
//! combo box, a date or spin edit or a grid's cell editor. Everything else keeps its meaning:
//! - an Alt letter a control carries (a mnemonic, a shortcut) is taken before the key reaches
//!   the field, and still acts;
//! - keys without text (Alt+Down opening a list, Alt+arrows);
//! - what a keyboard layout types with AltGr, which comes as Ctrl+Alt or with the group-switch
//!   modifier, and what an input method commits (no key press).
namespace AltLetters {

//! Follows the application's keys from now on; once per application is enough, more calls do
//! nothing. The program installs it before its first window.
void Install();

} // namespace AltLetters
