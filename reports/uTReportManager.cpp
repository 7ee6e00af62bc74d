#include "uTReportManager.h"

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

int TReportManager::NewReport()
{
    try {
        auto r = std::make_unique<TReport>(Connection());
        r->SetOperatorID(m_operatorID);
        r->SetOperatorName(m_operatorName);
        r->SetModified(false);
        m_reports.push_back(std::move(r));
        return int(m_reports.size()) - 1;
    } catch (const std::exception &) {
        return -1;
    }
}

bool TReportManager::LoadReports()
{
    try {
        m_reports.clear();
        OpenSql(TReport::SelectSql() + QStringLiteral("WHERE SystemReports.cDeleteFlag = 0 ORDER BY ")
                + Connection()->Dialect().PinyinOrder(QStringLiteral("SystemReports.cReportName")) + QStringLiteral(", SystemReports.cID"));
        TClientDataSet *ds = DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const int i = NewReport();
            if (i < 0)
                return false;
            m_reports[size_t(i)]->LoadFromDataSet(ds, true);
        }
        ds->Close();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcReports) << "report list could not be loaded:" << e.what();
        DataSet()->Close();
        return false;
    }
}

void TReportManager::PrintByKey(const QString &key, const TReportQuery &master, TReportPrintMode mode, const TReportQuery &detail)
{
    qCInfo(lcReports) << "print by key" << key << (mode == TReportPrintMode::Preview ? "preview" : "print");
    TReportEngine engine;
    engine.SetCompanyName(m_companyName);
    TReport report(Connection());
    report.SetKey(key);
    if (report.LoadByKey() == 0)
        throw EReportError(QStringLiteral("指定关键字的报表不存在"));
    TClientDataSet masterData(Connection());
    TClientDataSet detailData(Connection());
    TClientDataSet gatherData(Connection());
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
    if (TvxSystemSettings *settings = engine.Settings()) {
        if (!settings->Loaded() && engine.Connection()->Connected())
            settings->Load();
        company = settings->GetText(QStringLiteral("COMPANY"));
    }
    return TReportManager::CreateWithCompanyName(company);
}
