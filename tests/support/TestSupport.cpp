#include "TestSupport.h"

#include <QImage>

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
