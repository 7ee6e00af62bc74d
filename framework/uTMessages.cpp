#include "uTMessages.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMessages, "kvs.messages")

namespace {

//! Before the shell installs its dialogs (and in command-line runs): messages go to the log,
//! questions are answered No.
class TLogMessageSink : public TMessageSink
{
public:
    void Show(Kind kind, const QString &caption, const QString &text) override
    {
        if (kind == Kind::Information)
            qCInfo(lcMessages).noquote() << caption << text;
        else
            qCWarning(lcMessages).noquote() << caption << text;
    }
    int Ask(const QString &caption, const QString &text, bool) override
    {
        qCInfo(lcMessages).noquote() << caption << text << "-> No";
        return No;
    }
};

std::unique_ptr<TMessageSink> &sink()
{
    static std::unique_ptr<TMessageSink> s = std::make_unique<TLogMessageSink>();
    return s;
}

QString &title()
{
    static QString t;
    return t;
}

} // namespace

TMessageSink &Messages()
{
    return *sink();
}

std::unique_ptr<TMessageSink> InstallMessageSink(std::unique_ptr<TMessageSink> s)
{
    std::unique_ptr<TMessageSink> old = std::move(sink());
    sink() = s ? std::move(s) : std::make_unique<TLogMessageSink>();
    return old;
}

QString AppTitle()
{
    return title();
}

void SetAppTitle(const QString &t)
{
    title() = t;
}
