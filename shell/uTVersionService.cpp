/*
 * Builds the program's version texts from TVersionService's numbers and fixed strings. GetVersion
 * joins the four version numbers with dots, GetReleaseLabel turns the release code into a label,
 * and the title, edition and build texts combine these with the product title, edition and build
 * date.
 */
#include "uTVersionService.h"

QString TVersionServiceBase::FormatVersion(int major, int minor, int release, int build)
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

QString TVersionServiceBase::GetReleaseLabel(int releaseCode)
{
    switch (releaseCode) {
    case 1:
        return QStringLiteral("Alpha");
    case 2:
        return QStringLiteral("Beta");
    case 9:
        return QStringLiteral("RC");
    default:
        // For an unlisted code FormatBuildText yields "version (date)", with the space left before
        // the bracket, and GetEditionVersionText ends in a trailing space.
        return QString();
    }
}

QString TVersionServiceBase::FormatBuildText(const QString &version, int releaseCode, const QString &date)
{
    return QStringLiteral("%1 %2(%3)").arg(version, GetReleaseLabel(releaseCode), date);
}

QString TVersionService::ProductTitle()
{
    return QStringLiteral("\"禾悦\"柯万软件系统");
}

QString TVersionService::Edition()
{
    return QStringLiteral("单机版");
}

QString TVersionService::BuildDate()
{
    return QStringLiteral("20160818");
}

QString TVersionService::GetFullTitle()
{
    return QStringLiteral("%1 V%2(%3)").arg(ProductTitle(), GetVersion(), Edition());
}

QString TVersionService::GetShortTitle()
{
    return QStringLiteral("%1(%2)").arg(ProductTitle(), Edition());
}

QString TVersionService::GetEditionVersionText()
{
    return QStringLiteral("%1 V%2 %3").arg(Edition(), GetVersion(), GetReleaseLabel(ReleaseCode));
}

QString TVersionService::GetBuildText()
{
    return FormatBuildText(GetVersion(), ReleaseCode, BuildDate());
}

QString TVersionService::GetVersion()
{
    return FormatVersion(Major, Minor, Release, Build);
}
