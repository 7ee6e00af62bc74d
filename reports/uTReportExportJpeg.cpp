// The JPEG writer: one picture per page through libjpeg.
#include "uTReportExport.h"
#include "uTReportExportCommon.h"

#include <QFile>
#include <QFileInfo>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

using ReportExport::cannotWrite;

// mgr comes first, so the error_mgr pointer that libjpeg hands back is also the address of the
// whole struct, which jpegErrorExit relies on.
struct JpegError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back to the setjmp in
// writeJpeg.
void jpegErrorExit(j_common_ptr info)
{
    auto *err = reinterpret_cast<JpegError *>(info->err);
    std::longjmp(err->jump, 1);
}

void writeJpeg(const QImage &page, const QString &fileName, int quality)
{
    // RGB888 rows hold three bytes per pixel, the layout the compressor is told to read.
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    FILE *out = std::fopen(QFile::encodeName(fileName).constData(), "wb");
    if (!out)
        cannotWrite(fileName);
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    // On a libjpeg error, control returns here a second time with a nonzero value; the compressor
    // and the file are released before raising.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(out);
        cannotWrite(fileName, QStringLiteral("JPEG"));
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.density_unit = 2; // dots per cm
    // Dots per metre become dots per centimetre: 5906 at 150 dpi gives 59.
    info.X_density = UINT16(std::lround(rgb.dotsPerMeterX() / 100.0));
    info.Y_density = UINT16(std::lround(rgb.dotsPerMeterY() / 100.0));
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(out) != 0)
        cannotWrite(fileName);
}

} // namespace

QStringList ReportExport::ToJpeg(const TPreparedReport &report, const QString &fileName, double dpi, int quality)
{
    QStringList files;
    const QFileInfo fi(fileName);
    for (int p = 0; p < report.PageCount(); ++p) {
        QString name = fileName;
        if (p > 0)
            name = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_%1.").arg(p + 1) + fi.suffix();
        writeJpeg(RenderReportPage(report, p, dpi), name, quality);
        files << name;
    }
    return files;
}
