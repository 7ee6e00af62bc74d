#include "wWizardForm.h"
#include "wFormEntry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>

void TWizardForm::SetWizardButtons(QAbstractButton *back, QAbstractButton *next, QAbstractButton *function)
{
    m_back = back;
    m_next = next;
    m_function = function;
    // 下一步 is where each page leads; stepping back is no way on (the Enter that reached it took
    // the operator back a page), and passed over as every other button.
    MarkEnterStep(m_next);
}

void TWizardForm::ShowWizardButtons(bool backEnabled, bool nextEnabled, bool last, QWidget *goOn)
{
    m_back->setEnabled(backEnabled);
    m_next->setEnabled(nextEnabled);
    m_function->setText(last ? QStringLiteral("完成(&C)") : QStringLiteral("取消(&C)"));
    // 取消 ends the wizard with the pages' input dropped; 完成 is where the last page leads.
    MarkEnterStep(m_function, last);
    PlaceFocus(goOn ? goOn : last ? m_function.data() : m_next.data());
}

bool TWizardForm::FormKeyDown(QWidget *sender, QKeyEvent *key)
{
    // A page's list is where its choice is made: the row chosen, Enter goes on to 下一步 over the
    // page's search fields and the buttons that would reload or reset the list.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // (A combo's dropped-down list is a window of its own: Enter there chooses the item.)
    if (enter && !(key->modifiers() & ~Qt::KeypadModifier) && qobject_cast<QAbstractItemView *>(sender) &&
        sender->window() == window() && m_next && m_next->isEnabled() && m_next->isVisible()) {
        PlaceFocus(m_next);
        return true;
    }
    return TBaseForm::FormKeyDown(sender, key);
}
