#pragma once

#include <QString>
#include <QStringList>

//! The program's own command-line options (--help, --version, --init-database), read before
//! any application object exists so that they work without a display. Qt's own options
//! (-platform, -style and the others, with one dash or two) are left to Qt.
class TCommandLine
{
public:
    enum class Action { Run, Help, Version, InitDatabase, Error };

    //! Reads the arguments as main received them (the program's name first).
    explicit TCommandLine(const QStringList &arguments);

    Action action() const { return m_action; }
    //! For Error: what was wrong, in the operator's words.
    QString error() const { return m_error; }
    //! The options and what they do; needs an application object (for the program's name and
    //! the translated headings).
    QString helpText() const;

private:
    Action m_action = Action::Run;
    QString m_error;
};

//! Reads argv into the argument list QCommandLineParser works on.
QStringList ArgumentList(int argc, char *argv[]);
