#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

//! Runs an action on the next modal dialog of the given class once it is shown, so that a test
//! can drive a dialog that the code under test opens with exec(). Gives up after about 5 s.
template <typename TDialog>
void WhenModal(std::function<void(TDialog *)> action, int attempts = 500)
{
    QTimer::singleShot(10, [action, attempts] {
        if (auto *dialog = qobject_cast<TDialog *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            action(dialog);
            return;
        }
        if (attempts > 0)
            WhenModal<TDialog>(action, attempts - 1);
    });
}

//! Answers the next file dialog with the file, as an operator who picks it and presses Open.
inline void ChooseFileInNextDialog(const QString &path)
{
    WhenModal<QFileDialog>([path](QFileDialog *dialog) {
        // The dialog leaves its file name edit alone while the edit has the focus.
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
}
