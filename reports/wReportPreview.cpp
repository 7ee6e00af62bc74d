/*
 * Shows a prepared report in a scrollable window, prints it and exports it. TReportPageView stacks
 * the pages one under another with a fixed gap and paints only the pages that meet the repaint
 * area. TfmReportPreview puts that view in a scroll area and keeps its current page index in step
 * with the scroll bar, the page box and the navigation buttons. It also applies one of three zoom
 * modes, searches the item texts, and passes printing and export to the shared functions further
 * down. Built on a preparation, it shows the report afresh on each Changed signal and keeps print
 * and export off until the preparation reports the whole report. PrintPreparedReport draws a page
 * range on a printer, reading pages a few ahead, and TReportPreviewOutput sends the application's
 * preview and print requests here.
 */
#include "wReportPreview.h"

#include "ui_wReportPreview.h"
#include "uTMessages.h"
#include "uTReportExport.h"
#include "uTReportExportCommon.h"
#include "uTReportPreparedFile.h"
#include "uTReportPreparation.h"
#include "uTSafeTextDocument.h"
#include "uTSession.h"
#include "wFileDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

namespace {

// Half of this gap also marks where one page ends and the next begins, in PageAt and GoToPage.
constexpr int kGap = 12; // pixels between pages and around them

// The page's size in millimetres; FuzzyMatch lets a size close to a standard paper become that
// standard size.
QPageSize paperOf(const TPreparedReport &report, int page)
{
    return QPageSize(report.pages.PaperSize(size_t(page)), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

} // namespace

// ------------------------------------------------------------------ page view

TReportPageView::TReportPageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(false);
}

// The texts kept for the previous report are dropped, because their page indexes belong to that
// report; a null report lays out an empty view.
void TReportPageView::SetReport(const TPreparedReport *report)
{
    m_report = report;
    m_shownTexts.clear();
    relayout();
}

// The range keeps a fit computed from a tiny or not yet laid out viewport from giving zero or
// negative page sizes; a negative fit becomes 0.1.
void TReportPageView::SetZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    relayout();
}

double TReportPageView::PixelsPerMm() const
{
    // At 96 dpi and zoom 1 this is about 3.78 px/mm, so an A4 page 210 mm wide is about 794 px.
    return m_zoom * logicalDpiX() / 25.4;
}

// Each page's top is stored, and the height adds up page heights (rounded up) plus gaps. With two
// A4 pages at 3.78 px/mm the tops are 12 and 1147, the height is 2282 and the width is 794 + 24 =
// 818. The resize is what gives the scroll area its range.
void TReportPageView::relayout()
{
    m_tops.clear();
    int y = kGap;
    int width = 0;
    if (m_report) {
        const double px = PixelsPerMm();
        for (size_t i = 0; i < m_report->pages.size(); ++i) {
            const QSizeF paper = m_report->pages.PaperSize(i);
            m_tops.push_back(y);
            y += int(std::ceil(paper.height() * px)) + kGap;
            width = std::max(width, int(std::ceil(paper.width() * px)));
        }
    }
    m_size = QSize(width + 2 * kGap, y);
    resize(m_size);
    update();
}

// An index outside the layout answers 0, the top of the view.
int TReportPageView::PageTop(int page) const
{
    return page >= 0 && page < int(m_tops.size()) ? m_tops[size_t(page)] : 0;
}

// Answers the last page whose top, less half a gap, is at or above y, and page 0 for a y above the
// first page. With tops 12 and 1147, y = 1141 already counts as page 1.
int TReportPageView::PageAt(int y) const
{
    int page = 0;
    for (size_t i = 0; i < m_tops.size(); ++i)
        if (m_tops[i] - kGap / 2 <= y)
            page = int(i);
    return page;
}

QSize TReportPageView::sizeHint() const
{
    return m_size;
}

// The rectangle is in millimetres from the page's top-left corner. Page -1 matches no page in
// paintEvent, so it clears the mark.
void TReportPageView::SetHighlight(int page, const QRectF &rect)
{
    m_highlightPage = page;
    m_highlight = rect;
    update();
}

void TReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    if (!m_report)
        return;
    const double px = PixelsPerMm();
    TReportPainter pages(painter, px);
    // Only the pages in sight are read from the report.
    for (int i = 0; i < m_report->PageCount(); ++i) {
        const QSizeF size = m_report->pages.PaperSize(size_t(i));
        // Each page is centred across the view's width; a page is skipped unless it or its 3 px
        // shadow meets the repaint area.
        const QRect paper(int((width() - size.width() * px) / 2), m_tops[size_t(i)], int(std::ceil(size.width() * px)),
                          int(std::ceil(size.height() * px)));
        if (!paper.adjusted(0, 0, 4, 4).intersects(event->rect()))
            continue;
        const TReportPage p = m_report->pages[size_t(i)];
        painter.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
        painter.fillRect(paper, Qt::white);
        painter.save();
        // The clip keeps items that reach past the paper from drawing into the grey gap.
        painter.setClipRect(paper);
        pages.PaintPage(*m_report, p, paper.topLeft());
        // The page's laid-out rich texts are kept under its page index while the page is in sight.
        m_shownTexts[i] = pages.PageRichTexts();
        if (i == m_highlightPage) {
            // The found item's millimetre rectangle is scaled to pixels; a translucent fill keeps
            // the text readable under the mark.
            const QRectF mark(paper.left() + m_highlight.left() * px, paper.top() + m_highlight.top() * px, m_highlight.width() * px,
                              m_highlight.height() * px);
            painter.fillRect(mark, QColor(255, 200, 0, 90));
            painter.setPen(QPen(QColor(230, 120, 0), 1));
            painter.drawRect(mark);
        }
        painter.restore();
    }
    // The texts of the pages scrolled away are let go.
    const QRect shown = visibleRegion().boundingRect();
    // A page is dropped when its bottom is above the visible top or its top is below the visible
    // bottom.
    std::erase_if(m_shownTexts, [&](const auto &page) {
        const int top = m_tops[size_t(page.first)];
        const int bottom = top + int(std::ceil(m_report->pages.PaperSize(size_t(page.first)).height() * px));
        return bottom < shown.top() || top > shown.bottom();
    });
}

// ------------------------------------------------------------------ preview window

TfmReportPreview::TfmReportPreview(const TPreparedReport &report, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmReportPreview>()), m_report(&report)
{
    init();
}

TfmReportPreview::TfmReportPreview(TReportPreparation &preparation, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmReportPreview>()), m_report(&preparation.Report()), m_preparation(&preparation)
{
    init();
    // Every new layout from the preparation runs prepared, which shows the report again.
    connect(&preparation, &TReportPreparation::Changed, this, Guarded(this, &TfmReportPreview::prepared));
}

// The view must exist before showReport, which hands it the report.
void TfmReportPreview::init()
{
    ui->setupUi(this);
    m_checking = new QLabel(TSafeTextDocument::CheckingText() + QStringLiteral("检查完毕后才能打印、导出。"), this);
    m_checking->setObjectName(QStringLiteral("lblChecking"));
    m_checking->setTextFormat(Qt::PlainText);
    m_checking->setVisible(false);
    // On a line of its own under the tools, so that the sentence takes no room from them.
    ui->layMain->insertWidget(ui->layMain->indexOf(ui->scrollArea), m_checking);
    ui->edtPage->SetCaption(QStringLiteral("页码"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    m_view = new TReportPageView;
    ui->scrollArea->setWidget(m_view);
    ui->scrollArea->setBackgroundRole(QPalette::Dark);
    showReport();
    ui->cboZoom->addItem(QStringLiteral("页宽"));
    ui->cboZoom->addItem(QStringLiteral("整页"));
    // The items from index 2 on carry their factor as data, so "150%" carries 1.5. The box is
    // filled before its signal is connected, so filling it does not change the zoom.
    for (int percent : {50, 75, 100, 150, 200})
        ui->cboZoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);

    connect(ui->btnFirst, &QToolButton::clicked, this, Guarded(this, &TfmReportPreview::btnFirstClick));
    connect(ui->btnPrior, &QToolButton::clicked, this, Guarded(this, &TfmReportPreview::btnPriorClick));
    connect(ui->btnNext, &QToolButton::clicked, this, Guarded(this, &TfmReportPreview::btnNextClick));
    connect(ui->btnLast, &QToolButton::clicked, this, Guarded(this, &TfmReportPreview::btnLastClick));
    connect(ui->btnPrint, &QToolButton::clicked, this, Guarded(this, &TfmReportPreview::btnPrintClick));
    connect(ui->btnExport, &QToolButton::clicked, this, Guarded(this, &TfmReportPreview::btnExportClick));
    connect(ui->btnFind, &QToolButton::clicked, this, Guarded(this, &TfmReportPreview::btnFindClick));
    connect(ui->edtFind, &QLineEdit::returnPressed, this, Guarded(this, &TfmReportPreview::btnFindClick));
    // Another text is searched from the first page again.
    connect(ui->edtFind, &QLineEdit::textChanged, this, [this] {
        m_foundPage = m_foundItem = -1;
        m_view->SetHighlight(-1, QRectF());
    });
    connect(ui->btnLoad, &QToolButton::clicked, this, Guarded(this, &TfmReportPreview::btnLoadClick));
    connect(ui->btnHelp, &QToolButton::clicked, this, Guarded(this, &TfmReportPreview::btnHelpClick));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::accept);
    // The box is 1-based. Changes made by the code itself come while m_syncing is set and are
    // ignored, so they do not scroll back.
    connect(ui->edtPage, &QSpinBox::valueChanged, this, Guarded(this, [this](int page) {
                if (!m_syncing)
                    GoToPage(page - 1);
            }));
    connect(ui->cboZoom, &QComboBox::currentIndexChanged, this, Guarded(this, [this](int index) {
                if (index == 0)
                    SetZoomMode(ZoomPageWidth);
                else if (index == 1)
                    SetZoomMode(ZoomWholePage);
                else
                    SetZoomMode(ZoomFixed, ui->cboZoom->itemData(index).toDouble());
            }));
    // Scrolling by hand moves the current page; the resize filter on the viewport refits the
    // fitting zooms.
    connect(ui->scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, Guarded(this, &TfmReportPreview::scrolled));
    ui->scrollArea->viewport()->installEventFilter(this);
    resize(1000, 760);
    // At this point the viewport may not have its final size yet; eventFilter fits again when it
    // is resized.
    applyZoom();
    updateNavigation();
}

TfmReportPreview::~TfmReportPreview() = default;

// A plain report is always whole. A report from a preparation is whole only once the preparation
// says so.
bool TfmReportPreview::ShowsWhole() const
{
    return !m_preparation || m_preparation->Whole();
}

void TfmReportPreview::prepared()
{
    if (!m_preparation)
        return;
    // The operator stays on the page in view; the pages are read afresh from the new report.
    const int page = m_page;
    // showReport sets the page to 0, so the page in view is saved first. The clamp fits it into
    // the new count: page index 9 with a new count of 5 becomes 4.
    showReport();
    applyZoom();
    GoToPage(std::min(page, std::max(0, m_report->PageCount() - 1)));
    updateNavigation();
    if (const std::exception_ptr error = m_preparation->Error())
        ShowError(AppTitle(), QStringLiteral("预览报表"), error);
}

// This resets the search and goes back to page 0, so every caller that keeps a page must save it
// first.
void TfmReportPreview::showReport()
{
    const TPreparedReport &report = *m_report;
    setWindowTitle(report.title.isEmpty() ? QStringLiteral("报表预览") : report.title + QStringLiteral(" - 报表预览"));
    m_view->SetReport(m_report);
    m_foundPage = m_foundItem = -1;
    m_view->SetHighlight(-1, QRectF());
    m_page = 0;
    {
        // Blocked so that a value clamped by the new range does not run GoToPage. The range is at
        // least 1, so an empty report still gives the box a valid range.
        const QSignalBlocker block(ui->edtPage);
        ui->edtPage->setRange(1, std::max(1, report.PageCount()));
    }
    ui->lblPageCount->setText(QStringLiteral("/ %1 页").arg(report.PageCount()));
}

// An empty report leaves everything as it is. m_syncing keeps scrolled from working out a
// different page from the new scroll position. For page 1 with top 1147, the bar is set to 1141,
// so half the gap shows above the page.
void TfmReportPreview::GoToPage(int page)
{
    if (m_report->PageCount() == 0)
        return;
    m_page = std::clamp(page, 0, m_report->PageCount() - 1);
    m_syncing = true;
    ui->scrollArea->verticalScrollBar()->setValue(m_view->PageTop(m_page) - kGap / 2);
    m_syncing = false;
    updateNavigation();
}

void TfmReportPreview::SetZoomMode(ZoomMode mode, double zoom)
{
    m_zoomMode = mode;
    m_fixedZoom = zoom;
    // The zoom box shows the mode, also when it was set from code.
    int index = mode == ZoomPageWidth ? 0 : mode == ZoomWholePage ? 1 : ui->cboZoom->findData(zoom);
    if (index >= 0 && index != ui->cboZoom->currentIndex()) {
        const QSignalBlocker block(ui->cboZoom);
        ui->cboZoom->setCurrentIndex(index);
    }
    // A new zoom moves every page top, so the same page is scrolled to again after the layout.
    const int page = m_page;
    applyZoom();
    GoToPage(page);
}

double TfmReportPreview::Zoom() const
{
    return m_view->Zoom();
}

// The fit is measured at zoom 1 against the current page's paper. A viewport 818 px wide and an A4
// page of about 794 px give a width fit of (818 - 24) / 794 = 1.0. Whole page takes the smaller of
// the width and height fits.
void TfmReportPreview::applyZoom()
{
    if (m_report->PageCount() == 0)
        return;
    const QSizeF paper = m_report->pages.PaperSize(size_t(m_page));
    const double screenPxPerMm = m_view->logicalDpiX() / 25.4;
    const QSize area = ui->scrollArea->viewport()->size();
    const double byWidth = (area.width() - 2 * kGap) / (paper.width() * screenPxPerMm);
    const double byHeight = (area.height() - 2 * kGap) / (paper.height() * screenPxPerMm);
    switch (m_zoomMode) {
    case ZoomPageWidth:
        m_view->SetZoom(byWidth);
        break;
    case ZoomWholePage:
        m_view->SetZoom(std::min(byWidth, byHeight));
        break;
    case ZoomFixed:
        m_view->SetZoom(m_fixedZoom);
        break;
    }
}

// A fixed zoom does not depend on the viewport, so only the fitting zooms are redone. The event is
// still passed on to QDialog.
bool TfmReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The fitting zooms follow the visible area, whose size is known only once it is laid out.
    if (watched == ui->scrollArea->viewport() && event->type() == QEvent::Resize && m_zoomMode != ZoomFixed) {
        // The fit keeps the page: the page box, which the operator may be typing in, is left as
        // it is.
        const QScopedValueRollback fitting(m_fitting, true);
        const int page = m_page;
        applyZoom();
        GoToPage(page);
    }
    return QDialog::eventFilter(watched, event);
}

// The current page is the one at a third of the way down the viewport. Scroll value 1000 with a
// viewport 600 px high tests y = 1200, which is page 1 when the tops are 12 and 1147.
void TfmReportPreview::scrolled()
{
    if (m_syncing)
        return;
    m_page = m_view->PageAt(ui->scrollArea->verticalScrollBar()->value() + ui->scrollArea->viewport()->height() / 3);
    updateNavigation();
}

void TfmReportPreview::updateNavigation()
{
    const int count = m_report->PageCount();
    // While fitting, the page box is not rewritten. Otherwise m_syncing keeps the box's
    // valueChanged from calling GoToPage.
    if (!m_fitting) {
        m_syncing = true;
        ui->edtPage->setValue(m_page + 1);
        m_syncing = false;
    }
    // With no pages all four navigation buttons are off, because 0 + 1 < 0 is false.
    ui->btnFirst->setEnabled(m_page > 0);
    ui->btnPrior->setEnabled(m_page > 0);
    ui->btnNext->setEnabled(m_page + 1 < count);
    ui->btnLast->setEnabled(m_page + 1 < count);
    // What is printed or exported is the whole report, never the start of a text being checked.
    const bool whole = ShowsWhole();
    ui->btnPrint->setEnabled(count > 0 && whole);
    ui->btnExport->setEnabled(count > 0 && whole);
    m_checking->setVisible(!whole);
}

void TfmReportPreview::btnFirstClick()
{
    GoToPage(0);
}

void TfmReportPreview::btnPriorClick()
{
    GoToPage(m_page - 1);
}

void TfmReportPreview::btnNextClick()
{
    GoToPage(m_page + 1);
}

void TfmReportPreview::btnLastClick()
{
    GoToPage(m_report->PageCount() - 1);
}

// Checked here as well as through the button's state, so a call while the check is still running
// does nothing.
void TfmReportPreview::btnPrintClick()
{
    if (!ShowsWhole())
        return;
    PrintPreparedReportWithDialog(*m_report, this);
}

void TfmReportPreview::btnExportClick()
{
    if (!ShowsWhole())
        return;
    // The filter texts are joined with ";;", as the Qt file dialog expects. The file name is first
    // set to the report title.
    const auto filters = ReportExportFilters();
    QStringList names;
    for (const auto &f : filters)
        names << f.filter;
    TFileDialog dialog(this, QStringLiteral("导出报表"), QString(), names.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(m_report->title);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString selected = dialog.selectedNameFilter();
    QString file = dialog.selectedFiles().first();
    // The chosen filter is found by its text; a text that is not found gives -1, so the first
    // filter is used.
    const auto &filter = filters[std::max<qsizetype>(0, names.indexOf(selected))];
    const TReportExportFormat format = ReportExportFormatFor(file, filter, filters);
    ExportTo(format, file);
}

// Blank text only puts the focus in the box.
void TfmReportPreview::btnFindClick()
{
    const QString text = ui->edtFind->text();
    if (text.trimmed().isEmpty()) {
        ui->edtFind->setFocus();
        return;
    }
    // Forward from the text found last, page by page, item by item in the order they print.
    const int count = m_report->PageCount();
    // A first search starts at page 0, item 0. A later search starts at the item after the last
    // find, and each next page starts again at item 0.
    int page = m_foundPage < 0 ? 0 : m_foundPage;
    int item = m_foundPage < 0 ? 0 : m_foundItem + 1;
    for (; page < count; ++page, item = 0) {
        const TReportPage current = m_report->pages[size_t(page)];
        std::optional<TReportPage> next; // read when a piece of a split text needs it
        const auto &items = current.items;
        for (; item < int(items.size()); ++item) {
            const TPageItem &it = items[size_t(item)];
            // The next page is read at most once per page, only for a rich text, and only if such
            // a page exists.
            if (it.kind == TObjectKind::RichText && !next && page + 1 < count)
                next = m_report->pages[size_t(page + 1)];
            if (holds(it, next ? &*next : nullptr, text)) {
                m_foundPage = page;
                m_foundItem = item;
                showFound();
                return;
            }
        }
    }
    // If something was found before, reaching the end gives "searched to the end"; otherwise the
    // message is "not found". The state is reset either way, so the next search starts at page 0.
    const bool foundBefore = m_foundPage >= 0;
    m_foundPage = m_foundItem = -1;
    m_view->SetHighlight(-1, QRectF());
    Messages().Show(TMessageSink::Kind::Information, windowTitle(),
                    foundBefore ? QStringLiteral("已搜索到最后。") : QStringLiteral("没有找到“%1”。").arg(text));
}

// Texts other than rich texts are matched case-insensitively on the whole text.
bool TfmReportPreview::holds(const TPageItem &item, const TReportPage *next, const QString &text) const
{
    if (item.kind != TObjectKind::RichText)
        return item.text.contains(text, Qt::CaseInsensitive);
    // A piece of a text split over pages is searched as the text exports write it, its own
    // lines; a text that runs on over the page break is found where it starts.
    const auto laid = m_report->RichText(item);
    const auto [from, to] = ReportExport::richTextRange(item, next);
    // Both bounds infinite means the whole text lies on this page.
    if (std::isinf(from) && std::isinf(to))
        return laid->PlainText().contains(text, Qt::CaseInsensitive);
    const QString piece = laid->PlainText(from, to);
    // ahead adds text.size() - 1 characters from the next piece, so a match that starts in this
    // piece and crosses the break is found here. A match must start inside the piece, so it is not
    // found again on the next page. For "abcd" with "ab" ending the piece, ahead is "cd" plus one
    // more character, and the match starts inside the piece.
    const QString ahead = std::isinf(to) ? QString() : laid->PlainText(to, std::numeric_limits<double>::infinity()).left(text.size() - 1);
    const qsizetype at = QString(piece + ahead).indexOf(text, 0, Qt::CaseInsensitive);
    return at >= 0 && at < piece.size();
}

// GoToPage brings the page's top into view. If the item's top is above the view or in its bottom
// 20 px, the item is then placed a quarter of the way down. m_syncing keeps the current page as
// the found page.
void TfmReportPreview::showFound()
{
    const TPageItem found = m_report->pages[size_t(m_foundPage)].items[size_t(m_foundItem)];
    m_view->SetHighlight(m_foundPage, found.rect);
    GoToPage(m_foundPage);
    // The text itself in view, a little below the top edge.
    const int y = m_view->PageTop(m_foundPage) + int(found.rect.top() * m_view->PixelsPerMm());
    const int viewport = ui->scrollArea->viewport()->height();
    QScrollBar *bar = ui->scrollArea->verticalScrollBar();
    if (y < bar->value() || y > bar->value() + viewport - 20) {
        m_syncing = true;
        bar->setValue(y - viewport / 4);
        m_syncing = false;
    }
}

void TfmReportPreview::btnLoadClick()
{
    TFileDialog dialog(this, QStringLiteral("打开报表文件"), QString(), PreparedReportFile::Filter());
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadFrom(dialog.selectedFiles().first());
}

bool TfmReportPreview::LoadFrom(const QString &fileName)
{
    try {
        // The file is read into a new report before anything is replaced, so a failed read leaves
        // the shown report and returns false.
        auto opened = std::make_unique<TPreparedReport>(PreparedReportFile::Load(fileName));
        m_opened = std::move(opened);
        m_report = m_opened.get();
        // The file's report stays shown whatever the preparation lays out after.
        m_preparation = nullptr;
    } catch (const std::exception &e) {
        ShowError(AppTitle(), QStringLiteral("打开报表文件"), e);
        return false;
    }
    showReport();
    applyZoom();
    GoToPage(0);
    updateNavigation();
    return true;
}

void TfmReportPreview::btnHelpClick()
{
    Help::Show();
}

// The wait cursor is restored on both the success and the failure path. cutCells counts the cells
// cut to the Excel limit; any cut turns the message into a warning that names that count.
bool TfmReportPreview::ExportTo(TReportExportFormat format, const QString &fileName)
{
    if (!ShowsWhole())
        return false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const TReportExportResult result = ExportReport(*m_report, format, fileName);
        QApplication::restoreOverrideCursor();
        const QString written = QStringLiteral("报表已导出到：\n") + result.files.join(QLatin1Char('\n'));
        if (result.cutCells > 0)
            Messages().Show(TMessageSink::Kind::Warning, AppTitle(),
                            written + QStringLiteral("\n\n%1 个单元格的文字超过 Excel 单元格的上限（%2 个字符），只导出了前 %2 个字符。")
                                          .arg(result.cutCells)
                                          .arg(ReportExport::kMaxCellChars));
        else
            Messages().Show(TMessageSink::Kind::Information, AppTitle(), written);
        return true;
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ShowError(AppTitle(), QStringLiteral("导出报表"), e);
        return false;
    }
}

// ------------------------------------------------------------------ printing

bool PrintPreparedReport(const TPreparedReport &report, QPrinter &printer, int fromPage, int toPage)
{
    const int count = report.PageCount();
    if (count == 0)
        return false;
    // from and to are 1-based, values of 0 or less mean the first or last page, and both are
    // clamped to the count. With 5 pages, 3 to 9 prints indexes 2 to 4.
    const int first = fromPage > 0 ? std::min(fromPage, count) - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, count) - 1 : count - 1;
    // A full page with zero margins puts each page's origin at the paper's corner. The first
    // page's size is set before painting begins; each later page sets its size before newPage.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(paperOf(report, first), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The printer's resolution is in dots per inch, so dividing by 25.4 gives dots per millimetre.
    TReportPainter pages(painter, printer.resolution() / 25.4);
    // The pages are read on other cores a few ahead of the one drawn, so that drawing never
    // waits for a pool thread to be scheduled on a busy machine.
    constexpr int kAhead = 8;
    std::deque<std::shared_future<TReportPage>> ahead;
    int queued = first;
    for (int i = first; i <= last; ++i) {
        // Up to eight pages are queued beyond the one being drawn. With pages 0 to 20, pages 0 to
        // 7 are queued at the start and page 8 is queued when page 1 is drawn.
        while (queued <= last && queued < i + kAhead)
            ahead.push_back(report.pages.ReadAhead(size_t(queued++)));
        // Held by its own future while the others are read: the page is drawn where it was read.
        const std::shared_future<TReportPage> current = std::move(ahead.front());
        ahead.pop_front();
        const TReportPage &page = current.get();
        if (i > first) {
            printer.setPageSize(paperOf(report, i));
            // When the printer refuses a new page, printing stops; the painter is still ended.
            if (!printer.newPage())
                break;
        }
        pages.PaintPage(report, page, QPointF(0, 0));
    }
    if (!painter.end())
        return false;
    // Printed to a PDF file (the print dialog's "print to file"), the file gets the text maps
    // the export writes, so that its text searches and copies as printed.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        ReportExport::RepairPdfText(report, printer.outputFileName());
    return true;
}

bool PrintPreparedReportWithDialog(const TPreparedReport &report, QWidget *parent)
{
    if (report.PageCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    // The first page's paper is the dialog's starting size.
    printer.setPageSize(paperOf(report, 0));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    // The dialog offers pages 1 to the count. With a page range chosen its bounds are passed on;
    // otherwise 0 and 0 mean every page.
    dialog.setMinMax(1, report.PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const bool range = printer.printRange() == QPrinter::PageRange;
    const bool ok = PrintPreparedReport(report, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
    if (!ok)
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(), QStringLiteral("打印机无法开始打印，请检查打印机设置。"));
    return ok;
}

void TReportPreviewOutput::Preview(const TPreparedReport &report)
{
    // Modal and parented to the active window, so the report must stay alive until exec returns;
    // the same holds for the preparation below.
    TfmReportPreview preview(report, QApplication::activeWindow());
    preview.exec();
}

void TReportPreviewOutput::PreviewChecking(TReportPreparation &preparation)
{
    TfmReportPreview preview(preparation, QApplication::activeWindow());
    preview.exec();
}

void TReportPreviewOutput::Print(const TPreparedReport &report)
{
    PrintPreparedReportWithDialog(report, QApplication::activeWindow());
}

// Registers the preview output as the application's way to preview and print prepared reports.
void InstallReportPreview()
{
    InstallReportOutput(std::make_unique<TReportPreviewOutput>());
}
