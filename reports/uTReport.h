#pragma once

#include "uTvxBaseObject.h"

#include <QDateTime>
#include <functional>
#include <QList>
#include <QString>

class TReportEngine;
class TReportTemplate;

//! 1 preview (what every printing window uses), 0 prepare and print.
enum class TReportPrintMode { Print = 0, Preview = 1 };

//! How the operator kept a designed template: not at all, back in the database, or as a file.
enum class TDesignSaveResult { Cancelled, Database, File };

//! The three SQL texts of a report as stored in cSqlStatement: master, "</m>", detail, "</d>",
//! summary, "</s>" (the markers are always written).
struct TReportSqlTexts
{
    QString master;
    QString detail;
    QString summary;

    static TReportSqlTexts Parse(const QString &stored);
    QString Compose() const;
    bool operator==(const TReportSqlTexts &o) const = default;
};

//! One query condition as stored in cCondition: seven fields joined by "<value>", records
//! joined by "<condition>".
struct TReportConditionDef
{
    bool required = false;
    QString caption;
    QString variable;
    QString masterExpr;
    QString detailExpr;
    QString summaryExpr;
    int kind = 0; // the registered condition kind (1 text, 2 number, 3 date ...)

    bool operator==(const TReportConditionDef &o) const = default;
};

QList<TReportConditionDef> ParseReportConditions(const QString &stored);
QString ComposeReportConditions(const QList<TReportConditionDef> &conditions);

//! One column of a report's result grid as stored in cGridTitle: field "<GRIDSETTING>" caption
//! "<GRIDSETTING>" width, columns joined by "<GRIDTITLE>".
struct TReportGridColumn
{
    QString field;
    QString caption;
    int width = 0;

    bool operator==(const TReportGridColumn &o) const = default;
};

QList<TReportGridColumn> ParseReportGridTitle(const QString &stored);
QString ComposeReportGridTitle(const QList<TReportGridColumn> &columns);

//! The access bits of cRight, one per role group.
enum TReportRight { rrGuest = 1, rrStock = 2, rrBusiness = 4, rrFinance = 8, rrManager = 16, rrAdmin = 32 };

//! One printable report: a row of SystemReports with its SQL texts, query conditions, result
//! grid columns, access mask and template, and its ".Rpt"/".Rpi" file pair.
//!
//! Texts are stored exactly as written, values bound: single and double quotes both survive.
class TReport : public TvxDataObject
{
public:
    explicit TReport(TClientConnection *connection = nullptr);
    void Connect() override;

    bool Actived() const { return m_actived; }
    void SetActived(bool v) { Assign(m_actived, v); }
    QString Condition() const { return m_condition; }
    void SetCondition(const QString &v) { Assign(m_condition, v); }
    QString GridTitle() const { return m_gridTitle; }
    void SetGridTitle(const QString &v) { Assign(m_gridTitle, v); }
    QString Key() const { return m_key; }
    void SetKey(const QString &v) { Assign(m_key, v); }
    QDateTime OperateDate() const { return m_operateDate; }
    void SetOperateDate(const QDateTime &v) { Assign(m_operateDate, v); }
    //! The name of the operator who last saved the report (read from BaseLinkMan).
    QString Operator() const { return m_operator; }
    void SetOperatorName(const QString &v) { m_operator = v; }
    int OperatorID() const { return m_operatorID; }
    void SetOperatorID(int v) { Assign(m_operatorID, v); }
    QString ReportDesc() const { return m_reportDesc; }
    void SetReportDesc(const QString &v) { Assign(m_reportDesc, v); }
    QString ReportName() const { return m_reportName; }
    void SetReportName(const QString &v) { Assign(m_reportName, v); }
    int ReportType() const { return m_reportType; }
    void SetReportType(int v) { Assign(m_reportType, v); }
    int Right() const { return m_right; }
    void SetRight(int v) { Assign(m_right, v); }
    QString SqlStatement() const { return m_sqlStatement; }
    void SetSqlStatement(const QString &v) { Assign(m_sqlStatement, v); }

    //! Loads the row with the current ID (deleted rows too); no row gives ID -1.
    void Load() override;
    //! Loads the live report with the current key; answers how many carry it. With more than
    //! one, the operator is told and the first (lowest key) is used; with none ID becomes -1.
    int LoadByKey();
    //! Reads a row of a SystemReports query; trimTexts also trims the SQL, condition and grid
    //! texts (the report list does).
    void LoadFromDataSet(TClientDataSet *dataSet, bool trimTexts);
    void LoadFromDataSet(TClientDataSet *dataSet) override { LoadFromDataSet(dataSet, false); }
    void Insert() override;
    //! Writes the row when modified, stamped with today's date.
    void Update() override;
    //! Marks the row deleted; it stays in the table.
    void Delete() override;
    //! Insert for a new report, Update otherwise. A definition that cannot run (ReportDefinitionProblem:
    //! SQL that is not a single SELECT, a condition that cannot be bound) raises EReportError and
    //! nothing is stored; database errors raise EDataError.
    bool Save();

    //! The stored template; exists tells whether the row is still there.
    QByteArray ReadTemplate(bool *exists = nullptr);
    //! Stores a template (the designer's database save and an import). Raises EReportError,
    //! storing nothing, for a template this program cannot print (TReportTemplate::FromXml).
    void SaveTemplate(const QByteArray &templateBytes);

    //! Loads the stored template into the report component, lays it out over the component's
    //! datasets and previews or prints it. A report not designed yet runs on whenUndesigned when
    //! one is given, and otherwise raises EReportError. A report whose row is not there (not
    //! saved yet, or removed in between) prints nothing and says nothing.
    void Run(TReportEngine &report, TReportPrintMode mode, const TReportTemplate *whenUndesigned = nullptr);

    //! Opens the designer (ReportDesigner) on the stored template, or on whenUndesigned for a
    //! report not designed yet, over the component's datasets; every save goes through
    //! SaveDesignedTemplate, a database save through storeTemplate (SaveTemplate when none).
    //! Answers false, doing nothing, when the row is gone.
    bool Design(TReportEngine &report, const TReportTemplate *whenUndesigned = nullptr,
                const std::function<void(const QByteArray &)> &storeTemplate = {});
    //! The designer's save. A template that cannot be read over the component's datasets is
    //! refused first (EReportExprError naming the band, object and character). Then asks
    //! whether to store it back in the database (Yes), save it as a ".frf" file (No) or keep it
    //! nowhere (Cancel).
    TDesignSaveResult SaveDesignedTemplate(TReportEngine &report, const std::function<void(const QByteArray &)> &storeTemplate = {});
    //! The designer window's title, which its questions carry.
    QString DesignerCaption() const;

    //! Writes "<name>.Rpt" (the template) and "<name>.Rpi" (the description, GB2312) into the
    //! folder, which is made when missing, under FileBaseName() or the base name given; an
    //! existing file is replaced only when overwrite is set or the operator agrees. Answers 0,
    //! or 1 when the operator kept an existing file.
    int ExportToFolder(const QString &folder, bool overwrite, const QString &baseName = QString());
    //! Reads a description file and the template beside it and stores them (a new report is
    //! inserted, a loaded one replaced). A missing description raises; a missing template file
    //! stores the definition alone; a definition that cannot run raises before the report
    //! changes. Answers 0.
    int ImportFromFile(const QString &descriptionPath);

    //! The base name of the exported files: the report name without characters a file name
    //! cannot hold.
    QString FileBaseName() const;

    //! The query of report rows with the operator's name, to which a WHERE clause is added.
    static QString SelectSql();

private:
    //! Binds the columns an insert and an update write.
    void bindColumns(const QDate &operateDate);

    bool m_actived = true;
    QString m_condition;
    QString m_gridTitle;
    QString m_key;
    QDateTime m_operateDate;
    QString m_operator;
    int m_operatorID = -1;
    QString m_reportDesc;
    QString m_reportName;
    int m_reportType = 0;
    int m_right = 0;
    QString m_sqlStatement;
};
