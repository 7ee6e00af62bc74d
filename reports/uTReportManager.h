#pragma once

#include "uTReport.h"
#include "uTReportSql.h"

#include <QPointer>
#include <exception>
#include <memory>
#include <vector>

class TvxEngine;

//! The report service of the whole system: windows print through it by report key, and it
//! keeps the list of report definitions for the report windows.
class TReportManager : public TvxBaseObject
{
public:
    static constexpr int ClassTypeCode = 2501;

    TReportManager();
    ~TReportManager() override;
    static std::unique_ptr<TReportManager> CreateWithCompanyName(const QString &companyName);
    void Connect() override;

    QString CompanyName() const { return m_companyName; }
    void SetCompanyName(const QString &name) { m_companyName = name; }
    QString OperatorName() const { return m_operatorName; }
    void SetOperatorName(const QString &name) { m_operatorName = name; }
    int OperatorID() const { return m_operatorID; }
    void SetOperatorID(int id) { m_operatorID = id; }
    //! The operator's role bits; the report centre lists the reports that share one.
    int Role() const { return m_role; }
    void SetRole(int role) { m_role = role; }

    //! The loaded definitions. The forms that show one share it, so that a reload of the list
    //! never frees a report a form still works on.
    const std::vector<std::shared_ptr<TReport>> &ReportList() const { return m_reports; }
    //! The report at an index of the list; nullptr for an index out of range.
    std::shared_ptr<TReport> ReportAt(int index) const;
    //! The listed report with that key (cID); nullptr when none.
    std::shared_ptr<TReport> ReportByID(int id) const;
    //! Appends a new report with the manager's operator; answers its index, -1 on failure.
    int NewReport();
    //! Rebuilds the list from the live reports, ordered by name. On failure the previous list
    //! stays and LastError says why.
    bool LoadReports();
    //! Why the last LoadReports failed.
    QString LastError() const { return m_lastError; }
    //! The error the last LoadReports failed on, for a list form to show; null after a success.
    std::exception_ptr LoadError() const { return m_loadError; }

    //! True when the operator's roles hold the administrator bit, which saving, deleting and
    //! importing report definitions and storing templates need.
    bool MayChangeReports() const { return (m_role & rrAdmin) != 0; }
    //! Stores a new or changed definition, stamped with the manager's operator and today; a
    //! stored one left unchanged is not written. Raises EReportError
    //! without the administrator bit or for a definition that cannot run (TReport::Save).
    void SaveReport(TReport &report);
    //! Marks a stored report deleted, stamped with the manager's operator and today; raises
    //! EReportError without the administrator bit.
    void DeleteReport(TReport &report);
    //! Reads a description file into the report and stores it (TReport::ImportFromFile),
    //! stamped with the manager's operator; raises EReportError without the administrator bit.
    void ImportReport(TReport &report, const QString &descriptionPath);
    //! Stores a designed template (the designer's database save); raises EReportError without
    //! the administrator bit.
    void SaveReportTemplate(TReport &report, const QByteArray &templateBytes);

    //! Opens the designer on a stored report over the component's datasets (TReport::Design);
    //! its database saves go through SaveReportTemplate, so only an administrator stores one.
    bool DesignReport(TReport &report, TReportEngine &engine, const TReportTemplate *whenUndesigned = nullptr);

    //! The report editor (form mode 2) and runner (mode 1) the report windows keep for this
    //! manager, made on first use; empty until then and after the window that held them went.
    QPointer<QObject> &EditorForm() { return m_editorForm; }
    QPointer<QObject> &CentreForm() { return m_centreForm; }

    //! Prints or previews the report stored under the key over the given master and detail
    //! queries (each a single SELECT, values bound). Raises EReportError with
    //! "指定关键字的报表不存在" for an unknown key, and for a report without a template or a
    //! refused query; database errors raise EDataError.
    void PrintByKey(const QString &key, const TReportQuery &master, TReportPrintMode mode = TReportPrintMode::Preview,
                    const TReportQuery &detail = TReportQuery());

private:
    void requireAdmin(const QString &action) const;
    void stamp(TReport &report) const;

    QString m_companyName;
    QString m_operatorName;
    int m_operatorID = -1;
    int m_role = 0;
    std::vector<std::shared_ptr<TReport>> m_reports;
    QString m_lastError;
    std::exception_ptr m_loadError;
    QPointer<QObject> m_editorForm;
    QPointer<QObject> m_centreForm;
};

//! The engine's factory entry for type code 2501: a report manager with the company name of the
//! system setting "COMPANY".
std::unique_ptr<TDataObjectRoot> MakeReportManager(TvxEngine &engine);
