#include "wProgramSetup.h"

#include "uTReportPrinting.h"
#include "uTSystemUtilities.h"
#include "wBasePickers.h"
#include "wAltLetters.h"
#include "wDialogMessages.h"
#include "wLocalUIService.h"
#include "wReportDesigner.h"
#include "wReportPreview.h"
#include "wSubBaseService.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void LoadQtTranslation(QTranslator &translator)
{
    if (translator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

void SetUpAsTheProgram(QTranslator &qtTexts)
{
    // One look on every desktop, whatever style the desktop would lend the dialogs.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // An Alt letter no control takes types nothing, from the first window on (the login window
    // and the first administrator's are no forms of the framework).
    AltLetters::Install();
    // Between two states no window may be shown; the program ends only through Quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // The interface is Chinese whatever the desktop's language: dates, numbers and Qt's texts.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    LoadQtTranslation(qtTexts);
    InstallMessageSink(std::make_unique<TDialogMessageSink>());
    TSystemUtilities::SetWindowServiceFactory([] { return std::make_unique<TLocalUIService>(); });
    TSystemUtilities::SetBaseServiceFactory([] { return std::make_unique<TSubBaseService>(); });
    InstallDictionaryLookup();
    InstallGuaranteeCompanyLookup();
    InstallReportPreview();
    InstallReportDesignerWindows();
    // The subsystems' windows print by report key through the report manager of the engine.
    InstallReportPrinting();
}
