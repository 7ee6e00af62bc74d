// Stored and typed text shown as text: the documents the program lays out load only the pictures
// their text carries and refuse a text over a cap; the forms' labels show data as plain text.
#include "TestSupport.h"
#include "uTSafeTextDocument.h"

#include <QBuffer>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QXmlStreamReader>
#include <sys/stat.h>

namespace {

QString pngDataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

//! Elements open inside one another, each holding a letter.
QString nested(int depth)
{
    return QStringLiteral("<div>x").repeated(depth) + QStringLiteral("</div>").repeated(depth);
}

} // namespace

class tst_uTSafeTextDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caps_data();
    void caps();
    void longUnbrokenTextWrapsAnywhere_data();
    void longUnbrokenTextWrapsAnywhere();
    void onlyCarriedPicturesLoad_data();
    void onlyCarriedPicturesLoad();
    void formLabelsShowPlainText();
    void toolTipsShowPlainText();
};

void tst_uTSafeTextDocument::caps_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("problem"); // empty: laid out
    const qsizetype text = TSafeTextDocument::kMaxTextChars;
    const QString shell = QStringLiteral("<p></p>");
    QTest::newRow("text at the cap") << shell.left(3) + QString(text - shell.size(), QLatin1Char('a')) + shell.mid(3) << QString();
    QTest::newRow("text over the cap") << shell.left(3) + QString(text - shell.size() + 1, QLatin1Char('a')) + shell.mid(3)
                                       << QStringLiteral("文字和标记超过2MB");
    QTest::newRow("depth at the cap") << nested(TSafeTextDocument::kMaxDepth) << QString();
    QTest::newRow("depth over the cap") << nested(TSafeTextDocument::kMaxDepth + 1) << QStringLiteral("标记嵌套超过64层");
    QTest::newRow("100,000 nested elements") << nested(100000) << QStringLiteral("标记嵌套超过64层");
    // Items and cells a following one closes do not nest; void elements never do.
    QTest::newRow("unclosed items") << QStringLiteral("<ul>") + QStringLiteral("<li>a").repeated(500) + QStringLiteral("</ul>")
                                    << QString();
    QTest::newRow("line breaks") << QStringLiteral("a<br>").repeated(500) << QString();
    // Qt's parser opens an element at every "<": blanks may follow it, and any word, quoted or
    // not, names the element. Each spelling nested past the cap is refused.
    const QString deep = QStringLiteral("标记嵌套超过64层");
    const int past = TSafeTextDocument::kMaxDepth + 1;
    QTest::newRow("blank before the name") << QStringLiteral("< div>x").repeated(past) << deep;
    QTest::newRow("tab before the name") << QStringLiteral("<\tb>x").repeated(past) << deep;
    QTest::newRow("line feed before the name") << QStringLiteral("<\nb>x").repeated(past) << deep;
    QTest::newRow("double-quoted name") << QStringLiteral("<\"div\">x").repeated(past) << deep;
    QTest::newRow("single-quoted name") << QStringLiteral("<'d v'>x").repeated(past) << deep;
    QTest::newRow("punctuation name") << QStringLiteral("<.>x").repeated(past) << deep;
    QTest::newRow("input and link hold what follows") << QStringLiteral("<input><link>").repeated(past) << deep;
    QTest::newRow("options nest") << QStringLiteral("<option>x").repeated(past) << deep;
    QTest::newRow("quoted attribute holding >") << QStringLiteral("<b title=\"/>\">x").repeated(past) << deep;
    QTest::newRow("blank after the slash does not close") << (QStringLiteral("<b>x").repeated(past) + QStringLiteral("</ b>").repeated(past)) << deep;
    // What Qt reads as no element, or as one a slash closes, does not nest.
    QTest::newRow("nameless tags") << QStringLiteral("<>x< >y<\"\">z").repeated(500) << QString();
    QTest::newRow("closed by a slash") << QStringLiteral("<div/>x<span a=b />y").repeated(500) << QString();
    QTest::newRow("blank before a closing name") << QStringLiteral("< b>x< /b>").repeated(500) << QString();
    QTest::newRow("comments and declarations") << QStringLiteral("<!-- <div> --><!DOCTYPE html>< !-- <b> -->").repeated(500) << QString();
    // Base64 holds three bytes in four characters: the picture's data does not count as text.
    const qsizetype pictureChars = TSafeTextDocument::kMaxPictureBytes / 3 * 4;
    QTest::newRow("pictures at the cap") << QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString(pictureChars, QLatin1Char('A')))
                                         << QString();
    QTest::newRow("pictures over the cap")
        << QStringLiteral("<img src=\"data:image/png;base64,%1\"><img src=\"data:image/png;base64,AAAA\">")
               .arg(QString(pictureChars, QLatin1Char('A')))
        << QStringLiteral("图片超过16MB");
    // Base64 pads the last group with "="; a picture of exactly the cap is within it.
    const qsizetype exactChars = (TSafeTextDocument::kMaxPictureBytes + 2) / 3 * 4;
    QTest::newRow("picture of exactly the cap")
        << QStringLiteral("<img src=\"data:image/png;base64,%1==\">").arg(QString(exactChars - 2, QLatin1Char('A')))
        << QString();
}

// Would break if a text over a cap reached Qt's layout (a hang, or gigabytes), or if a text
// within the caps were refused.
void tst_uTSafeTextDocument::caps()
{
    QFETCH(QString, html);
    QFETCH(QString, problem);
    QCOMPARE(TSafeTextDocument::Check(html), problem);
    TSafeTextDocument doc;
    QCOMPARE(doc.SetSafeHtml(html), problem.isEmpty());
    QCOMPARE(doc.Problem(), problem);
    if (!problem.isEmpty())
        QCOMPARE(doc.toPlainText(), TSafeTextDocument::RefusalText(problem));
}

void tst_uTSafeTextDocument::longUnbrokenTextWrapsAnywhere_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("fewestLines");
    const QString unbroken(TSafeTextDocument::kMaxTextChars - 16, QLatin1Char('a'));
    QTest::newRow("plain text at the cap") << unbroken << 10000;
    QTest::newRow("rich text at the cap") << QStringLiteral("<p>%1</p>").arg(unbroken) << 10000;
    QTest::newRow("a long code among words") << QStringLiteral("编号 %1 已登记").arg(QString(5000, QLatin1Char('7'))) << 20;
}

// Qt's layout seeks a break through the whole unbroken run for every line: 2 MB without one had
// not been laid out after minutes. Laid out in a child ended after 120 s, far above the second
// or so it takes, the text wraps anywhere within the width, and what is written back from it
// (an article saved unedited) is what Qt's own document writes from the same text.
void tst_uTSafeTextDocument::longUnbrokenTextWrapsAnywhere()
{
    QFETCH(QString, content);
    QFETCH(int, fewestLines);
    const QString answer = RunInLimitedChild(2048LL * 1024 * 1024, 120, [&] {
        TSafeTextDocument doc;
        if (!doc.SetContent(content))
            return doc.Problem();
        doc.setTextWidth(300);
        int lines = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            doc.documentLayout()->blockBoundingRect(b);
            for (int i = 0; i < b.layout()->lineCount(); ++i)
                if (b.layout()->lineAt(i).naturalTextWidth() > 300)
                    return QStringLiteral("a line wider than the text");
            lines += b.layout()->lineCount();
        }
        QTextDocument own;
        if (Qt::mightBeRichText(content))
            own.setHtml(content);
        else
            own.setPlainText(content);
        if (own.toHtml() != doc.toHtml())
            return QStringLiteral("the text written back changed");
        return QString::number(lines);
    });
    QVERIFY2(answer.toInt() >= fewestLines, qPrintable(answer));
}

void tst_uTSafeTextDocument::onlyCarriedPicturesLoad_data()
{
    QTest::addColumn<QString>("source"); // %1: the folder of the test's files
    QTest::addColumn<bool>("shown");
    QTest::newRow("embedded data") << QStringLiteral("data") << true;
    QTest::newRow("local path") << QStringLiteral("%1/wide.png") << false;
    QTest::newRow("file URL") << QStringLiteral("file://%1/wide.png") << false;
    QTest::newRow("relative path") << QStringLiteral("wide.png") << false;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("pipe") << QStringLiteral("%1/fifo") << false;
    QTest::newRow("network address") << QStringLiteral("http://127.0.0.1:9/wide.png") << false;
}

// Would break if a document read a file, a device or an address its text names: "/dev/zero" or a
// pipe never ends, and a path shows another computer's picture nowhere else.
void tst_uTSafeTextDocument::onlyCarriedPicturesLoad()
{
    QFETCH(QString, source);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QImage wide(WriteWidePicture(dir.filePath(QStringLiteral("wide.png"))));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString src = source == QLatin1String("data") ? pngDataUrl(wide) : source.arg(dir.path());
    for (const QString &html : {QStringLiteral("<img src=\"%1\">").arg(src),
                                QStringLiteral("<table background=\"%1\"><tr><td>x</td></tr></table>").arg(src),
                                QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><p>x</p>").arg(src)}) {
        TSafeTextDocument doc;
        QVERIFY(doc.SetSafeHtml(html));
        const double width = doc.size().width();
        if (html.startsWith(QLatin1String("<img")))
            QVERIFY2(shown ? width >= 3000 : width < 100, qPrintable(QString::number(width)));
    }
    QDir::setCurrent(cwd);
}

// Would break if a label of a form read what it shows as markup: Qt lays out any text that looks
// like HTML as rich text, and the forms' labels show names and codes from the database.
void tst_uTSafeTextDocument::formLabelsShowPlainText()
{
    const QString forms = QFINDTESTDATA("../../resources/forms");
    QVERIFY(!forms.isEmpty());
    QStringList rich;
    int labels = 0;
    QDirIterator it(forms, {QStringLiteral("*.ui")});
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        // The label being read, and whether it set its text format to plain text.
        QList<std::pair<QString, bool>> open;
        QString property;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("widget")) {
                const bool label = xml.attributes().value(QLatin1String("class")) == QLatin1String("QLabel");
                open.append({label ? xml.attributes().value(QLatin1String("name")).toString() : QString(), false});
            } else if (xml.isStartElement() && xml.name() == QLatin1String("property")) {
                property = xml.attributes().value(QLatin1String("name")).toString();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("enum") && property == QLatin1String("textFormat")
                       && !open.isEmpty()) {
                open.back().second = xml.readElementText() == QLatin1String("Qt::PlainText");
            } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
                const auto [name, plain] = open.takeLast();
                if (!name.isEmpty()) {
                    ++labels;
                    if (!plain)
                        rich << QFileInfo(f.fileName()).fileName() + QLatin1Char(':') + name;
                }
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(f.fileName()));
    }
    QVERIFY(labels > 400);
    QCOMPARE(rich, QStringList());
}

// Would break if a tool tip of a stored text were read as markup.
void tst_uTSafeTextDocument::toolTipsShowPlainText()
{
    const QString name = QStringLiteral("<img src=\"/dev/zero\"> & <b>x</b>");
    const QString tip = PlainToolTip(name);
    TSafeTextDocument doc;
    QVERIFY(doc.SetSafeHtml(tip));
    QCOMPARE(doc.toPlainText(), name);
    QCOMPARE(PlainToolTip(QString()), QString());
}

QTEST_MAIN(tst_uTSafeTextDocument)
#include "tst_uTSafeTextDocument.moc"
