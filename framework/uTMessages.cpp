#include "uTMessages.h"

#include "uTErrors.h"

#include <QLoggingCategory>
#include <QVariant>

Q_LOGGING_CATEGORY(lcMessages, "kvs.messages")
Q_LOGGING_CATEGORY(lcErrors, "kvs.errors")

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
    int Ask(const QString &caption, const QString &text, bool, Answer) override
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

bool AskToDelete(const QString &caption, const QString &text, bool withCancel)
{
    return Messages().Ask(caption, text, withCancel, TMessageSink::No) == TMessageSink::Yes;
}

bool AskToDropInput(const QString &caption, const QString &text, bool withCancel)
{
    return Messages().Ask(caption, text, withCancel, TMessageSink::No) == TMessageSink::Yes;
}

bool AskToCloseUnsaved(const QString &caption, bool withCancel)
{
    return AskToDropInput(caption, QStringLiteral("数据已更改但还没有保存，确认要关闭吗？"), withCancel);
}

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

TErrorReport DescribeError(const QString &action, const std::exception &error)
{
    TErrorReport report;
    if (const auto *own = dynamic_cast<const EAppError *>(&error)) {
        report.text = own->TextFor(action);
        report.details = own->Details();
    } else {
        // Not one of the program's errors (out of memory, a library's failure): its text is
        // for the log and the details, not for the operator.
        const QString what = QStringLiteral("程序内部错误，请记下操作步骤并联系系统管理员。");
        report.text = action.isEmpty() ? what : action + QStringLiteral("失败：") + what;
        report.details = QString::fromUtf8(error.what());
    }
    qCWarning(lcErrors).noquote() << (action.isEmpty() ? QStringLiteral("操作失败") : action + QStringLiteral("失败")) << "|"
                                  << report.text << (report.details.isEmpty() ? QString() : QStringLiteral("| ") + report.details);
    return report;
}

void ShowError(const QString &caption, const QString &action, const std::exception &error, TMessageSink::Kind kind)
{
    const TErrorReport report = DescribeError(action, error);
    Messages().ShowDetailed(kind, caption, report.text, report.details);
}

void ShowError(const QString &caption, const QString &action, std::exception_ptr error, TMessageSink::Kind kind)
{
    try {
        if (error)
            std::rethrow_exception(error);
        throw EAppError(action + QStringLiteral("出错。"));
    } catch (const std::exception &e) {
        ShowError(caption, action, e, kind);
    }
}

void ShowErrorUnder(const QString &caption, const QString &lead, const std::exception &error, TMessageSink::Kind kind)
{
    const TErrorReport report = DescribeError(QString(), error);
    Messages().ShowDetailed(kind, caption, lead + QLatin1Char('\n') + report.text, report.details);
}

QString CaptionOf(const QObject *window)
{
    // windowTitle is a property of every widget; reading it keeps this unit free of widgets. A
    // control has none of its own: the window it sits in gives the caption.
    for (const QObject *o = window; o; o = o->parent()) {
        const QString title = o->property("windowTitle").toString();
        if (!title.isEmpty())
            return title;
    }
    return AppTitle();
}

void ReportHandlerError(const QObject *window, const std::exception *error)
{
    try {
        if (error) {
            ShowError(CaptionOf(window), QString(), *error);
        } else {
            const std::runtime_error unknown("unknown exception");
            ShowError(CaptionOf(window), QString(), unknown);
        }
    } catch (...) {
        // Showing the message failed too: the window goes on all the same.
        qCCritical(lcErrors) << "an error could not be shown";
    }
}
