#pragma once

#include <QFileDialog>

//! The program's file dialog: Qt's own dialog (the same on every desktop, and driven by the tests),
//! whose date column reads in the program's locale (QLocale(), Chinese) like the rest of the
//! interface. Qt's file-system model writes its dates in the desktop's locale, so that a desktop
//! set to English would show "13 Dec" in a Chinese dialog. A file's type and icon are told by
//! its name's suffix: Qt's own provider asks the MIME database for every file of the folder
//! (matching each name against the database's patterns, and reading the file when they do not
//! decide), on the event loop as well as beside it, which keeps a folder of a few thousand files
//! busy for seconds after the dialog has closed.
class TFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit TFileDialog(QWidget *parent = nullptr, const QString &caption = QString(),
                         const QString &directory = QString(), const QString &filter = QString());
};
