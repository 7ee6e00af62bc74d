#include "wUIServicesObject.h"

#include "uTMessages.h"
#include "wqrCtrls.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace {
TUIServicesObject *installedService = nullptr;

//! The property that marks an editor laid in a host's panel (EmbedEditor).
constexpr const char *kLaidEditor = "kvsLaidEditor";

//! An embedded form is a child widget that was built as a window of its own (a dialog or a
//! form with its own objectName); plain layout children of the panel are not forms.
bool isEmbeddedForm(QObject *child)
{
    auto *w = qobject_cast<QWidget *>(child);
    return w && (qobject_cast<QDialog *>(w) || w->property("kvsEmbeddedForm").toBool());
}

//! Fits the forms of the panel it watches after every resize of the panel.
class TChildFormFitter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            TUIServicesObject::FitChildForms(static_cast<QWidget *>(watched));
        return false;
    }
};
} // namespace

TUIServicesObject *LocalUIService()
{
    return installedService;
}

void SetLocalUIService(TUIServicesObject *service)
{
    installedService = service;
}

void TUIServicesObject::EmbedForm(QWidget *form, QWidget *hostForm, QWidget *panel)
{
    if (!form)
        return;
    QWidget *parent = panel ? panel : hostForm;
    form->setProperty("kvsEmbeddedForm", true);
    // A dialog keeps its window flags when reparented; as a child it must be a plain widget.
    form->setParent(parent, Qt::Widget);
    form->setWindowFlags(Qt::Widget);
    // Forms embedded one after another lie on top of each other in the panel (or over the host's
    // own controls): each paints its whole area, so that nothing below shows through.
    form->setAutoFillBackground(true);
    if (parent)
        form->setGeometry(0, 0, parent->width(), parent->height());
    else
        form->move(0, 0);
}

void TUIServicesObject::EmbedEditor(QWidget *form, QWidget *hostForm, QWidget *panel)
{
    if (!form)
        return;
    EmbedForm(form, hostForm, panel);
    form->setProperty(kLaidEditor, true);
}

bool TUIServicesObject::IsLaidEditor(const QWidget *form)
{
    return form && !form->isWindow() && form->property(kLaidEditor).toBool();
}

bool TUIServicesObject::CloseDockedForms(QWidget *panel)
{
    if (!panel)
        return true;
    const QObjectList children = panel->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (!isEmbeddedForm(*it))
            continue;
        if (QPointer<QWidget> form = static_cast<QWidget *>(*it); !form->close() && form)
            return false;
    }
    return true;
}

void TUIServicesObject::KeepChildFormsFitted(QWidget *panel)
{
    static const QString name = QStringLiteral("kvsChildFormFitter");
    if (!panel || panel->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *fitter = new TChildFormFitter(panel);
    fitter->setObjectName(name);
    panel->installEventFilter(fitter);
}

void TUIServicesObject::FitChildForms(QWidget *control)
{
    if (!control)
        return;
    for (QObject *child : control->children()) {
        if (isEmbeddedForm(child))
            static_cast<QWidget *>(child)->resize(control->width(), control->height());
    }
}

void TUIServicesObject::ShowInfoMessage(const QString &text)
{
    Messages().Show(TMessageSink::Kind::Information, AppTitle(), text);
}

void TUIServicesObject::ShowInfoMessageFmt(const QString &format, const QStringList &args)
{
    // One pass over the format, so that an argument holding "%2" is not filled in again.
    QString text;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1].isDigit()) {
            const int n = format[i + 1].digitValue();
            if (n >= 1 && n <= args.size()) {
                text += args[n - 1];
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    ShowInfoMessage(text);
}

void TUIServicesObject::ShowWarningMessage(const QString &text)
{
    Messages().Show(TMessageSink::Kind::Warning, AppTitle(), text);
}

void TUIServicesObject::ShowErrorMessage(const QString &text)
{
    Messages().Show(TMessageSink::Kind::Error, AppTitle(), text);
}

int TUIServicesObject::AskQuestion(const QString &text, bool withCancel, TMessageSink::Answer byDefault)
{
    return Messages().Ask(AppTitle(), text, withCancel, byDefault);
}

void TUIServicesObject::SetupTagBox(TqrCustomTagBox *tagBox)
{
    if (!tagBox || !tagBox->AddButton())
        return;
    tagBox->AddButton()->setAutoRaise(true);
    tagBox->AddButton()->setToolTip(QStringLiteral("添加标签"));
}
