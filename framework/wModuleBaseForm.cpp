#include "wModuleBaseForm.h"

#include "uTMessages.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

TModuleBaseForm::TModuleBaseForm(QWidget *owner) : TBaseForm(owner)
{
}

TModuleBaseForm::~TModuleBaseForm() = default;

void TModuleBaseForm::FormCreate()
{
    TBaseForm::FormCreate();
    ApplyRights();
}

void TModuleBaseForm::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    FirstActivate();
}

bool TModuleBaseForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        RunGuarded(this, [this] { FormActivate(); });
    return TBaseForm::event(event);
}

void TModuleBaseForm::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // A window that the platform never activates (no window manager, offscreen) still opens
    // its first function once it is on the screen.
    if (!m_activated) {
        QPointer<TModuleBaseForm> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible())
                RunGuarded(self, [&self] { self->FormActivate(); });
        });
    }
}
