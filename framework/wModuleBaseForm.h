#pragma once

#include "wBaseForm.h"

//! The base of the module windows (maximised, modal, a stack of function buttons and a panel
//! for the chosen function's form): the buttons are built from the operator's privileges when
//! the window's controls exist, and the first activation runs FirstActivate once.
class TModuleBaseForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TModuleBaseForm(QWidget *owner = nullptr);
    ~TModuleBaseForm() override;

    //! The base steps, then ApplyRights, which in a module window builds the function buttons.
    void FormCreate() override;
    //! Runs once, at the window's first activation (the first function opens at once).
    virtual void FirstActivate() {}
    //! On the first activation only, FirstActivate.
    void FormActivate();
    bool Activated() const { return m_activated; }
    //! The taskbar entry of the desktop is the window itself: nothing to hide.
    static void HideApplicationWindow() {}

protected:
    //! The next activation runs FirstActivate again (a window kept for another operator).
    void ResetActivation() { m_activated = false; }
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_activated = false;
};
