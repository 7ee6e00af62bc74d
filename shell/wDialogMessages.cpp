#include "wDialogMessages.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>

namespace {

//! The width a box needs for its caption in the window manager's title bar: the caption in bold,
//! and the window's icon and three buttons, each about as wide as the bar is high, with a margin.
int titleWidth(const QWidget &box, const QString &caption)
{
    QFont bold = box.font();
    bold.setBold(true);
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int wanted = QFontMetrics(bold).horizontalAdvance(caption) + 5 * bar;
    // A very long caption is cut as before rather than making a box wider than half the screen.
    return box.screen() ? qMin(wanted, box.screen()->availableGeometry().width() / 2) : wanted;
}

//! True when a modal window other than the window (or one it belongs to) holds the input.
bool blockedByModal(const QWidget *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    for (const QWidget *w = window; w && modal; w = w->parentWidget())
        if (w == modal)
            return false;
    return modal != nullptr;
}

//! The window whose message it is: the active one, unless another shown window carries the
//! caption (a form's message is captioned with its title). Right after a dialog of that window
//! closes (a file chosen), the window manager may have handed the activation to a window behind it.
QWidget *ownerOf(const QString &caption)
{
    QWidget *active = QApplication::activeWindow();
    if (active && active->windowTitle() == caption)
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *w = *it;
        if (w->isVisible() && w->windowTitle() == caption && !qobject_cast<QMessageBox *>(w) &&
            w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip && !blockedByModal(w))
            return w;
    }
    return active;
}

//! Messages are plain text: a text from the database or a server must never be read as markup.
int run(QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons buttons,
        const QString &details = QString(), QMessageBox::StandardButton byDefault = QMessageBox::NoButton)
{
    // Answered, the box hands the activation back to the window whose message it is: the next
    // key is for that window, not for whichever one the window manager would choose.
    const QPointer<QWidget> owner = ownerOf(caption);
    struct TGiveBack
    {
        const QPointer<QWidget> &owner;
        ~TGiveBack()
        {
            if (owner && owner->isVisible() && QApplication::activeWindow() != owner) {
                owner->raise();
                owner->activateWindow();
            }
        }
    } giveBack{owner};
    QMessageBox box(icon, caption, text, buttons, owner);
    box.setTextFormat(Qt::PlainText);
    if (byDefault != QMessageBox::NoButton)
        box.setDefaultButton(byDefault);
    if (!details.isEmpty())
        box.setDetailedText(details);
    // The window manager writes the caption in the title bar beside its icon and buttons, often
    // in bold; Qt sizes a box for the caption's plain width and a small margin, so that a short
    // message showed its caption cut ("病… 息").
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth(box, caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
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

int TDialogMessageSink::Ask(const QString &caption, const QString &text, bool withCancel, Answer byDefault)
{
    const auto buttons = withCancel ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                    : (QMessageBox::Yes | QMessageBox::No);
    switch (run(QMessageBox::Question, caption, text, buttons, QString(), byDefault == No ? QMessageBox::No : QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}
