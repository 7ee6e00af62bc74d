#pragma once

#include "uTReportEngine.h"
#include "uTReportExport.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QPrinter;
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
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    const TPreparedReport *m_report = nullptr;
    double m_zoom = 1.0;
    std::vector<int> m_tops;
    QSize m_size;
};

//! The preview window of a prepared report: page navigation, zoom, printing and the exports.
class TfmReportPreview : public QDialog
{
    Q_OBJECT

public:
    enum ZoomMode { ZoomPageWidth, ZoomWholePage, ZoomFixed };

    explicit TfmReportPreview(const TPreparedReport &report, QWidget *parent = nullptr);
    ~TfmReportPreview() override;

    int CurrentPage() const { return m_page; }
    void GoToPage(int page);
    void SetZoomMode(ZoomMode mode, double zoom = 1.0);
    double Zoom() const;
    TReportPageView *PageView() const { return m_view; }

    //! Writes the report in a format; shows the outcome through the message sink. Answers
    //! whether it was written.
    bool ExportTo(TReportExportFormat format, const QString &fileName);

    // Tool bar handlers.
    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void btnPrintClick();
    void btnExportClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyZoom();
    void updateNavigation();
    void scrolled();

    std::unique_ptr<Ui::TfmReportPreview> ui;
    const TPreparedReport &m_report;
    TReportPageView *m_view = nullptr;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomPageWidth;
    double m_fixedZoom = 1.0;
    bool m_syncing = false;
};

//! Prints pages of a prepared report on a configured printer (from and to are 1-based; 0 means
//! all). Answers false when the printer could not be started.
bool PrintPreparedReport(const TPreparedReport &report, QPrinter &printer, int fromPage = 0, int toPage = 0);
//! Asks for printer, pages and copies, then prints; false when cancelled or not started.
bool PrintPreparedReportWithDialog(const TPreparedReport &report, QWidget *parent = nullptr);

//! Shows prepared reports in the preview window and prints them through the print dialog.
class TReportPreviewOutput : public TReportOutput
{
public:
    void Preview(const TPreparedReport &report) override;
    void Print(const TPreparedReport &report) override;
};

//! Installs the preview window as where reports go (the program calls it at start-up).
void InstallReportPreview();
