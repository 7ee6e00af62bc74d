#include "wDialogMessages.h"

#include <QApplication>
#include <QMessageBox>

void TDialogMessageSink::Show(Kind kind, const QString &caption, const QString &text)
{
    QWidget *parent = QApplication::activeWindow();
    switch (kind) {
    case Kind::Information:
        QMessageBox::information(parent, caption, text);
        break;
    case Kind::Warning:
        QMessageBox::warning(parent, caption, text);
        break;
    default:
        QMessageBox::critical(parent, caption, text);
        break;
    }
}

int TDialogMessageSink::Ask(const QString &caption, const QString &text, bool withCancel)
{
    const auto buttons = withCancel ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                    : (QMessageBox::Yes | QMessageBox::No);
    switch (QMessageBox::question(QApplication::activeWindow(), caption, text, buttons)) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}
