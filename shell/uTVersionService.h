#pragma once

#include <QString>

//! Formatting shared by the version texts.
class TVersionServiceBase
{
public:
    //! "%d.%d.%d.%d".
    static QString FormatVersion(int major, int minor, int release, int build);
    //! 1 "Alpha", 2 "Beta", 9 "RC"; any other code an empty label.
    static QString GetReleaseLabel(int releaseCode);
    //! "%s %s(%s)": the version, the release label and the build date.
    static QString FormatBuildText(const QString &version, int releaseCode, const QString &date);
};

//! The program's version numbers and the texts that show them (window title, version labels,
//! about box) and the version ID of the client-version check.
class TVersionService : public TVersionServiceBase
{
public:
    // The numbers of the project's version (CMakeLists.txt), so that every text shows one version.
    static constexpr int Major = KVS_VERSION_MAJOR;
    static constexpr int Minor = KVS_VERSION_MINOR;
    static constexpr int Release = KVS_VERSION_RELEASE;
    static constexpr int Build = KVS_VERSION_BUILD;
    static constexpr int ReleaseCode = 9;

    static QString ProductTitle();
    static QString Edition();
    static QString BuildDate();

    //! "%s V%s(%s)": product title, version, edition — the window title.
    static QString GetFullTitle();
    //! "%s(%s)": product title and edition.
    static QString GetShortTitle();
    //! "%s V%s %s": edition, version, release label.
    static QString GetEditionVersionText();
    //! The version, the release label and the build date.
    static QString GetBuildText();
    static QString GetVersion();
    static int GetVersionID() { return Build; }
};
