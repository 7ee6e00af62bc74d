/*
 * Keeps the report definitions for the report windows and prints reports by key. LoadReports reads
 * the live rows of SystemReports into a list of shared TReport objects, and NewReport appends new
 * ones carrying the manager's operator. Saving, deleting, importing and storing templates all
 * check the administrator role bit first, and all but template saves stamp the operator and time.
 * PrintByKey builds a fresh engine, report and datasets on each call. MakeReportManager takes the
 * company name from the "COMPANY" system setting.
 */
#include "uTReportManager.h"

#include "uTMessages.h"
#include "uTReportEngine.h"
#include "uTvxEngine.h"
#include "uTvxSystemSettings.h"

TReportManager::TReportManager()
{
    SetTypeCode(ClassTypeCode);
}

TReportManager::~TReportManager() = default;

std::unique_ptr<TReportManager> TReportManager::CreateWithCompanyName(const QString &companyName)
{
    auto m = std::make_unique<TReportManager>();
    m->SetCompanyName(companyName);
    return m;
}

void TReportManager::Connect()
{
    TvxBaseObject::Connect();
    SetTableName(QStringLiteral("SystemReports"));
}

std::shared_ptr<TReport> TReportManager::ReportAt(int index) const
{
    // The negative check comes before the size_t cast, so -1 is rejected rather than wrapped to a
    // huge index.
    if (index < 0 || size_t(index) >= m_reports.size())
        return nullptr;
    return m_reports[size_t(index)];
}

std::shared_ptr<TReport> TReportManager::ReportByID(int id) const
{
    // This is a linear scan, and if two reports share an ID the first one in the list wins.
    for (const auto &r : m_reports)
        if (r->ID() == id)
            return r;
    return nullptr;
}

int TReportManager::NewReport()
{
    try {
        auto r = std::make_shared<TReport>(Connection());
        r->SetOperatorID(m_operatorID);
        r->SetOperatorName(m_operatorName);
        // The setters above may mark the report changed, so the flag is cleared and the new report
        // starts unmodified.
        r->SetModified(false);
        m_reports.push_back(std::move(r));
        // This is the index of the appended report: with three reports already listed, the new one
        // answers 3.
        return int(m_reports.size()) - 1;
    } catch (const std::exception &) {
        // A failure here leaves the list as it was.
        return -1;
    }
}

bool TReportManager::LoadReports()
{
    try {
        // Only rows not flagged deleted are read, ordered by the dialect's pinyin order of the
        // name, with cID breaking ties so equal names keep a fixed order.
        OpenSql(TReport::SelectSql() + QStringLiteral("WHERE SystemReports.cDeleteFlag = 0 ORDER BY ")
                + Connection()->Dialect().PinyinOrder(QStringLiteral("SystemReports.cReportName")) + QStringLiteral(", SystemReports.cID"));
        TClientDataSet *ds = DataSet();
        // The list is built aside and moved in only after every row is read, so an exception
        // midway keeps the previous list.
        std::vector<std::shared_ptr<TReport>> reports;
        reports.reserve(size_t(ds->RecordCount()));
        for (ds->First(); !ds->Eof(); ds->Next()) {
            auto r = std::make_shared<TReport>(Connection());
            r->LoadFromDataSet(ds, true);
            reports.push_back(std::move(r));
        }
        ds->Close();
        m_reports = std::move(reports);
        // A success clears both error records that a failed load left.
        m_lastError.clear();
        m_loadError = nullptr;
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcReports) << "report list could not be loaded:" << e.what();
        m_lastError = DescribeError(QStringLiteral("读取报表列表"), e).text;
        m_loadError = std::current_exception();
        // The dataset is closed on failure too, so the next OpenSql starts from a closed set.
        DataSet()->Close();
        return false;
    }
}

void TReportManager::requireAdmin(const QString &action) const
{
    // This throws before any stamp or write, so a refused operator changes nothing.
    if (!MayChangeReports())
        throw EReportError(QStringLiteral("只有管理员可以%1。").arg(action));
}

void TReportManager::stamp(TReport &report) const
{
    report.SetOperatorID(m_operatorID);
    report.SetOperatorName(m_operatorName);
    report.SetOperateDate(QDateTime::currentDateTime());
}

void TReportManager::SaveReport(TReport &report)
{
    requireAdmin(QStringLiteral("保存报表"));
    // A stored report is written only when something of it changed: the stamp would make every
    // report changed, and a save of one left as it was would name today's operator its designer.
    if (report.ID() <= 0 || report.Modified())
        stamp(report);
    report.Save();
}

void TReportManager::DeleteReport(TReport &report)
{
    requireAdmin(QStringLiteral("删除报表"));
    // Unlike SaveReport, a delete always records the operator and time.
    stamp(report);
    report.Delete();
}

void TReportManager::ImportReport(TReport &report, const QString &descriptionPath)
{
    requireAdmin(QStringLiteral("导入报表"));
    stamp(report);
    report.ImportFromFile(descriptionPath);
}

void TReportManager::SaveReportTemplate(TReport &report, const QByteArray &templateBytes)
{
    requireAdmin(QStringLiteral("保存报表模板"));
    // Template saves are not stamped.
    report.SaveTemplate(templateBytes);
}

bool TReportManager::DesignReport(TReport &report, TReportEngine &engine, const TReportTemplate *whenUndesigned)
{
    // The designer's database saves go through SaveReportTemplate, so the admin check applies. The
    // lambda holds report by reference, so it must not outlive the Design call.
    return report.Design(engine, whenUndesigned, [this, &report](const QByteArray &bytes) { SaveReportTemplate(report, bytes); });
}

void TReportManager::PrintByKey(const QString &key, const TReportQuery &master, TReportPrintMode mode, const TReportQuery &detail)
{
    qCInfo(lcReports) << "print by key" << key << (mode == TReportPrintMode::Preview ? "preview" : "print");
    TReportEngine engine;
    engine.SetCompanyName(m_companyName);
    TReport report(Connection());
    report.SetKey(key);
    // A result of 0 from LoadByKey is taken to mean no report has that key.
    if (report.LoadByKey() == 0)
        throw EReportError(QStringLiteral("指定关键字的报表不存在"));
    TClientDataSet masterData(Connection());
    TClientDataSet detailData(Connection());
    TClientDataSet gatherData(Connection());
    // A blank query leaves its dataset unopened, and the gather dataset is never opened here. All
    // three are still handed to the engine and live only until Run returns.
    if (!master.sql.trimmed().isEmpty())
        OpenReportQuery(masterData, master);
    if (!detail.sql.trimmed().isEmpty())
        OpenReportQuery(detailData, detail);
    engine.SetDataSet(ReportNames::Master, &masterData);
    engine.SetDataSet(ReportNames::Detail, &detailData);
    engine.SetDataSet(ReportNames::Gather, &gatherData);
    report.Run(engine, mode);
}

std::unique_ptr<TDataObjectRoot> MakeReportManager(TvxEngine &engine)
{
    QString company;
    // Without settings the company name stays empty. Settings are loaded here only when they are
    // not loaded yet and the connection is up.
    if (TvxSystemSettings *settings = engine.Settings()) {
        if (!settings->Loaded() && engine.Connection()->Connected())
            settings->Load();
        company = settings->GetText(QStringLiteral("COMPANY"));
    }
    return TReportManager::CreateWithCompanyName(company);
}
