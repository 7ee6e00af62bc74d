#pragma once

#include "uTReportPages.h"
#include "uTReportTemplate.h"

#include <QHash>
#include <QVariant>
#include <memory>

class TClientDataSet;
class TReportPreparation;

//! The rows a report reads under one dataset name.
class TReportDataSource
{
public:
    virtual ~TReportDataSource() = default;
    //! A closed source has no rows and no fields; a report over it prints its static parts.
    virtual bool IsOpen() const = 0;
    virtual int RowCount() const = 0;
    //! The column of a field (letter case ignored), -1 when there is none.
    virtual int FieldIndex(const QString &name) const = 0;
    virtual QVariant Value(int row, int column) const = 0;
    //! The field names in their order (the designer's field list); none when closed.
    virtual QStringList FieldNames() const { return {}; }
};

//! A client dataset as a report's rows (not owned; read while the report is prepared).
class TDataSetReportSource : public TReportDataSource
{
public:
    explicit TDataSetReportSource(const TClientDataSet *dataSet) : m_dataSet(dataSet) {}
    bool IsOpen() const override;
    int RowCount() const override;
    int FieldIndex(const QString &name) const override;
    QVariant Value(int row, int column) const override;
    QStringList FieldNames() const override;

private:
    const TClientDataSet *m_dataSet;
};

//! The report component: a template, the three datasets "frDBDataSetMaster",
//! "frDBDataSetDetail" and "frDBDataSetGather", the report variables, and the layout pass that
//! turns them into the page model.
class TReportEngine
{
public:
    TReportEngine();
    ~TReportEngine();
    TReportEngine(const TReportEngine &) = delete;
    TReportEngine &operator=(const TReportEngine &) = delete;

    void SetTemplate(const TReportTemplate &report) { m_template = report; }
    const TReportTemplate &Template() const { return m_template; }
    //! Reads a stored template; raises EReportError for one that is not ours.
    void LoadFromBytes(const QByteArray &bytes);
    QByteArray SaveToBytes() const { return m_template.ToXml(); }

    //! The rows under a dataset name (one of the three); nullptr makes it closed.
    void SetDataSource(const QString &name, const TReportDataSource *source);
    void SetDataSet(const QString &name, const TClientDataSet *dataSet);

    void SetVariable(const QString &name, const QVariant &value);
    QVariant Variable(const QString &name) const;
    //! Publishes the name as "@REPORT_COMPANYNAME".
    void SetCompanyName(const QString &name) { SetVariable(ReportNames::CompanyName, name); }

    //! Reads the template against the datasets and variables as PrepareReport does, without
    //! laying anything out or reading a row: raises the same errors, an expression's as
    //! EReportExprError with its band, object and character. Stricter than a print: every name
    //! must be a field of an open dataset or a variable, so a field of a closed dataset is an
    //! error here although it prints empty.
    void CheckTemplate() const;
    //! The fields of an open dataset (by one of the three names); none when closed.
    QStringList FieldNames(const QString &dataSet) const;
    //! The names of the variables set (upper-cased, sorted).
    QStringList VariableNames() const;

    //! Lays the report out. Raises EReportError for a template that refers to a field its
    //! datasets do not have, or an expression that cannot be read.
    TPreparedReport PrepareReport() const;
    //! Lays the report out with its rich texts taken from richTexts (and kept there), whose maker
    //! decides how a text not kept yet is laid out; nothing waits for a check here.
    TPreparedReport PrepareReport(std::shared_ptr<TRichTextLayouts> richTexts) const;
    //! Lays the report out and hands each page to the sink as soon as it is finished, keeping
    //! none: memory stays flat however long the report. A template that prints the total page
    //! count is laid out twice, the first time only to count the pages. Answers the page count.
    int PrepareReport(TReportPageSink &sink) const;

    //! The index of a dataset name (0 master, 1 detail, 2 gather), -1 for another name.
    static int DataSetIndex(const QString &name);

private:
    friend class TReportLayout;
    TReportTemplate m_template;
    const TReportDataSource *m_sources[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<TDataSetReportSource> m_owned[3];
    QHash<QString, QVariant> m_variables; // upper-cased names
};

//! Where a report goes once prepared: the preview window or the printer. The program installs
//! the one with windows; without one a report cannot be shown.
class TReportOutput
{
public:
    virtual ~TReportOutput() = default;
    virtual void Preview(const TPreparedReport &report) = 0;
    virtual void Print(const TPreparedReport &report) = 0;
    //! Whether PreviewChecking shows a report while its rich texts are checked; an output that
    //! does not is handed the report once every text has its verdict.
    virtual bool PreviewsWhileChecking() const { return false; }
    //! Shows the report preparation holds, laid out again as its checks answer; returns when the
    //! preview closes (the preparation, and the checks it owns, end after).
    virtual void PreviewChecking(TReportPreparation &) {}
};

TReportOutput *ReportOutput();
//! Installs the output; answers the previous one.
std::unique_ptr<TReportOutput> InstallReportOutput(std::unique_ptr<TReportOutput> output);
