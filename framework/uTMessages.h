#pragma once

#include <QString>
#include <memory>

//! Where every message box and question of the program goes. The shell installs the one that
//! shows dialogs; tests install a recording one, so nothing blocks in a modal box.
class TMessageSink
{
public:
    enum class Kind { Information, Warning, Error, Question };
    enum Answer { Yes = 1, No = 2, Cancel = 3, Ok = 4 };

    virtual ~TMessageSink() = default;
    virtual void Show(Kind kind, const QString &caption, const QString &text) = 0;
    //! A yes/no (or yes/no/cancel) question; answers Yes, No or Cancel.
    virtual int Ask(const QString &caption, const QString &text, bool withCancel) = 0;
};

//! The installed sink (a logging one until the shell installs its own).
TMessageSink &Messages();
//! Installs a sink; the previous one is returned to the caller.
std::unique_ptr<TMessageSink> InstallMessageSink(std::unique_ptr<TMessageSink> sink);

//! The application title "%s V%s(%s)", the caption of most message boxes.
QString AppTitle();
void SetAppTitle(const QString &title);
