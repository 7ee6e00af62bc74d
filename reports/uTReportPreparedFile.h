#pragma once

// The prepared-report file: the pages of a laid-out report as the preview shows them, saved from
// the preview and shown again later without the database. A file that was not written by the
// program, or was changed, is refused as a whole with a message; nothing in it names a file,
// device or address that would be read while it is shown.

#include "uTReportPages.h"

#include <QString>

namespace PreparedReportFile {

//! The file dialog's entry and the extension of the file.
QString Filter();
QString Suffix();

//! The largest file read (bytes) and the most pages, items of a page and pictures it may hold.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr int kMaxPages = 20000;
constexpr int kMaxItemsPerPage = 20000;
constexpr int kMaxPictures = 2000;
constexpr int kMaxTextChars = 1024 * 1024;
// Pictures keep to the report's own caps (TPreparedReport::kMaxPictureBytes and kMaxPictureSide).

//! Writes the report; raises EReportError when the file cannot be written, or would be larger
//! than Load reads.
void Save(const TPreparedReport &report, const QString &fileName);
//! Reads a report; raises EReportError, naming what is wrong, for a file that cannot be read,
//! is too large, or is not a well-formed prepared report of this program.
TPreparedReport Load(const QString &fileName);

} // namespace PreparedReportFile
