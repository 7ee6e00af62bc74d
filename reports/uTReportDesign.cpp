/*
 * Gives the operator-facing captions of band types and template expression errors, and keeps the
 * program's one report designer. DescribeTemplateError turns the band and object indices carried
 * by an expression error into the band's caption and the object's name or 1-based position. The
 * designer lives in a function-local static slot that InstallReportDesigner swaps, handing the
 * previous one back to the caller.
 */
#include "uTReportDesign.h"

#include "uTReportEngine.h"

namespace {
std::unique_ptr<TReportDesigner> &designerSlot()
{
    // Created on first use and destroyed at program exit; ReportDesigner answers null until one is
    // installed.
    static std::unique_ptr<TReportDesigner> designer;
    return designer;
}

QString bandCaption(const TReportTemplate &report, int band)
{
    // The band index must be in range; a band with its own name shows that name instead of its
    // type's caption.
    const TReportBand &b = report.bands[band];
    return b.name.isEmpty() ? BandTypeCaption(b.type) : b.name;
}
} // namespace

QString BandTypeCaption(TBandType type)
{
    switch (type) {
    case TBandType::Title:
        return QStringLiteral("报表标题");
    case TBandType::PageHeader:
        return QStringLiteral("页眉");
    case TBandType::MasterHeader:
        return QStringLiteral("主项头");
    case TBandType::GroupHeader:
        return QStringLiteral("分组头");
    case TBandType::MasterData:
        return QStringLiteral("主项数据");
    case TBandType::DetailHeader:
        return QStringLiteral("明细头");
    case TBandType::DetailData:
        return QStringLiteral("明细数据");
    case TBandType::DetailFooter:
        return QStringLiteral("明细尾");
    case TBandType::GroupFooter:
        return QStringLiteral("分组尾");
    case TBandType::MasterFooter:
        return QStringLiteral("主项尾");
    case TBandType::GatherHeader:
        return QStringLiteral("汇总头");
    case TBandType::GatherData:
        return QStringLiteral("汇总数据");
    case TBandType::GatherFooter:
        return QStringLiteral("汇总尾");
    case TBandType::Summary:
        return QStringLiteral("报表合计");
    case TBandType::PageFooter:
        return QStringLiteral("页脚");
    }
    // A value outside the listed types gets an empty caption.
    return QString();
}

QString DescribeTemplateError(const TReportTemplate &report, const EReportExprError &error)
{
    QString where;
    // A band index out of range leaves the location empty, so the text starts with the character
    // position.
    if (error.Band() >= 0 && error.Band() < report.bands.size()) {
        const TReportBand &b = report.bands[error.Band()];
        where = QStringLiteral("区域“%1”").arg(bandCaption(report, error.Band()));
        // An object index below zero marks the band's group condition, as the engine sets it when
        // parsing a group header fails.
        if (error.Object() < 0)
            where += QStringLiteral("的分组条件");
        else if (error.Object() < b.objects.size()) {
            // An unnamed object is given by its 1-based position: index 2 reads as the third
            // object.
            const QString name = b.objects[error.Object()].name;
            where += name.isEmpty() ? QStringLiteral("的第 %1 个对象").arg(error.Object() + 1)
                                    : QStringLiteral("的对象“%1”").arg(name);
        }
    }
    // The error's position counts from 0 and is shown counting from 1.
    return QStringLiteral("%1第 %2 个字符处有错误：%3").arg(where).arg(error.Position() + 1).arg(error.Message());
}

TReportDesigner *ReportDesigner()
{
    return designerSlot().get();
}

std::unique_ptr<TReportDesigner> InstallReportDesigner(std::unique_ptr<TReportDesigner> designer)
{
    // The caller receives the previous designer; installing null removes the current one and hands
    // it back.
    std::swap(designerSlot(), designer);
    return designer;
}
