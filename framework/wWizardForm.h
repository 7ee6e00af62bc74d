#pragma once

#include "wBaseForm.h"

#include <QPointer>

class QAbstractButton;

//! The base of the program's wizards: pages shown one at a time under 上一步, 下一步 and a button
//! that cancels or, on the last page, finishes. Enter leads through a wizard to its end: each page
//! places the focus where the operator goes on (下一步 unless the page names a field), Enter in a
//! page's list takes its current row and goes on to 下一步, and Enter's move-on stops only on
//! 下一步 and on 完成 (passing over 上一步, 取消 and the buttons that reload or reset a page).
//! Tab reaches them all, and Enter or Space there runs them.
class TWizardForm : public TBaseForm
{
    Q_OBJECT

public:
    using TBaseForm::TBaseForm;

protected:
    //! Names the wizard's three buttons, once its controls exist.
    void SetWizardButtons(QAbstractButton *back, QAbstractButton *next, QAbstractButton *function);
    //! Shows a page's buttons and places the focus: 上一步 and 下一步 enabled as given, the function
    //! button 完成(&C) on the last page and 取消(&C) before it, the focus on goOn (when null, 下一步, or
    //! 完成 on the last page).
    void ShowWizardButtons(bool backEnabled, bool nextEnabled, bool last, QWidget *goOn = nullptr);
    bool FormKeyDown(QWidget *sender, QKeyEvent *key) override;

private:
    QPointer<QAbstractButton> m_back;
    QPointer<QAbstractButton> m_next;
    QPointer<QAbstractButton> m_function;
};
