#pragma once

// Answers the modal windows that the code under test opens with exec(), with no polling: the test
// registers the answer before the step that opens the window, and an application event filter runs
// the answer when the window shows, queued into the window's own event loop, however late it comes.
//
// - An answer registered inside another window's answer belongs to that answer: when it returns
//   with the answer unused, its step opened no such window and the test fails there.
// - An answer registered at the test's top level is checked by VerifyModalsAnswered(), which the
//   test's cleanup() calls (or a fixture's destructor).
// - A window opened later from the event loop (a module window's first function, say) is waited
//   for with WaitForModals().
// - A popup menu (a tool button's menu, a context menu) is answered like a modal window when an
//   answer for QMenu waits; the menus nobody expects are left alone.
// - A modal window nobody registered an answer for is rejected at once and fails the test, with
//   its title and the answers it showed over.
// - An answer that fails the test and leaves its window open closes it, and a window its answer
//   left open fails the test when it is still open a minute later: no test waits for its timeout.

#include <QFileDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <source_location>

namespace TestModal {

//! How long a test waits for what the event loop brings later (a module window's first function,
//! a window or a tree it fills from the event loop): ample on a busy machine, well under the
//! test's time limit. The waits end as soon as the thing is there.
constexpr int kLaterMs = 60000;

//! Registers an answer to the next modal window of the class (or of a class derived from it).
void Expect(const QMetaObject *type, std::function<void(QWidget *)> answer, const std::source_location &where);

//! An answer to every modal window of a class for the life of the object, behind the answers
//! registered for one window.
class TStanding
{
public:
    TStanding(const QMetaObject *type, std::function<void(QWidget *)> answer);
    ~TStanding();
    TStanding(const TStanding &) = delete;
    TStanding &operator=(const TStanding &) = delete;

private:
    quint64 m_id;
};

} // namespace TestModal

//! Runs the action on the next modal window of the class once it is shown.
template <typename TDialog>
void WhenModal(std::function<void(TDialog *)> action, const std::source_location &where = std::source_location::current())
{
    static_assert(QtPrivate::HasQ_OBJECT_Macro<TDialog>::Value, "the window is known by its class: it needs Q_OBJECT");
    TestModal::Expect(
        &TDialog::staticMetaObject, [action](QWidget *window) { action(static_cast<TDialog *>(window)); }, where);
}

//! Runs the action on every modal window of the class that shows while the object lives and that
//! no answer for one window claims.
template <typename TDialog>
std::unique_ptr<TestModal::TStanding> WhenEveryModal(std::function<void(TDialog *)> action)
{
    static_assert(QtPrivate::HasQ_OBJECT_Macro<TDialog>::Value, "the window is known by its class: it needs Q_OBJECT");
    return std::make_unique<TestModal::TStanding>(&TDialog::staticMetaObject,
                                                  [action](QWidget *window) { action(static_cast<TDialog *>(window)); });
}

//! Marks a modal window that the test itself shows and drives: the filter leaves it alone.
void ShownByTheTest(QWidget *window);

//! Fails the test for every answer registered in the current step (the answer that runs now, or
//! the test's top level) that no window has used, and forgets them; true when there was none.
bool VerifyModalsAnswered(const std::source_location &where = std::source_location::current());

//! Lets the event loop run until every answer registered in the current step has run, for a
//! window opened later from the event loop; fails the test for those still unused after the
//! time. True when all ran.
bool WaitForModals(int timeoutMs = TestModal::kLaterMs, const std::source_location &where = std::source_location::current());

//! Answers the next file dialog with the file, as an operator who picks it and presses Open.
inline void ChooseFileInNextDialog(const QString &path, const std::source_location &where = std::source_location::current())
{
    WhenModal<QFileDialog>(
        [path](QFileDialog *dialog) {
            // The dialog leaves its file name edit alone while the edit has the focus.
            if (QWidget *focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        },
        where);
}
