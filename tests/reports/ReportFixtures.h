// Small helpers the report tests share: rows held in memory and readers of the page model.
#pragma once

#include "uTReportEngine.h"

#include <QStringList>
#include <QVariantList>
#include <optional>

//! Rows in memory under field names, for reports that need no database.
class TMemorySource : public TReportDataSource
{
public:
    TMemorySource(const QStringList &fields, const QList<QVariantList> &rows) : m_fields(fields), m_rows(rows) {}
    bool IsOpen() const override { return true; }
    int RowCount() const override { return int(m_rows.size()); }
    int FieldIndex(const QString &name) const override
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant Value(int row, int column) const override { return m_rows.value(row).value(column); }
    QStringList FieldNames() const override { return m_fields; }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

//! The texts of a page in the order they were placed.
inline QStringList PageTexts(const TPreparedReport &r, int page)
{
    QStringList out;
    for (const TPageItem &i : r.pages[size_t(page)].items)
        if (i.kind == TObjectKind::Text || i.kind == TObjectKind::RichText)
            out << i.text;
    return out;
}

//! The first item of a page whose text starts with the prefix, or nullptr.
//! The first text item of a page that starts with the prefix (a copy: a page is read from the
//! report at every call); none when there is none.
inline std::optional<TPageItem> FindText(const TPreparedReport &r, int page, const QString &prefix)
{
    for (const TPageItem &i : r.pages[size_t(page)].items)
        if (i.kind == TObjectKind::Text && i.text.startsWith(prefix))
            return i;
    return std::nullopt;
}

inline TReportObject TextObject(double x, double y, double w, double h, const QString &text, const QString &format = QString())
{
    TReportObject o;
    o.kind = TObjectKind::Text;
    o.rect = QRectF(x, y, w, h);
    o.text = text;
    o.format = format;
    return o;
}

inline TReportBand Band(TBandType type, double height, QList<TReportObject> objects, const QString &name = QString())
{
    TReportBand b;
    b.type = type;
    b.height = height;
    b.objects = objects;
    b.name = name;
    return b;
}

//! The field cContent shown as rich text by an object 180 mm wide and 10 mm high at the given
//! top, stretched to its text.
inline TReportObject ArticleObject(qreal top)
{
    TReportObject article;
    article.kind = TObjectKind::RichText;
    article.rect = QRectF(0, top, 180, 10);
    article.text = QStringLiteral("[cContent]");
    article.stretch = true;
    return article;
}

//! A knowledge article (HTML) printed by a rich-text object 180 mm wide stretched to its text:
//! split over as many pages as it takes, one piece a page.
inline TPreparedReport ArticleReport(const QString &html)
{
    TMemorySource rows({QStringLiteral("cContent")}, {{html}});
    TReportTemplate t;
    t.bands << Band(TBandType::MasterData, 10, {ArticleObject(0)});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &rows);
    return engine.PrepareReport();
}

#include "TestSupport.h"

//! A long paragraph of 48 px letters, opening with "膳食开头" and closing with "膳食结尾": too tall
//! for the narrowest view of the screen (seven letters a line), within the print's bound as a
//! text object 260 mm wide prints it (twenty a line).
inline QString TallOnScreenRichText()
{
    return QStringLiteral("<p style=\"font-size:48px\">膳食开头%1膳食结尾</p>").arg(QStringLiteral("少盐少油多菜").repeated(35000));
}

//! A rich-text item of a landscape page, 260 mm wide.
inline TPageItem WideRichTextItem(const QString &html)
{
    TPageItem item;
    item.kind = TObjectKind::RichText;
    item.rect = QRectF(10, 10, 260, 180);
    item.text = html;
    return item;
}

//! A template of one title line, as a stored report's template.
inline QByteArray SampleTemplate(const QString &text)
{
    TReportTemplate t;
    t.name = text;
    t.bands << Band(TBandType::Title, 10, {TextObject(0, 0, 100, 10, text)});
    return t.ToXml();
}

//! Where the reports a test previews or prints go instead of the windows.
class TRecordingOutput : public TReportOutput
{
public:
    void Preview(const TPreparedReport &r) override { previews.push_back(r); }
    void Print(const TPreparedReport &r) override { prints.push_back(r); }
    std::vector<TPreparedReport> previews;
    std::vector<TPreparedReport> prints;
};

//! Report definitions read the operator's name from the persons table of the base data; a
//! database without that table yet gets the two columns the join reads.
inline void EnsureLinkManTable(TTestDatabase &db)
{
    try {
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM BaseLinkMan"));
    } catch (const EDataError &) {
        db.exec(db.connection()->Dialect().ExpandTypes(QStringLiteral("CREATE TABLE BaseLinkMan (cID {KEY}, cShow VARCHAR(50))")));
    }
}
