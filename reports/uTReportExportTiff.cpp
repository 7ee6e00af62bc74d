// The TIFF writer: one multi-page file through libtiff.
#include "uTReportExport.h"
#include "uTReportExportCommon.h"

#include <QFile>

#include <tiffio.h>

// Renders each page as RGB and writes it as one LZW-compressed page of a multi-page TIFF at the
// given dpi. The loop stops at the first scanline or directory that fails, the file is closed in
// either case, and a failure is reported only after closing.
void ReportExport::ToTiff(const TPreparedReport &report, const QString &fileName, double dpi)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(fileName).constData(), "w");
    if (!tif)
        cannotWrite(fileName);
    const int pages = report.PageCount();
    bool ok = true;
    for (int p = 0; p < pages && ok; ++p) {
        // RGB888 gives three 8-bit samples per pixel in contiguous order, as the tags below
        // declare.
        const QImage img = RenderReportPage(report, p, dpi).convertToFormat(QImage::Format_RGB888);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.height()));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // The page number counts from 0 and is followed by the page count.
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(pages));
        // TIFFWriteScanline answers -1 on failure, so any non-negative result counts as written.
        for (int y = 0; y < img.height() && ok; ++y)
            ok = TIFFWriteScanline(tif, const_cast<uchar *>(img.constScanLine(y)), uint32_t(y), 0) >= 0;
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    if (!ok)
        cannotWrite(fileName, QStringLiteral("TIFF"));
}
