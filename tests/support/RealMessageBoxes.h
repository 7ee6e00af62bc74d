#pragma once

// The program's own message boxes in place of the recording sink, for a test that answers a real
// box with a real key: the box's focus, its buttons and what its key does to the window under it
// are then the ones an operator meets. A test including this links shell_ui.
#include "Hand.h"
#include "TestModal.h"
#include "wDialogMessages.h"

#include <QMessageBox>
#include <QPointer>
#include <memory>

//! Installs the dialog sink for the life of the object; the recording sink comes back after it.
class TRealMessageBoxes
{
public:
    TRealMessageBoxes() : m_previous(InstallMessageSink(std::make_unique<TDialogMessageSink>())) {}
    ~TRealMessageBoxes() { InstallMessageSink(std::move(m_previous)); }
    TRealMessageBoxes(const TRealMessageBoxes &) = delete;
    TRealMessageBoxes &operator=(const TRealMessageBoxes &) = delete;

private:
    std::unique_ptr<TMessageSink> m_previous;
};

//! Answers the next message box with Enter on the button it gives the focus, as the operator
//! does, after noting its caption and text into the given strings.
inline void EnterOnNextBox(QString *caption, QString *text, const std::source_location &where = std::source_location::current())
{
    WhenModal<QMessageBox>(
        [caption, text](QMessageBox *box) {
            if (caption)
                *caption = box->windowTitle();
            if (text)
                *text = box->text();
            activate(box);
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused && box->isAncestorOf(focused) ? focused : box, Qt::Key_Return);
        },
        where);
}

//! Reaches the button by Tab and presses Enter on it, as the operator does, and answers the
//! message box that shows with Enter; answers the box's text, with the window active again. A
//! button Tab does not reach, or a press that shows no box, fails the test.
inline QString enterAnsweringBox(QWidget *button, const std::source_location &where = std::source_location::current())
{
    tabInto(button);
    if (QApplication::focusWidget() != button) {
        QTest::qFail("Tab did not reach the button", where.file_name(), int(where.line()));
        return {};
    }
    QString text;
    EnterOnNextBox(nullptr, &text, where);
    QPointer<QWidget> window = button->window();
    QTest::keyClick(button, Qt::Key_Return);
    VerifyModalsAnswered(where);
    // The window manager gives the focus back to the window under the box once it closes.
    if (window && window->isVisible())
        activate(window);
    return text;
}
