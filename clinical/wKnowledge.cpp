/*
 * A rich-text article editor with a title, a body, one attachment and a ruler for paragraph
 * indents, together with helpers for showing and opening an attachment. The body is checked before
 * it is shown. While the check runs, or after it refuses the body, the article holds its stored
 * body as "kept": ReadControls does not write it, and the body is read-only until a file replaces
 * it. Every save goes through saveArticle, which reads the controls, checks the body and runs one
 * change inside a transaction. If any step fails, the article is put back in its state before the
 * save.
 */
#include "wKnowledge.h"
#include "ui_wKnowledge.h"

#include "uTDateText.h"
#include "uTKnowledge.h"
#include "uTMessages.h"
#include "uTSafeTextDocument.h"
#include "uTSession.h"
#include "uTStringUtils.h"
#include "uTvxEngine.h"
#include "wFileDialog.h"
#include "wUIServicesObject.h"
#include "wFormEntry.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPainterPath>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>

namespace {

const QString kEntity = QStringLiteral("营养知识信息");
const QString kReportKey = QStringLiteral("Knowledge");
// The document margin of the body editor. layoutRuler uses the same value so the ruler's text area
// lines up with the text.
constexpr int kBodyMargin = 6; // pixels left and right of the body's text

//! A sheet of paper with a label on it: the picture of a file type when the icon theme has none,
//! and of the attachment area without a file.
QPixmap documentGlyph(const QString &label, const QColor &color)
{
    // Kept in the pixmap cache: the first drawing of its small bold label loads a font of its own,
    // a fair part of the article form's first showing (the home window's warm-up draws it).
    const QString key = QStringLiteral("kvsDocumentGlyph/%1/%2").arg(color.name(), label);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // A 32×32 sheet with its top right corner folded, and a coloured band across it that holds the
    // label.
    pixmap = QPixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(6, 2);
    sheet.lineTo(21, 2);
    sheet.lineTo(27, 8);
    sheet.lineTo(27, 30);
    sheet.lineTo(6, 30);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawLine(21, 2, 21, 8);
    p.drawLine(21, 8, 27, 8);
    p.fillRect(QRect(3, 15, 24, 11), color);
    QFont f;
    // Labels of four characters, such as "DOCX", get a smaller font so they fit inside the
    // 24-pixel band.
    f.setPixelSize(label.size() > 3 ? 7 : 9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(3, 15, 24, 11), Qt::AlignCenter, label);
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

bool ShowFileTypeIcon(const QString &fileName, QLabel *image)
{
    if (!image)
        return false;
    // The type is judged by the extension only, not by the file's content. The default type is the
    // one given to unknown extensions, so it counts as no type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName.trimmed(), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (!icon.isNull()) {
        image->setPixmap(icon.pixmap(32, 32));
        return true;
    }
    // Without a theme icon, the upper-cased extension, cut to four characters, is drawn as a
    // glyph. Its hue comes from the extension's hash, so the same extension always gets the same
    // colour.
    const QString extension = QFileInfo(fileName.trimmed()).suffix().toUpper().left(4);
    const QColor color = QColor::fromHsv(int(qHash(extension) % 360), 160, 170);
    image->setPixmap(documentGlyph(extension, color));
    return true;
}

void ShowAttachmentArea(QLabel *label, QLabel *image, const QString &fileName, const QString &noFileText, bool linkWithoutFile)
{
    QFont font = label->font();
    const bool hasFile = !fileName.isEmpty();
    // The label looks and acts as a link when there is a file, or when the caller wants a click to
    // add one.
    font.setUnderline(hasFile || linkWithoutFile);
    label->setFont(font);
    label->setEnabled(hasFile || linkWithoutFile);
    if (!hasFile) {
        label->setText(noFileText);
        image->setPixmap(documentGlyph(QStringLiteral("+"), QColor(150, 150, 150)));
        return;
    }
    label->setText(fileName);
    if (!ShowFileTypeIcon(fileName, image))
        image->setPixmap(documentGlyph(QString(), QColor(150, 150, 150)));
}

namespace {
//! Watches one label for a left click and runs the link's handler.
class TAttachmentLink : public QObject
{
public:
    TAttachmentLink(QLabel *label, QWidget *window, std::function<void()> handler)
        : QObject(label), m_label(label), m_window(window), m_handler(std::move(handler))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_label || event->type() != QEvent::MouseButtonRelease)
            return false;
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_label->isEnabled())
            RunGuarded(m_window, m_handler);
        // Every mouse release on the label is consumed. The handler runs only for a left release
        // on an enabled label.
        return true;
    }

private:
    QLabel *m_label;
    QWidget *m_window;
    std::function<void()> m_handler;
};
} // namespace

void MakeAttachmentLink(QLabel *label, QWidget *window, std::function<void()> handler)
{
    new TAttachmentLink(label, window, std::move(handler));
}

void OpenAttachment(TFile *file, QWidget *window)
{
    // The attachment is written to a temporary file, and that file is what gets opened.
    const QString path = file->ExtractToTemp();
    if (TUIServicesObject *service = LocalUIService())
        service->OpenDocument(path);
    else
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(window), QStringLiteral("无法打开文件：%1").arg(QFileInfo(path).fileName()));
}

// ---------------------------------------------------------------- TKnowledgeRuler

TKnowledgeRuler::TKnowledgeRuler(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse tracking is off, so move events arrive only while a button is held, which means only
    // during a drag.
    setMouseTracking(false);
}

QSize TKnowledgeRuler::sizeHint() const
{
    return QSize(400, 22);
}

void TKnowledgeRuler::SetTextArea(int offset, int width)
{
    m_offset = offset;
    // A negative width is held as 0, so the marker positions never extend to the left of the
    // offset.
    m_width = std::max(0, width);
    update();
}

void TKnowledgeRuler::SetIndents(double firstLine, double left, double right)
{
    // Indents coming from the cursor are ignored during a drag, so selectionChange cannot move a
    // marker away from under the mouse.
    if (m_dragged >= 0)
        return;
    m_first = firstLine;
    m_left = left;
    m_right = right;
    update();
}

int TKnowledgeRuler::MarkerPosition(Marker marker) const
{
    if (m_dragged == marker)
        return m_dragX;
    switch (marker) {
    case FirstInd:
        // Indents are measured in pixels. The first-line and left markers are placed from the left
        // edge of the text area, and the right marker from its right edge.
        return m_offset + int(std::lround(m_first));
    case LeftInd:
        return m_offset + int(std::lround(m_left));
    case RightInd:
        return m_offset + m_width - int(std::lround(m_right));
    }
    return 0;
}

double TKnowledgeRuler::indentAt(Marker marker, int x) const
{
    // The x position is clamped to the text area first. For example, with offset 10 and width 400,
    // an x of 380 gives a right indent of 30 and a left indent of 370.
    const int clamped = std::clamp(x, m_offset, m_offset + m_width);
    return marker == RightInd ? double(m_offset + m_width - clamped) : double(clamped - m_offset);
}

void TKnowledgeRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect area(m_offset, 3, m_width, height() - 6);
    p.fillRect(area, Qt::white);
    p.setPen(QColor(150, 150, 150));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    // A tick every quarter centimetre, a number every centimetre.
    const double perCm = logicalDpiX() / 2.54;
    QFont f = font();
    f.setPixelSize(8);
    p.setFont(f);
    for (int i = 1; m_offset + i * perCm / 4 < m_offset + m_width; ++i) {
        const int x = m_offset + int(i * perCm / 4);
        if (i % 4 == 0)
            p.drawText(QRect(x - 8, area.top(), 16, area.height()), Qt::AlignCenter, QString::number(i / 4));
        else
            p.drawLine(x, area.center().y() - (i % 2 ? 1 : 2), x, area.center().y() + (i % 2 ? 1 : 2));
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(225, 225, 225));
    auto triangle = [&p](int x, int tipY, int baseY) {
        const QPointF points[3] = {QPointF(x, tipY), QPointF(x - 5, baseY), QPointF(x + 5, baseY)};
        p.drawPolygon(points, 3);
    };
    // The first-line triangle points down from the top edge. The other two triangles point up from
    // the bottom edge.
    triangle(MarkerPosition(FirstInd), height() / 2, 0);
    triangle(MarkerPosition(LeftInd), height() / 2, height() - 1);
    triangle(MarkerPosition(RightInd), height() / 2, height() - 1);
}

void TKnowledgeRuler::mousePressEvent(QMouseEvent *event)
{
    const int x = int(event->position().x());
    const bool top = event->position().y() < height() / 2;
    // The first-line marker sits in the upper half, the other two in the lower half.
    const QList<Marker> candidates = top ? QList<Marker>{FirstInd} : QList<Marker>{LeftInd, RightInd};
    for (Marker m : candidates) {
        // A press within 6 pixels of a marker grabs it. The left marker is tried before the right
        // one when both are that close.
        if (std::abs(MarkerPosition(m) - x) <= 6) {
            m_dragged = m;
            m_dragX = MarkerPosition(m);
            return;
        }
    }
}

void TKnowledgeRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragged < 0)
        return;
    m_dragX = std::clamp(int(event->position().x()), m_offset, m_offset + m_width);
    update();
}

void TKnowledgeRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragged < 0)
        return;
    const auto marker = Marker(m_dragged);
    const double indent = indentAt(marker, int(event->position().x()));
    // The drag ends before the indent is stored, so MarkerPosition goes back to using the indent
    // values.
    m_dragged = -1;
    switch (marker) {
    case FirstInd:
        m_first = indent;
        break;
    case LeftInd:
        m_left = indent;
        break;
    case RightInd:
        m_right = indent;
        break;
    }
    update();
    // The new indent is in pixels from the marker's own edge. rulerIndentChanged applies it to the
    // current paragraph.
    Q_EMIT IndentChanged(marker, indent);
}

// ---------------------------------------------------------------- TfmKnowledge

TfmKnowledge::TfmKnowledge(QWidget *owner, TSavedCallback saved)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmKnowledge>()), m_saved(std::move(saved))
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSave);
    ui->FontSize->SetCaption(QStringLiteral("字号"));
    // Set after setupUi: until then eventFilter and resizeEvent skip the ruler layout and the drop
    // handling, because the widgets they use may not exist yet.
    m_ready = true;
    TvxEngine *engine = TvxEngine::Current();
    m_knowledge = engine ? engine->NewObject<TKnowledge>() : std::make_unique<TKnowledge>();

    // The status labels are found again later by their object names, in selectionChange and
    // richEditChange.
    auto *position = new QLabel(ui->StatusBar);
    position->setObjectName(QStringLiteral("StatusPosition"));
    position->setMinimumWidth(150);
    auto *modified = new QLabel(ui->StatusBar);
    modified->setObjectName(QStringLiteral("StatusModified"));
    modified->setMinimumWidth(70);
    ui->StatusBar->addPermanentWidget(position);
    ui->StatusBar->addPermanentWidget(modified);
    ui->mmoContent->document()->setDocumentMargin(kBodyMargin);
    // The Tag values index the alignment table in alignButtonClick: 0 is left, 1 is right, 2 is
    // centre.
    ui->LeftAlign->setProperty("Tag", 0);
    ui->RightAlign->setProperty("Tag", 1);
    ui->CenterAlign->setProperty("Tag", 2);
    MakeAttachmentLink(ui->lblFile, this, [this] { lblFileClick(); });

    connect(ui->btnSave, &QToolButton::clicked, this, Guarded(this, &TfmKnowledge::btnSaveClick));
    connect(ui->btnPrint, &QToolButton::clicked, this, Guarded(this, &TfmKnowledge::btnPrintClick));
    connect(ui->btnFileUpdate, &QToolButton::clicked, this, Guarded(this, &TfmKnowledge::btnFileUpdateClick));
    connect(ui->btnFileDelete, &QToolButton::clicked, this, Guarded(this, &TfmKnowledge::btnFileDeleteClick));
    connect(ui->btnFileOpen, &QToolButton::clicked, this, Guarded(this, &TfmKnowledge::fileOpen));
    auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(open, &QShortcut::activated, this, Guarded(this, &TfmKnowledge::fileOpen));
    connect(ui->btnInsertPicture, &QToolButton::clicked, this, Guarded(this, &TfmKnowledge::insertPicture));
    connect(ui->btnCut, &QToolButton::clicked, ui->mmoContent, &QTextEdit::cut);
    connect(ui->btnCopy, &QToolButton::clicked, ui->mmoContent, &QTextEdit::copy);
    connect(ui->btnPaste, &QToolButton::clicked, ui->mmoContent, &QTextEdit::paste);
    connect(ui->btnUndo, &QToolButton::clicked, ui->mmoContent, &QTextEdit::undo);
    connect(ui->mmoContent, &QTextEdit::copyAvailable, this, Guarded(this, [this](bool) { actionListUpdate(); }));
    connect(ui->mmoContent, &QTextEdit::undoAvailable, this, Guarded(this, [this](bool) { actionListUpdate(); }));
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, Guarded(this, [this] {
                // A new clipboard content clears the cached paste answer, so actionListUpdate asks
                // the editor again.
                m_pastable.reset();
                actionListUpdate();
            }));
    connect(ui->FontName, &QFontComboBox::currentFontChanged, this, Guarded(this, [this](const QFont &font) {
                // m_updating is set while selectionChange sets these controls to match the cursor.
                // The check stops those programmatic changes from being merged back into the text
                // as formatting.
                if (m_updating)
                    return;
                QTextCharFormat f;
                f.setFontFamilies({font.family()});
                mergeFormat(f);
            }));
    connect(ui->FontSize, &QSpinBox::valueChanged, this, Guarded(this, [this](int size) {
                // A size of 0 or less has no point size to apply.
                if (m_updating || size <= 0)
                    return;
                QTextCharFormat f;
                f.setFontPointSize(size);
                mergeFormat(f);
            }));
    connect(ui->FontButton, &QToolButton::clicked, this, Guarded(this, &TfmKnowledge::selectFont));
    connect(ui->BgColor, &QToolButton::clicked, this, Guarded(this, &TfmKnowledge::bgColorClick));
    connect(ui->BoldButton, &QToolButton::toggled, this, Guarded(this, [this](bool on) {
                if (m_updating)
                    return;
                QTextCharFormat f;
                f.setFontWeight(on ? QFont::Bold : QFont::Normal);
                mergeFormat(f);
            }));
    connect(ui->ItalicButton, &QToolButton::toggled, this, Guarded(this, [this](bool on) {
                if (m_updating)
                    return;
                QTextCharFormat f;
                f.setFontItalic(on);
                mergeFormat(f);
            }));
    connect(ui->UnderlineButton, &QToolButton::toggled, this, Guarded(this, [this](bool on) {
                if (m_updating)
                    return;
                QTextCharFormat f;
                f.setFontUnderline(on);
                mergeFormat(f);
            }));
    for (QToolButton *align : {ui->LeftAlign, ui->CenterAlign, ui->RightAlign})
        connect(align, &QToolButton::clicked, this,
                Guarded(this, [this, align](bool) { alignButtonClick(align->property("Tag").toInt()); }));
    connect(ui->BulletsButton, &QToolButton::toggled, this, Guarded(this, &TfmKnowledge::bulletsButtonClick));
    connect(ui->cbLineSpacingRule, &QComboBox::activated, this, Guarded(this, &TfmKnowledge::lineSpacingChange));
    connect(ui->mmoContent, &QTextEdit::cursorPositionChanged, this, Guarded(this, &TfmKnowledge::selectionChange));
    connect(ui->mmoContent, &QTextEdit::currentCharFormatChanged, this,
            Guarded(this, [this](const QTextCharFormat &) { selectionChange(); }));
    connect(ui->mmoContent, &TvxRichEdit::ModificationChanged, this,
            Guarded(this, [this](bool) { richEditChange(); }));
    connect(ui->mmoContent, &TvxRichEdit::FilesDropped, this, Guarded(this, [this](const QStringList &paths) {
                // Only the first dropped file is loaded as the body.
                if (!paths.isEmpty())
                    LoadBodyFile(paths.first());
            }));
    connect(ui->Ruler, &TKnowledgeRuler::IndentChanged, this, Guarded(this, &TfmKnowledge::rulerIndentChanged));

    FormCreate();
    InitForm();
}

TfmKnowledge::~TfmKnowledge() = default;

void TfmKnowledge::InitForm()
{
    TBaseForm::InitForm();
    m_knowledge->Clear();
    FillControls();
    ui->edtCreator->clear();
    ui->edtOperator->clear();
    ApplyRights();
    // The body starts in the platform's default font at its size in points.
    m_updating = true;
    QFont base(font().family());
    base.setPointSizeF(10.5);
    ui->mmoContent->document()->setDefaultFont(base);
    QTextCharFormat format;
    format.setFont(base);
    ui->mmoContent->setCurrentCharFormat(format);
    m_updating = false;
    selectionChange();
    actionListUpdate();
    // Setting up the empty body does not count as an unsaved change.
    ui->mmoContent->document()->setModified(false);
}

void TfmKnowledge::FillControls()
{
    // The body is checked beside the window. Until the check answers it is withheld as a refused
    // body is (saves keep the stored one, typing goes nowhere), and the view says it is being
    // checked; another article abandons the check.
    showBodyChecking();
    // The callback runs once the check answers. It tells showBodyLoad whether the body was shown.
    TvxRichEdit::LoadContentLater(ui->mmoContent, m_knowledge->cContent(), [this](bool shown) {
        showBodyLoad(shown);
        richEditChange();
    });
    fillAttachmentArea();
    ui->edtCreator->setText(StampText(m_knowledge->cCreator(), m_knowledge->cCreatDatetime()));
    ui->edtOperator->setText(StampText(m_knowledge->cOperator(), m_knowledge->cOperatorDatetime()));
    ui->edtTitle->setText(m_knowledge->cTitle());
    richEditChange();
}

void TfmKnowledge::showBodyChecking()
{
    // The body counts as kept while it is being checked, and ApplyRights makes it read-only until
    // the answer comes.
    m_knowledge->SetContentKept(true);
    ui->lblBodyRefused->clear();
    ui->lblBodyRefused->setVisible(false);
    ui->mmoContent->document()->setModified(false);
    ApplyRights();
}

void TfmKnowledge::showBodyLoad(bool shown)
{
    // A body the editor refused to show is not in the editor: what it would hold in its place is
    // no article, and a save must not write it over the stored one. The refusal stands beside
    // the body, and the saves keep the stored body until 打开 or a dropped file replaces it.
    m_knowledge->SetContentKept(!shown);
    if (shown) {
        ui->lblBodyRefused->clear();
    } else {
        const auto *doc = qobject_cast<const TSafeTextDocument *>(ui->mmoContent->document());
        // The refusal text comes from the safe document's problem. It is given an empty problem
        // when the editor's document is not a TSafeTextDocument.
        ui->lblBodyRefused->setText(TSafeTextDocument::RefusalText(doc ? doc->Problem() : QString()));
        // The editor is emptied, so nothing of the refused body can be read, copied or printed
        // from it.
        ui->mmoContent->clear();
    }
    ui->lblBodyRefused->setVisible(!shown);
    ui->mmoContent->document()->setModified(false);
    ApplyRights();
}

QString TfmKnowledge::droppedBodyFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl &url : data->urls()) {
        // The first local file that is not an image is taken. A drop with no such file gives an
        // empty path, and eventFilter refuses the drop.
        if (url.isLocalFile() && QImageReader::imageFormat(url.toLocalFile()).isEmpty())
            return url.toLocalFile();
    }
    return QString();
}

void TfmKnowledge::fillAttachmentArea()
{
    const bool hasFile = m_knowledge->HasFile();
    ShowAttachmentArea(ui->lblFile, ui->imgFile, hasFile ? m_knowledge->GetFile()->cFileName() : QString(),
                       QStringLiteral("添加文件"), true);
    // Replacing and deleting are offered only when an attachment exists. Adding one is done by
    // clicking the label.
    ui->btnFileUpdate->setVisible(hasFile);
    ui->btnFileDelete->setVisible(hasFile);
}

void TfmKnowledge::ReadControls()
{
    // The body is stored as it stands: Qt's HTML carries its own line breaks. A body withheld is
    // not the editor's to write.
    if (!m_knowledge->ContentKept())
        m_knowledge->SetContent(ui->mmoContent->toHtml());
    const TCurrentOperator op = CurrentOperator(m_knowledge->Connection());
    // The operator ID is set on every read. The operator's name and time are those stored by the
    // save, and saveArticle reloads them afterwards.
    m_knowledge->SetOperatorID(op.personKey);
    // An article typed into the empty editor (an operator without "新建内容" has only that one)
    // is created by whoever first saves it, as a new article is.
    if (!m_knowledge->Stored() && m_knowledge->cCreatorID() < 0) {
        m_knowledge->SetCreatorID(op.personKey);
        m_knowledge->SetCreator(op.name);
        m_knowledge->SetCreatDatetime(QDateTime::currentDateTime());
    }
    m_knowledge->SetTitle(ui->edtTitle->text().trimmed());
}

bool TfmKnowledge::ShowKnowledge(int key)
{
    // A key of 0 or less selects no article. It is reported as an error through the thrown
    // exception.
    if (key <= 0)
        throw EAppError(QStringLiteral("未选定") + kEntity + QStringLiteral(",请选择物料信息。"));
    // If the operator declines to drop unsaved changes, the article shown stays as it is.
    if (!discardCheck())
        return false;
    m_knowledge->Clear();
    m_knowledge->SetID(key);
    m_knowledge->Load();
    FillControls();
    ApplyRights();
    return true;
}

bool TfmKnowledge::NewKnowledge()
{
    if (!discardCheck())
        return false;
    const TCurrentOperator op = CurrentOperator(m_knowledge->Connection());
    m_knowledge->Clear();
    m_knowledge->SetOperator(op.name);
    m_knowledge->SetOperatorID(op.personKey);
    m_knowledge->SetOperatorDatetime(QDateTime::currentDateTime());
    m_knowledge->SetCreatorID(op.personKey);
    m_knowledge->SetCreator(op.name);
    // The creation time is the same instant as the operator time.
    m_knowledge->SetCreatDatetime(m_knowledge->cOperatorDatetime());
    // The stamps alone are not a change to the article.
    m_knowledge->SetModified(false);
    FillControls();
    ApplyRights();
    ui->edtTitle->setFocus();
    return true;
}

bool TfmKnowledge::HasUnsavedChanges() const
{
    // Unsaved changes count only when saving is allowed, so a reader who has typed into a title is
    // never asked about it.
    return ui->btnSave->isEnabled() && (ui->mmoContent->document()->isModified() || ui->edtTitle->isModified());
}

bool TfmKnowledge::discardCheck()
{
    if (!HasUnsavedChanges())
        return true;
    return AskToDropInput(windowTitle(), QStringLiteral("当前内容已修改还没有保存，要继续么？"), true);
}

bool TfmKnowledge::saveAllowed() const
{
    return Rights::Has(smKnowledge, m_knowledge->Stored() ? pvModify : pvAdd);
}

int TfmKnowledge::saveArticle(QString &message, const std::function<void()> &change)
{
    if (!saveAllowed()) {
        message = QStringLiteral("您没有保存") + kEntity + QStringLiteral("的权限。");
        return -1;
    }
    // The state is captured before ReadControls, so a failure also undoes what was read from the
    // controls.
    const auto before = m_knowledge->SaveState();
    try {
        ReadControls();
        {
            // A changed body is checked before the transaction begins: the wait may be long, and
            // the window paints and says so meanwhile, taking no input.
            const TCheckingBeside beside;
            m_knowledge->CheckContent();
        }
        TTransactionGuard guard(m_knowledge->Connection());
        // The change is Save for the save button, AttachFile or RemoveFile for the attachment
        // buttons. The saved callback runs inside the same transaction.
        change();
        if (m_saved)
            m_saved(m_knowledge.get());
        if (!guard.Commit())
            throw EDataError(EDataError::Category::Other, kEntity + QStringLiteral("没有保存，事务已回滚。"));
    } catch (const std::exception &e) {
        // Nothing of the save stays: a new article is new again, the attachment as before.
        m_knowledge->RestoreState(before);
        message = kEntity + QStringLiteral("保存失败！") + DescribeFailure(QString(), e);
        return -1;
    }
    ui->mmoContent->document()->setModified(false);
    ui->edtTitle->setModified(false);
    // The stamps and names as stored; the body stays where the operator is working in it.
    m_knowledge->Load();
    ui->edtCreator->setText(StampText(m_knowledge->cCreator(), m_knowledge->cCreatDatetime()));
    ui->edtOperator->setText(StampText(m_knowledge->cOperator(), m_knowledge->cOperatorDatetime()));
    fillAttachmentArea();
    ApplyRights();
    richEditChange();
    // Success is reported here, so callers show only failures.
    Messages().Show(TMessageSink::Kind::Information, windowTitle(), kEntity + QStringLiteral("保存成功！"));
    return 0;
}

int TfmKnowledge::SaveRecord(QString &message)
{
    return saveArticle(message, [this] { m_knowledge->Save(); });
}

void TfmKnowledge::btnSaveClick()
{
    if (!ui->btnSave->isEnabled())
        return;
    QString message;
    if (const int result = SaveRecord(message); result != 0)
        ShowResult(result, message);
}

int TfmKnowledge::PrintRecord(QString &message)
{
    // An operator who may save prints what is on screen, saved first; one who may not prints a
    // stored article as it is stored, never unsaved input as if it were the article.
    if (saveAllowed()) {
        if (SaveRecord(message) != 0)
            return -1;
    } else if (!m_knowledge->Stored()) {
        message = kEntity + QStringLiteral("未保存，不能打印！");
        return -1;
    } else if (ui->mmoContent->document()->isModified() || ui->edtTitle->isModified()) {
        message = kEntity + QStringLiteral("有未保存的修改，不能打印！");
        return -1;
    }
    // The report reads the article from the database with the article's own query, not from the
    // screen.
    return ReportPrinting::Print(kReportKey, m_knowledge->LoadSQL(), message);
}

void TfmKnowledge::btnPrintClick()
{
    if (!ui->btnPrint->isEnabled())
        return;
    QString message;
    // A failure with an empty message has been reported already, so nothing more is shown.
    if (const int result = PrintRecord(message); result != 0 && !message.isEmpty())
        ShowResult(result, message);
}

void TfmKnowledge::ApplyRights()
{
    const bool save = saveAllowed();
    ui->btnSave->setEnabled(save);
    ui->btnPrint->setEnabled(Rights::Has(smKnowledge, pvPrint));
    // What cannot be saved is not offered for editing, nor a body withheld, which only 打开
    // replaces.
    const bool editable = save && !m_knowledge->ContentKept();
    ui->edtTitle->setReadOnly(!save);
    ui->mmoContent->setReadOnly(!editable);
    const bool modify = m_knowledge->Stored() && Rights::Has(smKnowledge, pvModify);
    // Attachments can be changed only on a stored article and with the modify right, because each
    // attachment change saves the article.
    ui->btnFileUpdate->setEnabled(modify);
    ui->btnFileDelete->setEnabled(modify);
    ui->ToolBar->setEnabled(save);
    for (QWidget *tool : ui->ToolBar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        tool->setEnabled(tool == ui->btnFileOpen || editable);
    ui->Ruler->setEnabled(editable);
    actionListUpdate();
}

bool TfmKnowledge::FormKeyDown(QWidget *sender, QKeyEvent *key)
{
    // Enter in the body starts a new paragraph, as in any word processor. A body only read (a
    // reader's, one being checked) takes no paragraph: Enter goes on from it as from any text.
    if ((sender == ui->mmoContent || ui->mmoContent->isAncestorOf(sender)) && !ui->mmoContent->isReadOnly())
        return false;
    return TBaseForm::FormKeyDown(sender, key);
}

bool TfmKnowledge::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_ready)
        return TBaseForm::eventFilter(watched, event);
    // The ruler follows the width of the body's viewport, not only that of the form.
    if (watched == ui->mmoContent->viewport() && event->type() == QEvent::Resize)
        layoutRuler();
    // A withheld body takes no typing, but a file dropped on it replaces it as 打开 does.
    if (watched == ui->mmoContent->viewport() && m_knowledge->ContentKept() && saveAllowed()
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedBodyFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            RunGuarded(this, [this, &path] { LoadBodyFile(path); });
        return true;
    }
    if (event->type() == QEvent::StatusTip && (watched == this || isAncestorOf(qobject_cast<QWidget *>(watched)))) {
        ui->StatusBar->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        // The tip is shown in the form's own status bar. Returning false still passes the event
        // on.
        return false;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TfmKnowledge::closeEvent(QCloseEvent *event)
{
    bool goOn = true;
    // Only a close the user started asks about unsaved changes. A close from the program goes
    // ahead without asking.
    if (event->spontaneous())
        RunGuarded(this, [&] { goOn = discardCheck(); });
    if (goOn)
        TBaseForm::closeEvent(event);
    else
        event->ignore();
}

void TfmKnowledge::resizeEvent(QResizeEvent *event)
{
    TBaseForm::resizeEvent(event);
    if (m_ready)
        layoutRuler();
}

// ---------------------------------------------------------------- attachment

void TfmKnowledge::lblFileClick()
{
    // An existing attachment is opened. Adding one needs a stored article and the modify right.
    if (m_knowledge->HasFile()) {
        OpenAttachment(m_knowledge->GetFile(), this);
        return;
    }
    if (!m_knowledge->Stored()) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("当前知识库并未保存，不能添加附件文件！"));
        return;
    }
    if (Rights::Has(smKnowledge, pvModify))
        storeAttachment();
    else
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("您没有修改") + kEntity + QStringLiteral("的权限。"));
}

void TfmKnowledge::btnFileUpdateClick()
{
    if (ui->btnFileUpdate->isEnabled())
        storeAttachment();
}

QString TfmKnowledge::chooseAttachment()
{
    // When the hook is set, it supplies the file and no dialog is shown.
    if (ChooseFileHook)
        return ChooseFileHook();
    TFileDialog dialog(this, QStringLiteral("选择附件文件"), QDir::homePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void TfmKnowledge::storeAttachment()
{
    const QString path = chooseAttachment();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        Messages().Show(TMessageSink::Kind::Error, QStringLiteral("错误"), QStringLiteral("找不到文件") + path);
        return;
    }
    QString message;
    // The attachment is stored through saveArticle, so the title and body are saved in the same
    // transaction as the attachment.
    if (saveArticle(message, [this, &path] { m_knowledge->AttachFile(path); }) != 0)
        ShowResult(-1, message);
}

void TfmKnowledge::btnFileDeleteClick()
{
    if (!ui->btnFileDelete->isEnabled() || !m_knowledge->HasFile())
        return;
    const QString question = QStringLiteral("删除文件。\n确认要删除文件\"%1\"？").arg(m_knowledge->GetFile()->cFileName());
    if (!AskToDelete(QStringLiteral("删除文件"), question))
        return;
    QString message;
    if (saveArticle(message, [this] { m_knowledge->RemoveFile(); }) != 0)
        ShowResult(-1, message);
}

// ---------------------------------------------------------------- body

void TfmKnowledge::LoadBodyFile(const QString &path)
{
    // A body file replaces the editor's content, so it needs the right to save and the operator's
    // consent to drop unsaved changes.
    if (!saveAllowed() || !discardCheck())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Messages().Show(TMessageSink::Kind::Error, QStringLiteral("错误"), QStringLiteral("找不到文件") + path);
        return;
    }
    const QString text = DecodeTextFile(file.readAll());
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Files ending in .html or .htm load as HTML. Every other file loads as plain text.
    const bool html = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    // The loaded file goes through the same check as a stored body. If it is refused, the body
    // stays withheld.
    showBodyLoad(TvxRichEdit::LoadContent(ui->mmoContent, text, html ? TvxRichEdit::Kind::Html : TvxRichEdit::Kind::Plain));
    richEditChange();
}

void TfmKnowledge::fileOpen()
{
    if (!saveAllowed())
        return;
    TFileDialog dialog(this, QStringLiteral("打开文件"), QDir::homePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("HTML 文件 (*.html *.htm)"), QStringLiteral("文本文件 (*.txt)")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadBodyFile(dialog.selectedFiles().first());
}

void TfmKnowledge::insertPicture()
{
    if (ui->mmoContent->isReadOnly())
        return;
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    TFileDialog dialog(this, QStringLiteral("插入图片"), QDir::homePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("图片 (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ui->mmoContent->InsertPictureFile(dialog.selectedFiles().first());
    ui->mmoContent->setFocus();
}

void TfmKnowledge::mergeFormat(const QTextCharFormat &format)
{
    // The selection takes the attributes; without one they hold for what is typed next, and the
    // word beside the caret keeps its own (turning bold off after a bold word leaves it bold).
    ui->mmoContent->mergeCurrentCharFormat(format);
}

void TfmKnowledge::selectFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, ui->mmoContent->currentFont(), this);
    if (!ok)
        return;
    QTextCharFormat f;
    f.setFont(font);
    mergeFormat(f);
}

void TfmKnowledge::bgColorClick()
{
    // The dialog opens on yellow. Cancelling gives an invalid colour, and nothing is applied.
    const QColor color = QColorDialog::getColor(Qt::yellow, this);
    if (!color.isValid())
        return;
    QTextCharFormat f;
    f.setBackground(color);
    mergeFormat(f);
}

void TfmKnowledge::alignButtonClick(int tag)
{
    if (m_updating)
        return;
    // AlignAbsolute keeps left and right from swapping in a right-to-left layout. A tag outside 0
    // to 2 is clamped into range.
    static const Qt::Alignment byTag[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignHCenter};
    ui->mmoContent->setAlignment(byTag[std::clamp(tag, 0, 2)]);
    selectionChange();
}

void TfmKnowledge::bulletsButtonClick(bool on)
{
    if (m_updating)
        return;
    QTextCursor cursor = ui->mmoContent->textCursor();
    cursor.beginEditBlock();
    if (on) {
        // Edits are grouped in one edit block, so a single undo reverses the whole change. Turning
        // bullets on puts the current paragraph into a disc list.
        cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList *list = cursor.currentList()) {
        list->remove(cursor.block());
        QTextBlockFormat format = cursor.blockFormat();
        // Leaving the list also clears the paragraph's indent, so it returns to the margin.
        format.setIndent(0);
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void TfmKnowledge::lineSpacingChange(int index)
{
    // The combo box index selects single, one-and-a-half or double spacing as a percentage height.
    // An index outside that range is clamped.
    static const int heights[] = {100, 150, 200};
    QTextBlockFormat format;
    format.setLineHeight(heights[std::clamp(index, 0, 2)], QTextBlockFormat::ProportionalHeight);
    format.setBottomMargin(0);
    ui->mmoContent->textCursor().mergeBlockFormat(format);
    selectionChange();
    ui->mmoContent->setFocus();
}

void TfmKnowledge::rulerIndentChanged(TKnowledgeRuler::Marker marker, double pixels)
{
    QTextCursor cursor = ui->mmoContent->textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    // The first line's indent is counted from the left margin in the document, from the edge on
    // the ruler: moving the left marker keeps the first line where it is.
    const double firstLine = format.leftMargin() + format.textIndent();
    switch (marker) {
    case TKnowledgeRuler::FirstInd:
        format.setTextIndent(pixels - format.leftMargin());
        break;
    case TKnowledgeRuler::LeftInd:
        format.setLeftMargin(pixels);
        format.setTextIndent(firstLine - pixels);
        break;
    case TKnowledgeRuler::RightInd:
        format.setRightMargin(pixels);
        break;
    }
    cursor.setBlockFormat(format);
    selectionChange();
}

void TfmKnowledge::layoutRuler()
{
    // The viewport's position relative to the ruler, so the ruler's text area starts where the
    // body's text starts.
    const QPoint origin = ui->mmoContent->viewport()->mapTo(this, QPoint(0, 0)) - ui->Ruler->mapTo(this, QPoint(0, 0));
    ui->Ruler->SetTextArea(origin.x() + kBodyMargin, ui->mmoContent->viewport()->width() - 2 * kBodyMargin);
}

void TfmKnowledge::selectionChange()
{
    m_updating = true;
    const QTextCharFormat format = ui->mmoContent->currentCharFormat();
    const QFont font = format.font();
    ui->BoldButton->setChecked(font.bold());
    ui->ItalicButton->setChecked(font.italic());
    ui->UnderlineButton->setChecked(font.underline());
    ui->FontName->setCurrentFont(QFont(font.family()));
    // A format with no point size of its own shows the document's default size.
    const double size = format.fontPointSize() > 0 ? format.fontPointSize() : ui->mmoContent->document()->defaultFont().pointSizeF();
    ui->FontSize->setValue(int(std::lround(size)));
    const QTextCursor cursor = ui->mmoContent->textCursor();
    const QTextBlockFormat block = cursor.blockFormat();
    const Qt::Alignment align = block.alignment() & Qt::AlignHorizontal_Mask;
    ui->CenterAlign->setChecked(align & Qt::AlignHCenter);
    ui->RightAlign->setChecked(align & Qt::AlignRight);
    ui->LeftAlign->setChecked(!(align & (Qt::AlignHCenter | Qt::AlignRight)));
    ui->BulletsButton->setChecked(cursor.currentList() != nullptr);
    const double height = block.lineHeightType() == QTextBlockFormat::ProportionalHeight ? block.lineHeight() : 100;
    // Heights are mapped to the nearest combo box entry below them. For example, 175 percent shows
    // index 1, and any height type other than proportional shows single.
    ui->cbLineSpacingRule->setCurrentIndex(height >= 200 ? 2 : height >= 150 ? 1 : 0);
    // The ruler's first-line marker is the left margin plus the text indent, the same sum
    // rulerIndentChanged works from.
    ui->Ruler->SetIndents(block.leftMargin() + block.textIndent(), block.leftMargin(), block.rightMargin());
    if (auto *position = ui->StatusBar->findChild<QLabel *>(QStringLiteral("StatusPosition")))
        position->setText(QString::asprintf("Line: %3d   Col: %3d", cursor.blockNumber() + 1, cursor.positionInBlock() + 1));
    m_updating = false;
    actionListUpdate();
}

void TfmKnowledge::richEditChange()
{
    if (auto *modified = ui->StatusBar->findChild<QLabel *>(QStringLiteral("StatusModified")))
        modified->setText(ui->mmoContent->document()->isModified() ? QStringLiteral("Modified") : QString());
}

void TfmKnowledge::actionListUpdate()
{
    const bool editable = !ui->mmoContent->isReadOnly();
    const bool selected = ui->mmoContent->textCursor().hasSelection();
    ui->btnCut->setEnabled(editable && selected);
    ui->btnCopy->setEnabled(selected);
    ui->btnUndo->setEnabled(editable && ui->mmoContent->document()->isUndoAvailable());
    // Whether the clipboard can be pasted is asked once and cached. It is asked only for an
    // editable body and only after the first paint, and it is cleared again when the clipboard
    // changes.
    if (editable && !m_pastable && m_painted)
        m_pastable = ui->mmoContent->canPaste();
    ui->btnPaste->setEnabled(editable && m_pastable.value_or(false));
}

void TfmKnowledge::paintEvent(QPaintEvent *event)
{
    TBaseForm::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        // After the first paint, the paste answer is fetched on a zero timer, so the button states
        // are set once the form is visible.
        QTimer::singleShot(0, this, Guarded(this, [this] { actionListUpdate(); }));
    }
}
