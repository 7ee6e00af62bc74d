// An article whose acceptance is kept, shown again in a view as 知识库 shows the article a key
// moved onto (TvxRichEdit::LoadContentLater, which TfmKnowledge::FillControls calls): how long the
// key's own pass holds the window, and the longest pass until the article is shown and painted
// (goal: each under 50 ms), beside Qt's own QTextEdit::setHtml of the same text and its paint in
// the same run, and beside the text shown on the key's own pass, the sides taking turns. Two articles of the same size take turns, each accepted by
// a first opening before the runs, so that every run shows a text other than the one shown.
//
//   bench_keptarticle [--runs N] [--sections S]   (default 9 runs, 8000 sections: 1.7 M characters)

#include "BenchSupport.h"
#include "PassWatch.h"
#include "uTSafeTextDocument.h"
#include "wTvxRichEdit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextStream>

namespace {

//! An ordinary article: sections of a heading and a paragraph under the editor's style sheet.
QString ordinaryArticle(int sections, int chars, int number)
{
    static const QString sentence = QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt, and more vegetables. ");
    const QString paragraph = sentence.repeated(chars / sentence.size() + 1).left(chars);
    QString html = QStringLiteral("<html><head><style type=\"text/css\">p, li { white-space: pre-wrap; }</style></head><body>");
    for (int i = 0; i < sections; ++i)
        html += QStringLiteral("<h2>第%1节 饮食原则%2</h2><p>%3</p>").arg(i + 1).arg(number).arg(paragraph);
    return html + QStringLiteral("</body></html>");
}

struct TRun
{
    double keyMs = 0;
    double longestPassMs = 0;
    //! The same pass by the window thread's processor time, which a busy machine does not lengthen.
    double longestPassCpuMs = 0;
    double wholeMs = 0;
    //! Texts parsed and pictures decoded on the window's thread from the key to the text shown.
    quint64 workHere = 0;
    bool ok = false;
};

//! Shows the text in the view as a key onto it does; the key's own pass is the call itself.
TRun showKept(QTextEdit &view, const QString &text)
{
    TRun run;
    bool shown = false;
    const quint64 work = TSafeTextDocument::WorkOnProgramThread();
    QElapsedTimer whole;
    whole.start();
    run.keyMs = timed([&] { TvxRichEdit::LoadContentLater(&view, text, [&](bool ok) { shown = true, run.ok = ok; }); });
    TPassWatch::Start();
    runUntil([&] { return shown; }, 120000);
    view.viewport()->repaint();
    TPassWatch::Stop();
    run.wholeMs = whole.nsecsElapsed() / 1e6;
    run.longestPassMs = TPassWatch::instance().longestWall;
    run.longestPassCpuMs = TPassWatch::instance().longestCpu;
    run.workHere = TSafeTextDocument::WorkOnProgramThread() - work;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("KVS_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), QStringLiteral("9")).toInt());
    const int sections = std::max(1, argValue(args, QStringLiteral("--sections"), QStringLiteral("8000")).toInt());
    QTextStream out(stdout);
    const QString before = loadAverage();
    const QString articles[2] = {ordinaryArticle(sections, 200, 1), ordinaryArticle(sections, 200, 2)};
    QTextEdit view;
    view.resize(700, 520);
    view.show();
    QTextEdit qt;
    qt.resize(700, 520);
    qt.show();
    runUntil([&] { return view.isVisible() && qt.isVisible(); }, 5000);
    // First openings: the check accepts both, and keeps the verdicts.
    for (const QString &text : articles) {
        if (!showKept(view, text).ok) {
            out << "the article was refused: " << TSafeTextDocument::RefusalText(qobject_cast<TSafeTextDocument *>(view.document())->Problem())
                << Qt::endl;
            return 1;
        }
    }
    TStats key, pass, passCpu, whole, atOnce, anchor;
    quint64 workHere = 0;
    for (int i = 0; i < runs; ++i) {
        const QString &text = articles[i % 2];
        const std::function<void()> sides[3] = {
            [&] {
                const TRun r = showKept(view, text);
                key.add(r.keyMs);
                pass.add(r.longestPassMs);
                passCpu.add(r.longestPassCpuMs);
                whole.add(r.wholeMs);
                workHere += r.workHere;
            },
            // The text shown on the key's own pass, as a kept text was before it was looked up
            // beside the window.
            [&] {
                atOnce.add(timed([&] {
                    TvxRichEdit::LoadContent(&view, articles[1 - i % 2]);
                    view.viewport()->repaint();
                }));
            },
            [&] {
                anchor.add(timed([&] {
                    qt.setHtml(text);
                    qt.viewport()->repaint();
                }));
                // Qt lays the rest out a step at a time once back in the event loop, steps of up
                // to 200,000 characters: let go of it before the program's side is watched.
                qt.clear();
            }};
        for (int side = 0; side < 3; ++side)
            sides[(i + side) % 3]();
    }
    out << "kept article of " << articles[0].size() << " characters shown again, " << runs << " runs, load " << before << " -> "
        << loadAverage() << Qt::endl;
    out << "  key's own pass:                       " << key.text() << "  (goal 50 ms)" << Qt::endl;
    out << "  longest pass until shown and painted: " << pass.text() << "  (goal 50 ms)" << Qt::endl;
    out << "  the longest pass's processor time:    " << passCpu.text() << Qt::endl;
    out << "  key to shown and painted:             " << whole.text() << Qt::endl;
    out << "  parses and picture decodes on the window's thread, all runs: " << workHere << "  (goal 0)" << Qt::endl;
    out << "  shown on the key's own pass:          " << atOnce.text() << Qt::endl;
    out << "  anchor, Qt's setHtml and paint:       " << anchor.text() << Qt::endl;
    return 0;
}
