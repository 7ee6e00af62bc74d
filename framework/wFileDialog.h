#pragma once

#include <QFileDialog>

//! The program's file dialog: Qt's own dialog (the same on every desktop, and driven by the tests),
//! whose date column reads in the program's locale (QLocale(), Chinese) like the rest of the
//! interface. Qt's file-system model writes its dates in the desktop's locale, so that a desktop
//! set to English would show "13 Dec" in a Chinese dialog.
class TFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit TFileDialog(QWidget *parent = nullptr, const QString &caption = QString(),
                         const QString &directory = QString(), const QString &filter = QString());
};
