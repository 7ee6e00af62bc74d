#include "TestSupport.h"

#include "uTCommitSteps.h"

#include <QImage>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

QString HeldTransaction()
{
    if (const int open = OpenTransactionCount(); open > 0)
        return QStringLiteral("%1 transaction(s) open").arg(open);
    QSet<QString> files;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && db.driverName() == QLatin1String("QSQLITE") && !db.databaseName().isEmpty()
            && !db.databaseName().startsWith(QLatin1Char(':')))
            files.insert(db.databaseName());
    }
    QString held;
    for (const QString &file : files) {
        const QString probe = QStringLiteral("held_transaction_probe_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), probe);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                    q.exec(QStringLiteral("ROLLBACK"));
                else
                    held = QStringLiteral("another connection cannot write %1 at once: %2").arg(file, q.lastError().text());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(probe);
        if (!held.isEmpty())
            break;
    }
    return held;
}

void CheckNoTransactionWhile(const QString &waiting)
{
    const QString held = HeldTransaction();
    if (!held.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("%1 waits on a person while the database is held: %2").arg(waiting, held)),
                     __FILE__, __LINE__);
}

void TRecordingMessages::Show(Kind kind, const QString &caption, const QString &text)
{
    entries.append({kind, caption, text, QString()});
    if (whileShown)
        whileShown(entries.last());
}

void TRecordingMessages::ShowDetailed(Kind kind, const QString &caption, const QString &text, const QString &details)
{
    entries.append({kind, caption, text, details});
    if (whileShown)
        whileShown(entries.last());
}

int TRecordingMessages::Ask(const QString &caption, const QString &text, bool)
{
    CheckNoTransactionWhile(QStringLiteral("the question \"%1\" (%2)").arg(text, caption));
    entries.append({Kind::Question, caption, text, QString()});
    return answers.isEmpty() ? Yes : answers.takeFirst();
}

TMessageRecorder::TMessageRecorder()
{
    auto sink = std::make_unique<TRecordingMessages>();
    m_sink = sink.get();
    m_previous = InstallMessageSink(std::move(sink));
}

TMessageRecorder::~TMessageRecorder()
{
    InstallMessageSink(std::move(m_previous));
}

QStringList TMessageRecorder::texts() const
{
    QStringList out;
    for (const auto &e : m_sink->entries)
        out << e.text;
    return out;
}

QString WriteWidePicture(const QString &path)
{
    QImage wide(3000, 4, QImage::Format_RGB32);
    wide.fill(Qt::red);
    if (!wide.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
