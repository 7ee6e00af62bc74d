#include "wDialogMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

//! Messages are plain text: a text from the database or a server must never be read as markup.
int run(QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons buttons,
        const QString &details = QString())
{
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box.setDetailedText(details);
    return box.exec();
}

QMessageBox::Icon iconOf(TMessageSink::Kind kind)
{
    switch (kind) {
    case TMessageSink::Kind::Information:
        return QMessageBox::Information;
    case TMessageSink::Kind::Warning:
        return QMessageBox::Warning;
    default:
        return QMessageBox::Critical;
    }
}

} // namespace

void TDialogMessageSink::Show(Kind kind, const QString &caption, const QString &text)
{
    run(iconOf(kind), caption, text, QMessageBox::Ok);
}

void TDialogMessageSink::ShowDetailed(Kind kind, const QString &caption, const QString &text, const QString &details)
{
    run(iconOf(kind), caption, text, QMessageBox::Ok, details);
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
