#pragma once

#include "uTErrors.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QLoggingCategory>
#include <QRectF>
#include <QString>
#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcReports)

//! A report that cannot be read, laid out, run or written; the text is for the operator.
class EReportError : public EAppError
{
public:
    using EAppError::EAppError;
};

//! The names under which a report sees its three datasets and the company name; stored
//! templates refer to them.
namespace ReportNames {
inline const QString Master = QStringLiteral("frDBDataSetMaster");
inline const QString Detail = QStringLiteral("frDBDataSetDetail");
inline const QString Gather = QStringLiteral("frDBDataSetGather");
inline const QString CompanyName = QStringLiteral("@REPORT_COMPANYNAME");
} // namespace ReportNames

//! The kinds of band, in the order a page shows them.
enum class TBandType {
    Title,        // once, at the top of the first page
    PageHeader,   // top of every page
    MasterHeader, // above the master rows (column titles)
    GroupHeader,  // when the group's condition changes
    MasterData,   // once per master row
    DetailHeader,
    DetailData,   // once per detail row of the current master row
    DetailFooter,
    GroupFooter,
    MasterFooter,
    GatherHeader,
    GatherData,   // once per row of the gather (summary) dataset
    GatherFooter,
    Summary,      // once, after everything
    PageFooter    // bottom of every page
};

QString BandTypeName(TBandType type);
//! False for a name that is no band type.
bool BandTypeFromName(const QString &name, TBandType *type);

enum class TObjectKind {
    Text,     // literal text with [expressions]
    Field,    // one expression (typed value kept for the spreadsheet exports)
    Line,     // from the rectangle's top-left to its bottom-right corner
    Rect,
    Picture,  // an embedded image, or an image field
    RichText  // HTML with [expressions]; expression values go in as HTML
};

QString ObjectKindName(TObjectKind kind);
bool ObjectKindFromName(const QString &name, TObjectKind *kind);

enum TFrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct TReportFont
{
    QString family = QStringLiteral("宋体");
    double size = 10.5; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const TReportFont &o) const = default;
};

//! One object of a band. Geometry in millimetres relative to the band's top-left corner.
struct TReportObject
{
    TObjectKind kind = TObjectKind::Text;
    QString name;
    QRectF rect;
    //! Text: literal text with [expressions]; Field: the expression; RichText: HTML with
    //! [expressions]; Picture: an optional expression giving the image bytes.
    QString text;
    //! Applied to every expression value: numbers "0.00", "#,##0.0", dates "yyyy-MM-dd".
    QString format;
    TReportFont font;
    QColor color = QColor(Qt::black);
    QColor fill; // invalid = transparent
    int align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    //! The object grows with its text and the band with it; objects below it move down.
    bool stretch = false;
    int frame = 0;           // TFrameSide bits
    double frameWidth = 0.2; // mm; also the pen of lines and rectangles
    double padding = 0.5;    // mm between frame and text, left and right
    QByteArray picture;      // embedded image bytes (PNG or JPEG)
    bool keepAspect = true;

    bool operator==(const TReportObject &o) const = default;
};

struct TReportBand
{
    TBandType type = TBandType::MasterData;
    QString name;
    double height = 8; // mm
    //! Data bands: the dataset they iterate; group headers: the dataset whose rows they group.
    QString dataSet;
    //! Group headers: the expression whose change starts a new group.
    QString condition;
    //! Group footers: the name of their header (empty: the innermost open group).
    QString group;
    //! Detail data: the master field and the detail field that link a detail row to the
    //! current master row (both empty: every detail row under every master row).
    QString masterField;
    QString detailField;
    bool startNewPage = false;
    //! Headers: printed again at the top of each page their section continues on.
    bool reprintOnNewPage = false;
    //! Page header and footer: also on the first page.
    bool printOnFirstPage = true;
    QList<TReportObject> objects;

    bool operator==(const TReportBand &o) const = default;
};

//! A sheet of labels: the page is the sheet, its margins the sheet's, and each record of the
//! report's data band prints into the next label. A zero label width means no label sheet.
struct TReportLabelSetup
{
    double width = 0; // mm, one label
    double height = 0;
    int columns = 0; // labels across; 0: as many as fit between the margins
    int rows = 0;    // labels down; 0: as many as fit
    double columnGap = 0; // mm between two labels side by side
    double rowGap = 0;    // mm between two labels one above the other
    bool downFirst = false; // fill a column before the next (else a row before the next)

    bool IsLabelSheet() const { return width != 0 || height != 0; }
    bool operator==(const TReportLabelSetup &o) const = default;
};

struct TReportPageSetup
{
    double width = 210; // mm (A4 portrait)
    double height = 297;
    double leftMargin = 15;
    double topMargin = 12;
    double rightMargin = 15;
    double bottomMargin = 12;
    TReportLabelSetup labels;

    bool IsLabelSheet() const { return labels.IsLabelSheet(); }
    //! Labels across and down a sheet: the counts given, or as many as fit. Meaningful once
    //! CheckPageSetup accepted the page.
    int LabelColumns() const;
    int LabelRows() const;
    //! The top-left corner (mm on the sheet) of the label at a place (0 = the first) of a sheet.
    QPointF LabelOrigin(int place) const;

    bool operator==(const TReportPageSetup &o) const = default;
};

//! A banded report template, stored as versioned XML in SystemReports.cTemplate and in the
//! ".Rpt" file of an exported definition.
class TReportTemplate
{
public:
    static constexpr int Version = 1;

    QString name;
    TReportPageSetup page;
    QList<TReportBand> bands;

    //! Width between the margins.
    double ContentWidth() const { return page.width - page.leftMargin - page.rightMargin; }
    //! Raises EReportError, saying which, for paper whose width or height is not a finite
    //! positive number, or a margin that is negative, not finite, or leaves no room to print:
    //! such a page would lay the report out on nothing, or on pages without end. A label sheet
    //! is refused, naming the values, for a label size that is no positive finite number, a
    //! gap or count below zero, or labels that do not fit between the sheet's margins.
    void CheckPageSetup() const;
    const TReportBand *FindBand(TBandType type) const;
    //! On a label sheet, the band each record prints as one label: the first master data band,
    //! or the first detail data band of a template without one; -1 when there is neither.
    int LabelBand() const;

    QByteArray ToXml() const;
    //! Raises EReportError for a text that is no template of this program, or a newer one, and
    //! for a template whose page setup CheckPageSetup refuses.
    static TReportTemplate FromXml(const QByteArray &xml);

    bool operator==(const TReportTemplate &o) const = default;
};
