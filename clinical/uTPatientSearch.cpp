#include "uTPatientSearch.h"

#include "uTBackgroundWork.h"

#include "uTPatientInfo.h"
#include "uTPatientInfos.h"
#include "uTReadingConnection.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

//! The rows read between two looks at whether the answer is still wanted.
constexpr int kRowsBetweenLooks = 256;

//! The first and the last character of a text, a surrogate pair kept whole.
QString firstCharacter(const QString &s)
{
    return s.size() > 1 && s.front().isHighSurrogate() ? s.left(2) : s.left(1);
}

QString lastCharacter(const QString &s)
{
    return s.size() > 1 && s.back().isLowSurrogate() ? s.right(2) : s.right(1);
}

//! The register's rule applied to the rows read, and the grid rows of those it shows made, here
//! rather than on the window's thread, which then only places them; the rows themselves go here
//! too, so that the window's thread frees none of them. Nothing when the ask gave no row texts.
void shapeForGrid(TPatientSearchAnswer &answer, const TPatientSearchAsk &ask, const std::function<bool()> &superseded)
{
    if (ask.rowTexts.IsEmpty() || !answer.error.isEmpty())
        return;
    const auto field = [&](const char *name) {
        for (int i = 0; i < answer.fields.size(); ++i)
            if (answer.fields.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int idField = field("cID"), codeField = field("cPatientCode"), nameField = field("cName"),
              pinyinField = field("cPinyin"), inUseField = field("cInUse");
    TvxRowTexts texts = ask.rowTexts;
    if (!answer.rows.isEmpty() && (idField < 0 || codeField < 0 || nameField < 0 || inUseField < 0 || !texts.Bind(answer.fields))) {
        answer.rows.clear();
        answer.error = QStringLiteral("病员列表的字段已改变");
        return;
    }
    for (qsizetype r = 0; r < answer.rows.size(); ++r) {
        if (superseded && r % kRowsBetweenLooks == kRowsBetweenLooks - 1 && superseded()) {
            answer.keys.clear();
            answer.texts.clear();
            break;
        }
        const QVariantList &row = answer.rows.at(r);
        const QString initials = pinyinField >= 0 ? row.value(pinyinField).toString() : QString();
        if (!TPatientListFilter::Accepts(ask.key, ask.showFrozen, row.value(codeField).toString(),
                                         TPatientListFilter::NameAndInitials(row.value(nameField).toString(), initials),
                                         row.value(inUseField).toInt()))
            continue;
        answer.keys.append(row.value(idField).toInt());
        answer.texts.append(texts.Texts(row));
    }
    answer.rows.clear();
}

} // namespace

//! What a search object and its thread share: the thread keeps it as long as it runs.
//! A kept thread serves one search object after another: an answer is wanted by the object that
//! asked it, whatever ticket its asker gave, as the thread's own serial tells.
struct TPatientSearch::TShared : TReadingAsks<TPatientSearchAsk>
{
    explicit TShared(const TDbSettings &settings) : settings(settings), server(serverOf(settings)) {}

    static QString serverOf(const TDbSettings &settings)
    {
        return QStringList{settings.host, QString::number(settings.port), settings.catalog, settings.userName, settings.password}
            .join(QChar(0));
    }

    const TDbSettings settings;
    //! The server and the database the connection is for, as the settings named them then.
    const QString server;
    bool started = false; // guarded by mutex: whether the thread was started
    //! Whether the last look-up did not fail (one given up did not): a connection that fails is
    //! not kept for the next register.
    bool healthy = true; // guarded by mutex
    //! Where answers go, or null once the object has gone; guarded by mutex, which the thread
    //! holds while it queues an answer, so that none is queued to an object being destroyed.
    TPatientSearch *owner = nullptr;

    void stop() { drop(true); }
};

namespace {

//! The search threads of the process.
struct TSearchThreads : TReadingThreads<TPatientSearch::TShared>
{
    //! The thread of the last register that went, with its connection, kept for the next one
    //! on the same server; guarded by mutex.
    std::shared_ptr<TPatientSearch::TShared> kept;
};

//! How long the end of the application waits for the search threads still running (ms): a
//! thread whose server does not answer is left then.
constexpr int kEndWaitMs = 2000;

TSearchThreads &searchThreads()
{
    static auto *threads = [] {
        // Ended with the program's other work beside the window, before the application object
        // and the drivers their connections use go; first of all, since a search uses nothing of
        // the framework's other work.
        TBackgroundWork::Add({QStringLiteral("the register's searches"), kEndWaitMs, nullptr,
                              [](QDeadlineTimer deadline) { return TPatientSearch::EndAll(deadline); }});
        return new TSearchThreads;
    }();
    return *threads;
}

} // namespace

namespace {

//! The thread kept for the server of the settings, taken from the keeping; null when none is.
std::shared_ptr<TPatientSearch::TShared> takeKept(const TDbSettings &settings)
{
    if (!settings.isPostgres())
        return {};
    std::shared_ptr<TPatientSearch::TShared> kept;
    {
        TSearchThreads &threads = searchThreads();
        std::lock_guard lock(threads.mutex);
        if (!threads.kept || threads.kept->server != TPatientSearch::TShared::serverOf(settings))
            return {};
        kept = std::exchange(threads.kept, nullptr);
    }
    std::lock_guard lock(kept->mutex);
    return kept->stopping ? nullptr : kept;
}

} // namespace

TPatientSearch::TPatientSearch(const TDbSettings &settings, TAnswered answered, QObject *parent)
    : QObject(parent), m_answered(std::move(answered)), m_shared([&settings] {
          std::shared_ptr<TShared> kept = takeKept(settings);
          return kept ? kept : std::make_shared<TShared>(settings);
      }())
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->owner = this;
    // A kept thread runs already, its connection open and its server process warm.
    m_started = m_shared->started;
}

TPatientSearch::~TPatientSearch()
{
    // No answer is queued once the owner is cleared; one queued before goes with this object's
    // posted events, unread.
    bool keep = false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        keep = m_started && m_shared->settings.isPostgres() && m_shared->healthy && !m_shared->stopping;
    }
    if (!keep) {
        m_shared->stop();
        return;
    }
    // A new server process maps the pages of the register afresh at its first look-ups, which
    // then take twice as long (see run): the thread and its connection stay for the next
    // register on the same server, the last one's thread ending in its place.
    m_shared->drop(false);
    std::shared_ptr<TShared> replaced;
    {
        TSearchThreads &threads = searchThreads();
        std::lock_guard lock(threads.mutex);
        replaced = std::exchange(threads.kept, m_shared);
    }
    if (replaced && replaced != m_shared)
        replaced->stop();
}

void TPatientSearch::startThread()
{
    if (std::exchange(m_started, true))
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->started = true;
    }
    searchThreads().Start(m_shared, &TPatientSearch::run);
}

void TPatientSearch::Connect()
{
    startThread();
}

void TPatientSearch::OpenAhead(const TDbSettings &settings)
{
    if (!settings.isPostgres())
        return;
    {
        // A register shown before holds a search of its own on that server, or one is kept.
        TSearchThreads &threads = searchThreads();
        std::lock_guard lock(threads.mutex);
        const QString server = TShared::serverOf(settings);
        for (const std::weak_ptr<TShared> &entry : threads.running) {
            const std::shared_ptr<TShared> shared = entry.lock();
            if (!shared || shared->server != server)
                continue;
            std::lock_guard sharedLock(shared->mutex);
            if (!shared->stopping)
                return;
        }
    }
    // An object that asks nothing: its thread opens, prepares and passes over the table, and is
    // kept as the object goes.
    TPatientSearch ahead(settings, [](const TPatientSearchAnswer &) {});
    ahead.Connect();
}

void TPatientSearch::EndAhead(const TDbSettings &settings)
{
    if (const std::shared_ptr<TShared> kept = takeKept(settings))
        kept->stop();
}

void TPatientSearch::Ask(const TPatientSearchAsk &ask)
{
    // The statement of an earlier ask is cancelled on the server: its rows come all at once at
    // its end, which this ask would wait for.
    std::function<void()> cancelling;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending = ask;
        m_shared->pendingSerial = ++m_shared->serial;
        m_shared->wanted = m_shared->pendingSerial;
        cancelling = m_shared->cancelUnwanted();
    }
    startThread();
    m_shared->wake.notify_one();
    if (cancelling)
        cancelling();
}

void TPatientSearch::Drop()
{
    std::function<void()> cancelling;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending.reset();
        m_shared->wanted = -1;
        cancelling = m_shared->cancelUnwanted();
    }
    if (cancelling)
        cancelling();
}

bool TPatientSearch::EndAll(QDeadlineTimer deadline)
{
    TSearchThreads &threads = searchThreads();
    {
        std::lock_guard lock(threads.mutex);
        threads.kept.reset();
    }
    return threads.EndAll(deadline);
}

int TPatientSearch::Running()
{
    return searchThreads().Running();
}

void TPatientSearch::run(std::shared_ptr<TShared> shared)
{
    // A connection belongs to the thread that opens it: this one opens, uses and closes its own.
    const QString name = ReadingConnectionName(QStringLiteral("patient_search"));
    const TSqlDialect dialect(shared->settings.isPostgres() ? TSqlDialect::Engine::PostgreSQL : TSqlDialect::Engine::SQLite);
    bool opened = false;
    // The thread's hold on its connection, from its opening to its closing: the connections the
    // process still names as the application goes are dropped by Qt's cleanup, and a thread left
    // past its bound at the program's end keeps its own until it is done with it.
    QSqlDatabase db;
    TPrepared prepared;
    // A statement nobody waits for any more is given up: the next ask's waits behind it.
    int ticket = -1;
    std::optional<TStatementGiveUp> giveUp;
    const auto closeConnection = [&] {
        prepared.clear();
        {
            std::lock_guard lock(shared->mutex);
            shared->cancel = {};
        }
        giveUp.reset();
        if (opened) {
            db.close();
            db = QSqlDatabase();
            TDataService::CloseAuxConnection(name);
            opened = false;
        }
    };
    const auto open = [&] {
        if (!opened) {
            db = TDataService::OpenReadingConnection(shared->settings, name);
            opened = true;
            Configure(db, dialect);
            giveUp.emplace(db, [&shared, &ticket] { return shared->wanted.load() != ticket; });
            std::lock_guard lock(shared->mutex);
            shared->cancel = giveUp->Cancel();
        }
    };
    // Opened as the thread starts, and tried again at the next search when it could not be.
    {
        bool stopping = false;
        {
            std::lock_guard lock(shared->mutex);
            stopping = shared->stopping;
        }
        try {
            if (!stopping) {
                open();
                // The first statement on a new connection reads what the engine knows of the
                // tables (and on PostgreSQL plans it): the statements of the three kinds of key
                // (letters, a Chinese character, a number) are prepared and run once ahead, for
                // patients above every key, which reads nothing.
                // A key typed meanwhile is looked up at once: its own statement is prepared then.
                const auto asked = [&shared] {
                    std::lock_guard lock(shared->mutex);
                    return shared->stopping || shared->pending.has_value();
                };
                for (const QString &key : {QStringLiteral("a"), QStringLiteral("张"), QStringLiteral("1")}) {
                    if (asked())
                        break;
                    Find(db, dialect, {-1, key, false, std::numeric_limits<int>::max()}, {}, &prepared);
                }
                // A server process reaches the table's pages in the server's shared memory only
                // after mapping each of them into its own, which a new process does at its first
                // pass over them: on a virtual machine that doubles the first search that scans
                // the register. The process passes over them once now, while the operator looks
                // at the register, unless a key is already waiting (its search does the same).
                if (dialect.isPostgres() && !asked()) {
                    QSqlQuery pass(db);
                    pass.exec(QStringLiteral("SELECT COUNT(cPinyin) FROM TPatientInfo"));
                }
            }
        } catch (const EDataError &) {
        }
    }
    for (;;) {
        TPatientSearchAsk ask;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopping || shared->pending.has_value(); });
            if (shared->stopping)
                break;
            ask = *std::exchange(shared->pending, std::nullopt);
            ticket = shared->pendingSerial;
            shared->reading = ticket;
        }
        const auto superseded = [&shared, ticket] { return shared->wanted.load() != ticket; };
        TPatientSearchAnswer answer;
        answer.ticket = ask.ticket;
        try {
            open();
            giveUp->WaitForCancels();
            answer = Find(db, dialect, ask, superseded, &prepared);
            // A cancel request meant for the statement before may reach the server late, when
            // this one runs: still wanted, it is asked again.
            if (answer.gaveUp && !superseded()) {
                giveUp->WaitForCancels();
                answer = Find(db, dialect, ask, superseded, &prepared);
            }
            // A connection whose session the server ended (the server restarted, or its process
            // was stopped while the connection was kept for the next register) is opened anew,
            // and the look-up asked again on it.
            if (!answer.error.isEmpty() && !superseded() && TDataService::SessionEnded(db)) {
                closeConnection();
                open();
                answer = Find(db, dialect, ask, superseded, &prepared);
            }
            shapeForGrid(answer, ask, superseded);
        } catch (const EDataError &e) {
            answer.error = e.driverText().isEmpty() ? e.Message() : e.driverText();
        }
        std::lock_guard lock(shared->mutex);
        shared->reading = -1;
        shared->healthy = answer.error.isEmpty() || answer.gaveUp;
        if (superseded() || !shared->owner)
            continue;
        TPatientSearch *owner = shared->owner;
        QMetaObject::invokeMethod(
            owner, [owner, answer = std::move(answer)] { owner->m_answered(answer); }, Qt::QueuedConnection);
    }
    closeConnection();
}

void TPatientSearch::Configure(QSqlDatabase &db, const TSqlDialect &dialect)
{
    if (!dialect.isPostgres())
        return;
    // A parallel worker is a new server process for every statement, which maps the pages it
    // reads afresh (see the thread's first pass over the table): it makes a search slower, not
    // faster, and a look-up of the register is short enough for one process.
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET max_parallel_workers_per_gather = 0"));
    // A kept connection runs its prepared look-ups many times: each keeps a plan made for its
    // own key, never a generic one made for any pattern.
    q.exec(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
}

TPatientSearchAnswer TPatientSearch::Find(QSqlDatabase &db, const TSqlDialect &d, const TPatientSearchAsk &ask,
                                          const std::function<bool()> &superseded, TPrepared *prepared)
{
    TPatientSearchAnswer answer;
    answer.ticket = ask.ticket;
    const QString k = ask.key.trimmed();
    if (k.isEmpty())
        return answer;
    // The register's filter looks for the key in upper case in the number, trimmed in upper case,
    // and in the name in upper case followed by its initials. The statement casts a wider net
    // where the engines compare otherwise, and the filter then decides on the rows read.
    const QString upper = k.toUpper();
    const QString lower = k.toLower();
    const bool cased = upper != lower;
    const QString escape = QStringLiteral(" ESCAPE '\\'");
    QList<std::pair<QString, QVariant>> params;
    // A key with letters matches blind to case: bound in both cases, since SQLite's LIKE folds
    // ASCII letters only (PostgreSQL's ILIKE every letter). A key without letters needs no
    // folding, which is the costly kind.
    const auto blindToCase = [&](const QString &column, const QString &name, const QString &upperPattern,
                                 const QString &lowerPattern) {
        params.append({name + QStringLiteral("Upper"), upperPattern});
        if (!cased)
            return column + QStringLiteral(" LIKE :") + name + QStringLiteral("Upper") + escape;
        params.append({name + QStringLiteral("Lower"), lowerPattern});
        return QStringLiteral("(%1 OR %2)")
            .arg(d.LikeClause(column, QStringLiteral(":") + name + QStringLiteral("Upper")),
                 d.LikeClause(column, QStringLiteral(":") + name + QStringLiteral("Lower")));
    };

    // The name, its initials (upper-case ASCII as the program stores them), or a key that runs
    // from the end of the name into the initials: its first character is then in the name and
    // its last in the initials. A row without stored initials is always taken: the filter makes
    // them from the name. A key holding a digit occurs only where the name or its stored
    // initials hold one (initials made from a name copy its digits), and those few patients
    // have an index of their own.
    const bool digit = std::any_of(k.cbegin(), k.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    params.append({QStringLiteral("last"), SqlLikeContains(lastCharacter(upper))});
    params.append({QStringLiteral("initials"), SqlLikeContains(upper)});
    const QString byName = (digit ? d.HoldsDigit(QStringLiteral("cName"), QStringLiteral("cPinyin")) + QStringLiteral(" AND ") : QString())
        + QLatin1Char('(') + blindToCase(QStringLiteral("cName"), QStringLiteral("name"), SqlLikeContains(upper), SqlLikeContains(lower))
        + QStringLiteral(" OR (cPinyin LIKE :last") + escape + QStringLiteral(" AND (cPinyin LIKE :initials") + escape
        + QStringLiteral(" OR ")
        + blindToCase(QStringLiteral("cName"), QStringLiteral("first"), SqlLikeContains(firstCharacter(upper)),
                      SqlLikeContains(firstCharacter(lower)))
        + QStringLiteral(")) OR COALESCE(cPinyin, '') = '')");

    const auto unread = [&](const QString &branch) {
        params.append({QStringLiteral("after") + branch, ask.after});
        return QStringLiteral("SELECT cID FROM TPatientInfo WHERE cID > :after") + branch
            + (ask.showFrozen ? QString() : QStringLiteral(" AND COALESCE(cInUse, 0) = 0"));
    };
    // The number's start is a range in code-point order (its upper end the key with its last
    // character the next one), which the index of that order walks, asked apart from the name
    // for its first patients in key order; a key with letters must match the number blind to
    // case, which no range does, and is asked together with the name in one pass.
    const char16_t last = k.back().unicode();
    const bool range = !cased && !QChar::isSurrogate(last) && last != 0xD7FF && last != 0xFFFF;
    QString sql = uTPatientInfo::SelectSql() + QStringLiteral(" AND TPatientInfo.cID IN (");
    if (range) {
        const QString code = d.CodePointOrder(QStringLiteral("cPatientCode"));
        params.append({QStringLiteral("codeFrom"), k});
        params.append({QStringLiteral("codeTo"), k.chopped(1) + QChar(char16_t(last + 1))});
        params.append({QStringLiteral("codeRows"), kCodeRows});
        // Walking the keys in order would read every patient not read for a number nobody has:
        // the number's index finds the few, which are then sorted.
        sql += QStringLiteral("SELECT byCode.cID FROM (%1 AND %2 >= :codeFrom AND %2 < :codeTo ORDER BY %3 LIMIT :codeRows) byCode "
                              "UNION ALL %4 AND %5")
                   .arg(unread(QStringLiteral("Code")), code, d.OrderWithoutItsIndex(QStringLiteral("cID")),
                        unread(QStringLiteral("Name")), byName);
    } else {
        sql += unread(QStringLiteral("Name")) + QStringLiteral(" AND (")
            + blindToCase(QStringLiteral("cPatientCode"), QStringLiteral("start"), SqlLikeEscape(upper) + QLatin1Char('%'),
                          SqlLikeEscape(lower) + QLatin1Char('%'))
            + QStringLiteral(" OR ") + byName + QLatin1Char(')');
    }
    sql += QStringLiteral(") ORDER BY TPatientInfo.cID");

    QSqlQuery own(db);
    const bool kept = prepared && prepared->contains(sql);
    QSqlQuery &q = !prepared ? own : (*prepared)[sql];
    if (!kept) {
        q = QSqlQuery(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            answer.error = q.lastError().text();
            if (prepared)
                prepared->remove(sql);
            return answer;
        }
    }
    for (const auto &[name, value] : std::as_const(params))
        q.bindValue(QLatin1Char(':') + name, value);
    if (!q.exec()) {
        answer.error = q.lastError().text();
        answer.gaveUp = TStatementGiveUp::GaveUp(q.lastError().nativeErrorCode());
        // A connection the server ended prepares anew when it is back.
        if (prepared)
            prepared->remove(sql);
        return answer;
    }
    const QSqlRecord record = q.record();
    const int n = record.count();
    for (int i = 0; i < n; ++i)
        answer.fields.append(record.fieldName(i));
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        answer.rows.append(std::move(row));
        if (superseded && answer.rows.size() % kRowsBetweenLooks == 0 && superseded()) {
            answer.rows.clear();
            break;
        }
    }
    // A statement that failed on its way (given up) answers nothing, not the rows before.
    if (q.lastError().isValid() && !(superseded && superseded())) {
        answer.error = q.lastError().text();
        answer.gaveUp = TStatementGiveUp::GaveUp(q.lastError().nativeErrorCode());
        answer.rows.clear();
    }
    q.finish();
    return answer;
}
