#include "uTReportDesign.h"

#include "uTReportEngine.h"

namespace {
std::unique_ptr<TReportDesigner> &designerSlot()
{
    static std::unique_ptr<TReportDesigner> designer;
    return designer;
}

QString bandCaption(const TReportTemplate &report, int band)
{
    const TReportBand &b = report.bands[band];
    return b.name.isEmpty() ? BandTypeName(b.type) : b.name;
}
} // namespace

QString DescribeTemplateError(const TReportTemplate &report, const EReportExprError &error)
{
    QString where;
    if (error.Band() >= 0 && error.Band() < report.bands.size()) {
        const TReportBand &b = report.bands[error.Band()];
        where = QStringLiteral("区域“%1”").arg(bandCaption(report, error.Band()));
        if (error.Object() < 0)
            where += QStringLiteral("的分组条件");
        else if (error.Object() < b.objects.size()) {
            const QString name = b.objects[error.Object()].name;
            where += name.isEmpty() ? QStringLiteral("的第 %1 个对象").arg(error.Object() + 1)
                                    : QStringLiteral("的对象“%1”").arg(name);
        }
    }
    return QStringLiteral("%1第 %2 个字符处有错误：%3").arg(where).arg(error.Position() + 1).arg(error.Message());
}

TReportDesigner *ReportDesigner()
{
    return designerSlot().get();
}

std::unique_ptr<TReportDesigner> InstallReportDesigner(std::unique_ptr<TReportDesigner> designer)
{
    std::swap(designerSlot(), designer);
    return designer;
}
