/*
 * Keeps the callbacks the shell installs (rights provider, report printer, help opener), each in a
 * function-local static created on first use, and forwards calls to them. While a callback is
 * empty, the call answers with a refusal or does nothing. CurrentOperator combines the engine's
 * logged-in user with a lookup of that person's display name in BaseLinkMan. TBusy objects share
 * one counter, so nested busy scopes keep the state active until the last of them ends.
 */
#include "uTSession.h"

#include "uTDataService.h"
#include "uTvxEngine.h"

namespace {
Rights::TProvider &provider()
{
    static Rights::TProvider p;
    return p;
}

ReportPrinting::TPrinter &printer()
{
    static ReportPrinting::TPrinter p;
    return p;
}

Help::TOpener &helpOpener()
{
    static Help::TOpener o;
    return o;
}
} // namespace

void Rights::SetProvider(TProvider p)
{
    provider() = std::move(p);
}

int Rights::Of(int module)
{
    // An empty std::function tests false, so before SetProvider, or after an empty provider is
    // set, every module answers 0.
    return provider() ? provider()(module) : 0;
}

bool Rights::Has(int module, int mask)
{
    return HasPrivilege(Of(module), mask);
}

bool Rights::HasRole(int roleMask)
{
    TvxEngine *engine = TvxEngine::Current();
    // Without an engine or a user the role is 0, so only a mask of 0 passes.
    const int role = engine && engine->User() ? engine->User()->SessionRole() : 0;
    return (role & roleMask) == roleMask;
}

TCurrentOperator CurrentOperator(TClientConnection *connection)
{
    TCurrentOperator op;
    TvxEngine *engine = TvxEngine::Current();
    if (!engine || !engine->User())
        return op;
    op.personKey = engine->User()->PersonKey();
    if (!connection)
        connection = engine->Connection();
    // A negative key or no usable connection returns the operator with an empty name.
    if (op.personKey < 0 || !connection)
        return op;
    try {
        TClientDataSet ds(connection);
        ds.SetCommandText(QStringLiteral("SELECT cShow FROM BaseLinkMan WHERE cID = :id"));
        ds.SetParam(QStringLiteral("id"), op.personKey);
        ds.Open();
        if (!ds.Eof())
            op.name = ds.Field(0).AsString().trimmed();
    } catch (const EDataError &) {
        // A stamp without a name is still a valid stamp: the key is what is stored.
    }
    return op;
}

void ReportPrinting::SetPrinter(TPrinter p)
{
    printer() = std::move(p);
}

int ReportPrinting::Print(const QString &reportKey, const QString &masterSql, QString &message)
{
    // Returns -1 with the reason in message, as the printer itself would for a refusal.
    if (!printer()) {
        message = QStringLiteral("报表“%1”无法打印：报表模块尚未安装。").arg(reportKey);
        return -1;
    }
    return printer()(reportKey, masterSql, message);
}

void Help::SetOpener(TOpener opener)
{
    helpOpener() = std::move(opener);
}

void Help::Show()
{
    if (helpOpener())
        helpOpener()();
}

namespace {
int g_busy = 0;
} // namespace

TBusy::TBusy()
{
    ++g_busy;
}

TBusy::~TBusy()
{
    --g_busy;
}

bool TBusy::Active()
{
    return g_busy > 0;
}
