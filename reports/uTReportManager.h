#pragma once

#include "uTReport.h"
#include "uTReportSql.h"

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

    const std::vector<std::unique_ptr<TReport>> &ReportList() const { return m_reports; }
    //! Appends a new report with the manager's operator; answers its index, -1 on failure.
    int NewReport();
    //! Rebuilds the list from the live reports, ordered by name; false on failure (the list may
    //! then be partly filled).
    bool LoadReports();

    //! Prints or previews the report stored under the key over the given master and detail
    //! queries (each a single SELECT, values bound). Raises EReportError with
    //! "指定关键字的报表不存在" for an unknown key, and for a report without a template or a
    //! refused query; database errors raise EDataError.
    void PrintByKey(const QString &key, const TReportQuery &master, TReportPrintMode mode = TReportPrintMode::Preview,
                    const TReportQuery &detail = TReportQuery());

private:
    QString m_companyName;
    QString m_operatorName;
    int m_operatorID = -1;
    int m_role = 0;
    std::vector<std::unique_ptr<TReport>> m_reports;
};

//! The engine's factory entry for type code 2501: a report manager with the company name of the
//! system setting "COMPANY".
std::unique_ptr<TDataObjectRoot> MakeReportManager(TvxEngine &engine);
