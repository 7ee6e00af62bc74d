#include "uTReportPreparation.h"

#include "uTReportEngine.h"
#include "uTSafeTextDocument.h"

#include <QPointer>
#include <QThread>

struct TReportPreparation::TText
{
    //! The document the check sets: the start of the text, then the whole or its refusal.
    std::shared_ptr<TSafeTextDocument> doc;
    //! The whole, once accepted, when the check handed over its parse.
    std::shared_ptr<TSafeTextDocument> whole;
    //! What stands for the text until its start is shown.
    std::shared_ptr<TSafeTextDocument> note;
    qsizetype size = 0;
    bool answered = false;
};

TReportPreparation::TReportPreparation(const TReportEngine &engine, QObject *parent) : QObject(parent), m_engine(engine)
{
}

TReportPreparation::~TReportPreparation() = default;

bool TReportPreparation::Whole() const
{
    for (const auto &t : m_texts)
        if (!t->answered)
            return false;
    return true;
}

void TReportPreparation::Start()
{
    layOut(true);
}

namespace {

QString keyOf(const QString &html, const TReportFont &font, double widthMm)
{
    return QStringLiteral("%1|%2|%3%4%5|%6|")
               .arg(font.family)
               .arg(font.size)
               .arg(int(font.bold))
               .arg(int(font.italic))
               .arg(int(font.underline))
               .arg(std::llround(std::max(1.0, widthMm) * 1000))
        + html;
}

} // namespace

std::shared_ptr<const TLaidRichText> TReportPreparation::make(const QString &html, const TReportFont &font, double widthMm)
{
    std::shared_ptr<TText> &text = m_texts[keyOf(html, font, widthMm)];
    if (!text) {
        text = std::make_shared<TText>();
        text->size = html.size();
        text->doc = std::make_shared<TSafeTextDocument>();
        TLaidRichText::PrepareDocument(*text->doc, font, widthMm);
        // The start is shown once the document has it whole (it is set in a queued call), and
        // laid out then.
        connect(text->doc.get(), &TSafeTextDocument::TextSet, this, [this] {
            ++m_news;
            layOutLater();
        });
        const QPointer<TReportPreparation> self(this);
        const std::weak_ptr<TText> weak = text;
        // A page's worth of the start: the first page shows as much as it can hold.
        const double leadPx = TLaidRichText::DocumentPx(m_engine.Template().page.height);
        text->doc->SetLater(html, false, [self, weak](bool) {
            const auto t = weak.lock();
            if (!t || !self)
                return;
            t->answered = true;
            ++self->m_news;
            // A verdict known at once is laid out by the layout that asked for it.
            if (!self->m_laying)
                self->layOut();
        }, leadPx, [weak](std::shared_ptr<TSafeTextDocument> whole) {
            if (const auto t = weak.lock())
                t->whole = std::move(whole);
        });
    }
    if (text->answered && text->whole)
        return std::make_shared<const TLaidRichText>(text->whole, text->size);
    if (text->answered || text->doc->ShowsLead())
        return std::make_shared<const TLaidRichText>(text->doc, text->size);
    if (!text->note) {
        text->note = std::make_shared<TSafeTextDocument>();
        TLaidRichText::PrepareDocument(*text->note, font, widthMm);
        // The program's own sentence, not the text: nothing to check.
        text->note->setPlainText(TSafeTextDocument::CheckingText());
    }
    return std::make_shared<const TLaidRichText>(text->note, TSafeTextDocument::CheckingText().size());
}

void TReportPreparation::layOut(bool raise)
{
    m_laying = true;
    m_laidNews = m_news;
    auto texts = std::make_shared<TRichTextLayouts>();
    const QPointer<TReportPreparation> self(this);
    QThread *const home = thread();
    texts->SetMaker([self, home](const QString &html, const TReportFont &font, double widthMm) -> std::shared_ptr<const TLaidRichText> {
        // A copy of the report read elsewhere, or after the preparation, lays its texts out as
        // any report does.
        if (QThread::currentThread() == home && self)
            return self->make(html, font, widthMm);
        return std::make_shared<const TLaidRichText>(html, font, widthMm);
    });
    try {
        m_report = m_engine.PrepareReport(texts);
        if (!m_title.isEmpty())
            m_report.title = m_title;
        m_error = nullptr;
    } catch (...) {
        m_laying = false;
        if (raise)
            throw;
        m_report = TPreparedReport();
        m_error = std::current_exception();
    }
    m_laying = false;
    Q_EMIT Changed();
}

void TReportPreparation::layOutLater()
{
    if (std::exchange(m_queued, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        m_queued = false;
        if (m_laidNews != m_news)
            layOut();
    }, Qt::QueuedConnection);
}
