#pragma once

#include "uTReportEngine.h"
#include "uTReportExport.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QPrinter;
class TReportPreparation;
class QScrollArea;

namespace Ui {
class TfmReportPreview;
}

//! Paints the pages of a prepared report one under the other at a zoom factor.
class TReportPageView : public QWidget
{
    Q_OBJECT

public:
    explicit TReportPageView(QWidget *parent = nullptr);
    void SetReport(const TPreparedReport *report);
    //! 1.0 is the paper's own size on the screen.
    void SetZoom(double zoom);
    double Zoom() const { return m_zoom; }
    //! Where a page starts, in widget pixels.
    int PageTop(int page) const;
    //! The page under a vertical position.
    int PageAt(int y) const;
    double PixelsPerMm() const;
    //! Marks a place of a page (mm), the text the preview found; a page of -1 marks nothing.
    void SetHighlight(int page, const QRectF &rect);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    const TPreparedReport *m_report = nullptr;
    //! The rich texts of the pages on screen, as laid out, by page: held so that painting one of
    //! them never lets another one's texts go.
    std::map<int, std::vector<std::shared_ptr<const TLaidRichText>>> m_shownTexts;
    double m_zoom = 1.0;
    std::vector<int> m_tops;
    QSize m_size;
    int m_highlightPage = -1;
    QRectF m_highlight;
};

//! The preview window of a prepared report: page navigation, zoom, finding text, printing,
//! saving as a report file or in an export format, and opening a saved report file.
class TfmReportPreview : public QDialog
{
    Q_OBJECT

public:
    enum ZoomMode { ZoomPageWidth, ZoomWholePage, ZoomFixed };

    explicit TfmReportPreview(const TPreparedReport &report, QWidget *parent = nullptr);
    //! Shows the report a preparation holds while its texts are checked, and again each time it
    //! is laid out anew; printing and exporting wait until every text has its verdict. The
    //! preparation outlives the window.
    explicit TfmReportPreview(TReportPreparation &preparation, QWidget *parent = nullptr);
    ~TfmReportPreview() override;

    //! Whether the report shown holds all it prints: not the start of a text still being
    //! checked.
    bool ShowsWhole() const;

    int CurrentPage() const { return m_page; }
    //! The report shown: the one handed in, or the one opened from a file since.
    const TPreparedReport &Report() const { return *m_report; }
    //! The page and item of the text found last; -1 when none.
    int FoundPage() const { return m_foundPage; }
    int FoundItem() const { return m_foundItem; }
    void GoToPage(int page);
    void SetZoomMode(ZoomMode mode, double zoom = 1.0);
    double Zoom() const;
    TReportPageView *PageView() const { return m_view; }

    //! Writes the report in a format; shows the outcome through the message sink. Answers
    //! whether it was written.
    bool ExportTo(TReportExportFormat format, const QString &fileName);
    //! Shows a saved report file instead of the report shown; a file that cannot be shown is
    //! refused with a message and the report shown stays. Answers whether it is shown.
    bool LoadFrom(const QString &fileName);

    // Tool bar handlers.
    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void btnPrintClick();
    void btnExportClick();
    void btnFindClick();
    void btnLoadClick();
    void btnHelpClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init();
    //! The preparation laid the report out again.
    void prepared();
    void applyZoom();
    void updateNavigation();
    void scrolled();
    void showReport();
    void showFound();
    //! Whether an item holds the text as it prints on its page (next: the page after it).
    bool holds(const TPageItem &item, const TReportPage *next, const QString &text) const;

    std::unique_ptr<Ui::TfmReportPreview> ui;
    const TPreparedReport *m_report;
    std::unique_ptr<TPreparedReport> m_opened;
    //! The preparation whose report is shown; null for a report handed in whole or opened.
    QPointer<TReportPreparation> m_preparation;
    QLabel *m_checking = nullptr;
    int m_foundPage = -1;
    int m_foundItem = -1;
    TReportPageView *m_view = nullptr;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomPageWidth;
    double m_fixedZoom = 1.0;
    bool m_syncing = false;
    //! The zoom is being fitted to a new size of the area.
    bool m_fitting = false;
};

//! Prints pages of a prepared report on a configured printer (from and to are 1-based; 0 means
//! all). Answers false when the printer could not be started. Printed to a PDF file, the file
//! gets the text maps the PDF export writes.
bool PrintPreparedReport(const TPreparedReport &report, QPrinter &printer, int fromPage = 0, int toPage = 0);
//! Asks for printer, pages and copies, then prints; false when cancelled or not started.
bool PrintPreparedReportWithDialog(const TPreparedReport &report, QWidget *parent = nullptr);

//! Shows prepared reports in the preview window and prints them through the print dialog.
class TReportPreviewOutput : public TReportOutput
{
public:
    void Preview(const TPreparedReport &report) override;
    void Print(const TPreparedReport &report) override;
    bool PreviewsWhileChecking() const override { return true; }
    void PreviewChecking(TReportPreparation &preparation) override;
};

//! Installs the preview window as where reports go (the program calls it at start-up).
void InstallReportPreview();
