#include "wReportService.h"

#include "uTReportManager.h"
#include "uTvxBaseObject.h"
#include "wLocalUIService.h"
#include "wReportManager.h"


TReportService::TReportService() = default;

TReportService::~TReportService()
{
    delete m_listForm.data();
    delete m_designerForm.data();
}

QWidget *TReportService::createReportForm(Mode mode, TDataObjectRoot *reportManager)
{
    if (!dynamic_cast<TReportManager *>(reportManager))
        return new TfmNotAvailable(mode == ReportList ? QStringLiteral("统计报表") : QStringLiteral("报表设计"));
    auto *window = new TfmReportManager(mode == ReportList ? TfmReportManager::kCentre : TfmReportManager::kManager);
    window->HideUnusedControls();
    return window;
}

QString TReportService::show(QPointer<QWidget> &field, std::unique_ptr<TDataObjectRoot> &manager, Mode mode,
                             std::unique_ptr<TDataObjectRoot> reportManager, QWidget *moduleWindow, QWidget *panel)
{
    if (QPointer<QWidget> previous = field) {
        // The window shown before goes by its own close, which asks about a report whose changes
        // are not saved; kept (否), it stays where it is, with what was typed, and no new window
        // takes its place.
        if (!previous->close() && previous) {
            previous->raise();
            previous->show();
            return previous->windowTitle();
        }
        delete previous.data();
    }
    // The form works on the manager while it lives; the previous form went with its manager.
    manager = std::move(reportManager);
    field = TLocalUIService::EmbedNewForm(createReportForm(mode, manager.get()), moduleWindow, panel);
    // The list is read once the window stands where the operator sees it, so that a failure to
    // read it is reported over the right window.
    if (auto *window = qobject_cast<TfmReportManager *>(field.data()))
        window->SetManager(static_cast<TReportManager *>(manager.get()));
    return field->windowTitle();
}

QString TReportService::ShowReportManager(std::unique_ptr<TDataObjectRoot> reportManager, QWidget *moduleWindow, QWidget *panel)
{
    return show(m_listForm, m_listManager, ReportList, std::move(reportManager), moduleWindow, panel);
}

QString TReportService::ShowReportDesigner(std::unique_ptr<TDataObjectRoot> reportManager, QWidget *moduleWindow, QWidget *panel)
{
    return show(m_designerForm, m_designerManager, ReportDesigner, std::move(reportManager), moduleWindow, panel);
}
