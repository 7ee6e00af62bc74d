#pragma once

#include <QPointer>
#include <QString>
#include <memory>

class QWidget;
class TDataObjectRoot;

//! Embeds the report list and the report designer in a module window's right panel. A module
//! window makes one on first use and frees it with itself.
class TReportService
{
public:
    //! The list of stored reports (mode 1) and the report designer (mode 2).
    enum Mode { ReportList = 1, ReportDesigner = 2 };

    TReportService();
    ~TReportService();

    //! Replaces the list form embedded before with a new one working on the report manager;
    //! returns its caption. The form before goes by its own close (its question about unsaved
    //! changes); when it stays open, it stays shown, the manager is not used and its caption
    //! is returned.
    QString ShowReportManager(std::unique_ptr<TDataObjectRoot> reportManager, QWidget *moduleWindow, QWidget *panel);
    //! The same with the designer.
    QString ShowReportDesigner(std::unique_ptr<TDataObjectRoot> reportManager, QWidget *moduleWindow, QWidget *panel);

    QWidget *ReportListForm() const { return m_listForm; }
    QWidget *ReportDesignerForm() const { return m_designerForm; }

private:
    //! The report window of the mode (the report centre for the list, the report manager for
    //! the designer), with the controls the module window does not use hidden; a notice stands
    //! in when no report manager is given.
    static QWidget *createReportForm(Mode mode, TDataObjectRoot *reportManager);
    QString show(QPointer<QWidget> &field, std::unique_ptr<TDataObjectRoot> &manager, Mode mode,
                 std::unique_ptr<TDataObjectRoot> reportManager, QWidget *moduleWindow, QWidget *panel);

    QPointer<QWidget> m_listForm;
    QPointer<QWidget> m_designerForm;
    std::unique_ptr<TDataObjectRoot> m_listManager;
    std::unique_ptr<TDataObjectRoot> m_designerManager;
};
