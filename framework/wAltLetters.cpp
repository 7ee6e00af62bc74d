#include "wAltLetters.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace {

//! A control a key's text is typed into (or, in a closed list, chooses an item by).
bool takesText(const QObject *o)
{
    return qobject_cast<const QLineEdit *>(o) || qobject_cast<const QTextEdit *>(o) || qobject_cast<const QPlainTextEdit *>(o) ||
           qobject_cast<const QAbstractSpinBox *>(o) || qobject_cast<const QComboBox *>(o);
}

//! An Alt chord that would type: Alt without Ctrl (Ctrl+Alt is AltGr on some systems), no level
//! shift, and a printable character.
bool isAltLetter(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers held = key->modifiers();
    if (!(held & Qt::AltModifier) || (held & (Qt::ControlModifier | Qt::GroupSwitchModifier)))
        return false;
    const QString text = key->text();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

//! The application's filter: it sees every key press before the control it is sent to.
class TAltLetters : public QObject
{
public:
    explicit TAltLetters(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("kvsAltLetters"));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !takesText(watched) || !isAltLetter(static_cast<QKeyEvent *>(event)))
            return false;
        // Taken here, it goes on to no parent either: the key is spent.
        event->accept();
        return true;
    }
};

} // namespace

namespace AltLetters {

void Install()
{
    if (!qApp || qApp->findChild<QObject *>(QStringLiteral("kvsAltLetters"), Qt::FindDirectChildrenOnly))
        return;
    new TAltLetters(qApp);
}

} // namespace AltLetters
