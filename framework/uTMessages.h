#pragma once

#include <QObject>
#include <QString>
#include <concepts>
#include <exception>
#include <memory>
#include <type_traits>

//! Where every message box and question of the program goes. The shell installs the one that
//! shows dialogs; tests install a recording one, so nothing blocks in a modal box.
class TMessageSink
{
public:
    enum class Kind { Information, Warning, Error, Question };
    enum Answer { Yes = 1, No = 2, Cancel = 3, Ok = 4 };

    virtual ~TMessageSink() = default;
    virtual void Show(Kind kind, const QString &caption, const QString &text) = 0;
    //! A message with details the operator can unfold (a database's own text, the statement);
    //! sinks that have no place for them show the text alone.
    virtual void ShowDetailed(Kind kind, const QString &caption, const QString &text, const QString &details)
    {
        Q_UNUSED(details);
        Show(kind, caption, text);
    }
    //! A yes/no (or yes/no/cancel) question; answers Yes, No or Cancel. byDefault (Yes or No) is
    //! the answer a dialog gives to Enter at once.
    virtual int Ask(const QString &caption, const QString &text, bool withCancel, Answer byDefault = Yes) = 0;
};

//! The installed sink (a logging one until the shell installs its own).
TMessageSink &Messages();
//! Installs a sink; the previous one is returned to the caller.
std::unique_ptr<TMessageSink> InstallMessageSink(std::unique_ptr<TMessageSink> sink);

//! A question whose Yes deletes stored data (or replaces it): No is the answer Enter gives at
//! once, so that a reflexive Alt+X, Enter keeps the record. True on Yes.
bool AskToDelete(const QString &caption, const QString &text, bool withCancel = false);

//! A question whose Yes drops what the operator typed and did not save (a close, a move to
//! another record): No is the answer Enter gives at once, so that an arrow or Esc followed by a
//! reflexive Enter keeps the work. True on Yes.
bool AskToDropInput(const QString &caption, const QString &text, bool withCancel = false);
//! AskToDropInput with the question an editor asks before it closes over unsaved changes.
bool AskToCloseUnsaved(const QString &caption, bool withCancel = false);

//! The application title "%s V%s(%s)", the caption of most message boxes.
QString AppTitle();
void SetAppTitle(const QString &title);

//! An error as the operator reads it, and its details for the message box and the log.
struct TErrorReport
{
    QString text;
    QString details;
};

//! Describes an error raised while doing action ("保存病员信息"; empty when the handler cannot
//! say): a data error by its category (connection lost, busy, duplicate, still referenced,
//! other) with the action named, the program's own errors by their text, anything else as an
//! unexpected error. Writes the text and the details to the log once. Details never hold a value
//! that was typed or stored.
TErrorReport DescribeError(const QString &action, const std::exception &error);
//! DescribeError, then the message through the installed sink, with the details.
void ShowError(const QString &caption, const QString &action, const std::exception &error,
               TMessageSink::Kind kind = TMessageSink::Kind::Warning);

//! ShowError for a failure held as an exception_ptr (a list's OpenError, std::current_exception
//! in a handler); a null one is said as action + "出错。".
void ShowError(const QString &caption, const QString &action, std::exception_ptr error,
               TMessageSink::Kind kind = TMessageSink::Kind::Warning);

//! The same under the form's own sentence for the failure ("保存数据出现错误，请重试。"); the
//! error's text follows on the next line.
void ShowErrorUnder(const QString &caption, const QString &lead, const std::exception &error,
                    TMessageSink::Kind kind = TMessageSink::Kind::Warning);

//! The caption for a message of a window: its title when it has one, else the application title.
QString CaptionOf(const QObject *window);
//! Reports an error that reached the edge of a handler of the window, captioned with its title.
void ReportHandlerError(const QObject *window, const std::exception *error);

//! Runs a handler of a window so that no exception leaves it: Qt cannot carry one through its
//! event loop, and a failing button must leave the window usable. The error is shown and logged.
template <typename F>
void RunGuarded(const QObject *window, F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception &e) {
        ReportHandlerError(window, &e);
    } catch (...) {
        ReportHandlerError(window, nullptr);
    }
}

//! A handler of the window wrapped for connect, so that no exception crosses the slot:
//!   connect(btnSave, &QPushButton::clicked, this, Guarded(this, &TfmX::btnSaveClick));
template <typename Window, typename R, typename Class, typename... Args>
    requires std::derived_from<Window, Class>
auto Guarded(Window *window, R (Class::*handler)(Args...))
{
    return [window, handler](Args... args) { RunGuarded(window, [&] { (window->*handler)(args...); }); };
}

template <typename Window, typename R, typename Class, typename... Args>
    requires std::derived_from<Window, Class>
auto Guarded(Window *window, R (Class::*handler)(Args...) const)
{
    return [window, handler](Args... args) { RunGuarded(window, [&] { (window->*handler)(args...); }); };
}

//! The same for a lambda: connect(box, &QCheckBox::toggled, this, Guarded(this, [this](bool on) {...}));
template <typename F>
    requires(!std::is_member_function_pointer_v<F>)
auto Guarded(const QObject *window, F handler)
{
    return [window, handler = std::move(handler)](auto &&...args) mutable
               requires std::invocable<F &, decltype(args)...>
    {
        RunGuarded(window, [&] { handler(std::forward<decltype(args)>(args)...); });
    };
}
