#pragma once

// What the benchmarks' side processes (a run of the program's own path in a process of its own)
// share: the process set up as the program sets itself up at its start.

#include "uTReportPrinting.h"
#include "uTSystemUtilities.h"
#include "wBasePickers.h"
#include "wDialogMessages.h"
#include "wLocalUIService.h"
#include "wReportDesigner.h"
#include "wReportPreview.h"
#include "wSubBaseService.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

//! Once the QApplication is made: Qt's style, the Chinese locale and Qt's Chinese texts (through
//! the translator, which must live as long as the process), the message boxes, the window and
//! base-data services and the lookups and report windows the program installs.
inline void SetUpAsTheProgram(QTranslator &qtTexts)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    InstallMessageSink(std::make_unique<TDialogMessageSink>());
    TSystemUtilities::SetWindowServiceFactory([] { return std::make_unique<TLocalUIService>(); });
    TSystemUtilities::SetBaseServiceFactory([] { return std::make_unique<TSubBaseService>(); });
    InstallDictionaryLookup();
    InstallGuaranteeCompanyLookup();
    InstallReportPreview();
    InstallReportDesignerWindows();
    InstallReportPrinting();
}
