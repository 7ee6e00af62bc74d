#include "wDialogMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

//! Messages are plain text: a text from the database or a server must never be read as markup.
int run(QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

} // namespace

void TDialogMessageSink::Show(Kind kind, const QString &caption, const QString &text)
{
    switch (kind) {
    case Kind::Information:
        run(QMessageBox::Information, caption, text, QMessageBox::Ok);
        break;
    case Kind::Warning:
        run(QMessageBox::Warning, caption, text, QMessageBox::Ok);
        break;
    default:
        run(QMessageBox::Critical, caption, text, QMessageBox::Ok);
        break;
    }
}

int TDialogMessageSink::Ask(const QString &caption, const QString &text, bool withCancel)
{
    const auto buttons = withCancel ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                    : (QMessageBox::Yes | QMessageBox::No);
    switch (run(QMessageBox::Question, caption, text, buttons)) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}
