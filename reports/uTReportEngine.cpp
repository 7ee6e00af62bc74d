/*
 * Lays a report template out into prepared pages over up to three data sources and a set of named
 * variables. TReportEngine holds the template, the sources (wrapping and owning adapters for plain
 * datasets) and upper-cased variables; each PrepareReport builds a TReportLayout for one run. The
 * layout first compiles: it parses every band's texts and group conditions, acting itself as the
 * resolver that finds fields and registers aggregates, then pairs group headers with footers and
 * builds the master, detail and gather levels. Running then walks the rows level by level, placing
 * bands on pages, stretching texts, splitting tall bands across pages, and handing each finished
 * page to a sink or into the stored report. When the template prints the total page count, a
 * second layout compiled alone counts the pages first, and every run stays within the
 * prepared-report file's caps.
 */
#include "uTReportEngine.h"

#include "uTDataService.h"
#include "uTReportExpr.h"
#include "uTReportPreparedFile.h"
#include "uTSafeTextDocument.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <deque>

// ------------------------------------------------------------------ sources

bool TDataSetReportSource::IsOpen() const
{
    // Every accessor except Value checks IsOpen, so a null or closed dataset looks like one with
    // no rows and no fields.
    return m_dataSet && m_dataSet->Active();
}

int TDataSetReportSource::RowCount() const
{
    return IsOpen() ? m_dataSet->RecordCount() : 0;
}

int TDataSetReportSource::FieldIndex(const QString &name) const
{
    return IsOpen() ? m_dataSet->FieldIndex(name) : -1;
}

QStringList TDataSetReportSource::FieldNames() const
{
    return IsOpen() ? m_dataSet->FieldNames() : QStringList();
}

QVariant TDataSetReportSource::Value(int row, int column) const
{
    // Value does no check; the layout only reaches it through sources it kept as open and with
    // rows below RowCount.
    return m_dataSet->Value(row, column);
}

// ------------------------------------------------------------------ output

namespace {
std::unique_ptr<TReportOutput> &outputSlot()
{
    // Same slot pattern as the designer: a function-local static, empty until something is
    // installed.
    static std::unique_ptr<TReportOutput> output;
    return output;
}
} // namespace

TReportOutput *ReportOutput()
{
    return outputSlot().get();
}

std::unique_ptr<TReportOutput> InstallReportOutput(std::unique_ptr<TReportOutput> output)
{
    // The previous output is handed back; installing null removes the current one.
    std::swap(outputSlot(), output);
    return output;
}

// ------------------------------------------------------------------ engine

TReportEngine::TReportEngine() = default;
TReportEngine::~TReportEngine() = default;

void TReportEngine::LoadFromBytes(const QByteArray &bytes)
{
    // The template is replaced whole; sources and variables set before stay as they are.
    m_template = TReportTemplate::FromXml(bytes);
}

int TReportEngine::DataSetIndex(const QString &name)
{
    // Letter case is ignored; the indices 0, 1 and 2 are the slots of m_sources and of the
    // layout's m_src and m_row arrays.
    if (name.compare(ReportNames::Master, Qt::CaseInsensitive) == 0)
        return 0;
    if (name.compare(ReportNames::Detail, Qt::CaseInsensitive) == 0)
        return 1;
    if (name.compare(ReportNames::Gather, Qt::CaseInsensitive) == 0)
        return 2;
    return -1;
}

void TReportEngine::SetDataSource(const QString &name, const TReportDataSource *source)
{
    const int i = DataSetIndex(name);
    if (i < 0)
        throw EReportError(QStringLiteral("未知的报表数据集：") + name);
    // An outside source is not owned: any adapter made earlier for this slot is released first,
    // and the caller must keep the source alive while the engine uses it.
    m_owned[i].reset();
    m_sources[i] = source;
}

void TReportEngine::SetDataSet(const QString &name, const TClientDataSet *dataSet)
{
    const int i = DataSetIndex(name);
    if (i < 0)
        throw EReportError(QStringLiteral("未知的报表数据集：") + name);
    // A null dataset empties the slot; otherwise the engine owns an adapter that reads the dataset
    // through its pointer, the dataset itself staying with its owner.
    m_owned[i] = dataSet ? std::make_unique<TDataSetReportSource>(dataSet) : nullptr;
    m_sources[i] = m_owned[i].get();
}

void TReportEngine::SetVariable(const QString &name, const QVariant &value)
{
    // Names are stored upper-cased, so "Total" and "TOTAL" set the same variable; Variable reads
    // the same way.
    m_variables.insert(name.toUpper(), value);
}

QVariant TReportEngine::Variable(const QString &name) const
{
    return m_variables.value(name.toUpper());
}

// ------------------------------------------------------------------ layout

namespace {

// Answered for TOTALPAGES while m_totalPages is -1, as in the counting layout, whose texts are
// only measured.
const QString kTotalPagesMark = QStringLiteral("\uFFF9TOTALPAGES\uFFFB");

// An object after compiling: its style index in the output's style list, its parsed text, its
// fixed picture index and whether its text reads the page number or the page count.
struct CObject
{
    const TReportObject *obj = nullptr;
    int style = 0;
    TReportText text;
    int picture = -1; // embedded picture
    bool usesPage = false;
    bool usesTotalPages = false;
};

// A band after compiling: its position in the template, its dataset slot 0 to 2, its parsed group
// condition, whether any text can stretch, and the resolved link columns of a detail band.
struct CBand
{
    const TReportBand *band = nullptr;
    int index = 0;
    int dataSet = -1;
    std::vector<CObject> objects;
    TReportExpr condition;
    bool hasStretch = false;
    int linkMaster = -1; // master column of the detail link
    int linkDetail = -1;
};

// A running SUM, COUNT, AVG, MIN or MAX; argNode -1 means an aggregate without argument that
// counts rows, and scopeBand is the band whose start resets it.
struct Aggregate
{
    int function = 0;
    TReportExpr owner;
    int argNode = -1;
    int dataSet = -1;
    int scopeBand = -1; // the band the aggregate is printed in
    double sum = 0;
    double min = 0;
    double max = 0;
    int count = 0;

    void reset()
    {
        // Only the running values restart; function, argument and scope stay from compiling.
        sum = min = max = 0;
        count = 0;
    }
};

// A group header with its paired footer; value is the formatted condition of the group being
// printed, and open stays false until a row has opened it.
struct Group
{
    CBand *header = nullptr;
    CBand *footer = nullptr;
    QString value;
    bool open = false;
};

// One of the master, detail or gather runs of rows with its bands and groups; child is the detail
// level printed under each master row.
struct Level
{
    int dataSet = -1;
    CBand *header = nullptr;
    CBand *data = nullptr;
    CBand *footer = nullptr;
    std::vector<Group> groups;
    Level *child = nullptr;
};

// An object of a band after evaluation, in band coordinates.
struct Placed
{
    const CObject *c = nullptr;
    QRectF rect;
    QString text;
    QVariant value;
    int picture = -1;
    std::vector<TTextLine> lines; // stretched text
    std::shared_ptr<const TLaidRichText> rich; // a stretched rich text as laid out
    bool stretched = false;
};

} // namespace

class TReportLayout : public TReportExprResolver, public TReportExprContext
{
public:
    // Closed sources are kept as null, so any later test for an open dataset is a null test on
    // m_src.
    explicit TReportLayout(const TReportEngine &engine) : m_e(engine), m_t(engine.m_template)
    {
        for (int i = 0; i < 3; ++i) {
            const TReportDataSource *s = engine.m_sources[i];
            m_src[i] = (s && s->IsOpen()) ? s : nullptr;
        }
    }

    //! Every name a template uses must be a field of an open dataset or a variable: a field of
    //! a closed dataset, or a name nothing answers while no dataset is open, is an error.
    void SetChecking() { m_checking = true; }

    //! Reads the template against the datasets; raises EReportError.
    void compileTemplate()
    {
        // The title goes into the prepared report before compiling, which may still raise.
        m_out.title = m_t.name;
        compile();
        // buildLevels stores pointers into m_bands, so it runs only after compile has filled the
        // vector, which nothing enlarges afterwards.
        buildLevels();
    }

    //! Lays rich text out into the same texts as another layout of the report (a first one that
    //! counts its pages): each text is laid out once for both.
    void ShareRichTexts(const TReportLayout &other) { m_out.richTexts = other.m_out.richTexts; }
    // Must come before compileTemplate so the counting layout, which copies this pointer, shares
    // the same texts.
    void UseRichTexts(std::shared_ptr<TRichTextLayouts> texts) { m_out.richTexts = std::move(texts); }

    bool printsTotalPages() const
    {
        // Only compiled object texts are looked at; a group condition naming TOTALPAGES does not
        // cause a counting run.
        for (const CBand &b : m_bands)
            for (const CObject &c : b.objects)
                if (c.usesTotalPages)
                    return true;
        return false;
    }

    //! Pages go to the sink as they are finished, or, without one, are stored in the report
    //! that run answers. totalPages: the count a first layout found, -1 when not known yet.
    TPreparedReport run(TReportPageSink *sink = nullptr, int totalPages = -1)
    {
        m_sink = sink;
        m_totalPages = totalPages;
        // A label sheet takes its own path without page headers, footers or groups.
        if (m_t.page.IsLabelSheet()) {
            printLabels();
        } else {
            // The first page is opened with the title on it; m_top is the master level, or the
            // detail level when the template has no master data band.
            newPage(true);
            if (m_top)
                printLevel(*m_top, allRows(m_top->dataSet));
            // The gather rows print after the master rows as a level of their own over all their
            // rows.
            if (m_gather.data)
                printLevel(m_gather, allRows(m_gather.dataSet));
            if (m_summary)
                placeBand(*m_summary);
            // Puts the footer on the last page before handOver passes on the pages still open.
            finishPage();
        }
        handOver();
        // m_out is moved out, so a layout runs once.
        return std::move(m_out);
    }

    int pageCount() const { return m_pageNo; }

    //! Lays the report out only to learn its page count: no page keeps anything, and a band
    //! whose height does not depend on its texts is not even evaluated.
    int countPages()
    {
        // In counting mode evaluate skips bands that cannot stretch, put stores nothing and
        // handOver drops pages, so only the cursor moves and m_pageNo counts pages.
        m_countOnly = true;
        run();
        return m_pageNo;
    }

    // ---- resolver
    bool ResolveField(const QString &dataSet, const QString &field, int *dataSetIndex, int *column) override
    {
        // A qualified name must name one of the three datasets; any other dataset name is an error
        // even while not checking.
        if (!dataSet.isEmpty()) {
            const int ds = TReportEngine::DataSetIndex(dataSet);
            if (ds < 0)
                throw EReportError(QStringLiteral("报表模板引用了未知的数据集：") + dataSet);
            *dataSetIndex = ds;
            *column = -1;
            // Column -1 makes FieldValue answer an empty value for every row.
            if (!m_src[ds]) {
                // Closed: the field prints empty. A template being checked before it is kept
                // names only fields it can be shown to have.
                if (m_checking)
                    throw EReportError(QStringLiteral("报表模板引用的数据集没有打开，无法确认字段：%1.%2").arg(dataSet, field));
                return true;
            }
            *column = m_src[ds]->FieldIndex(field);
            if (*column < 0)
                throw EReportError(QStringLiteral("报表模板引用的字段不存在：%1.%2").arg(dataSet, field));
            return true;
        }
        // A bare name: the band's own dataset first, then master, detail and gather.
        const int order[4] = {m_compileDataSet, 0, 1, 2};
        bool anyOpen = false;
        for (int ds : order) {
            if (ds < 0 || !m_src[ds])
                continue;
            anyOpen = true;
            const int col = m_src[ds]->FieldIndex(field);
            if (col >= 0) {
                *dataSetIndex = ds;
                *column = col;
                return true;
            }
        }
        // Answering false tells the parser the name is no field: so for a known variable and,
        // outside checking, when no dataset is open, which lets a template compile without data;
        // any other unknown name is an error.
        if (m_e.m_variables.contains(field.toUpper()) || (!anyOpen && !m_checking))
            return false;
        throw EReportError(QStringLiteral("报表模板引用的字段或变量不存在：") + field);
    }

    int AddAggregate(int function, const TReportExpr &owner, int argumentNode, int dataSetIndex) override
    {
        Aggregate a;
        a.function = function;
        a.owner = owner;
        a.argNode = argumentNode;
        a.dataSet = dataSetIndex;
        // The band being compiled becomes the scope, so its aggregate restarts when that band's
        // level or group starts, or on each page for the page footer.
        a.scopeBand = m_compileBand;
        m_aggs.push_back(std::move(a));
        // The answered index is what AggregateValue is later asked for.
        return int(m_aggs.size()) - 1;
    }

    // ---- context
    QVariant FieldValue(int dataSet, int column) const override
    {
        if (dataSet < 0 || column < 0 || !m_src[dataSet])
            return QVariant();
        // The row is the one current for that dataset while printing, which printLevel and
        // printLabels set in m_row.
        return m_src[dataSet]->Value(m_row[dataSet], column);
    }

    QVariant Variable(const QString &name) const override
    {
        // Built-in names come before the engine's variables, so a variable named PAGE# is never
        // read.
        if (name == QLatin1String("PAGE#"))
            return m_pageNo;
        // The count is answered as text, or the mark text while it is not known.
        if (name == QLatin1String("TOTALPAGES"))
            return m_totalPages >= 0 ? QString::number(m_totalPages) : kTotalPagesMark;
        if (name == QLatin1String("LINE#"))
            return m_lineNo;
        if (name == QLatin1String("DATE"))
            return QDate::currentDate();
        if (name == QLatin1String("TIME"))
            return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        return m_e.Variable(name);
    }

    QVariant AggregateValue(int index) const override
    {
        if (index < 0 || index >= int(m_aggs.size()))
            return QVariant();
        const Aggregate &a = m_aggs[size_t(index)];
        switch (a.function) {
        case TReportExpr::FnSum:
            return a.sum;
        case TReportExpr::FnCount:
            return a.count;
        case TReportExpr::FnAvg:
            // AVG, MIN and MAX answer an empty value when nothing was counted, so an empty group
            // prints blank; SUM prints 0.
            return a.count ? QVariant(a.sum / a.count) : QVariant();
        case TReportExpr::FnMin:
            return a.count ? QVariant(a.min) : QVariant();
        case TReportExpr::FnMax:
            return a.count ? QVariant(a.max) : QVariant();
        default:
            return QVariant();
        }
    }

private:
    // ---------------------------------------------------------------- compile

    int defaultDataSet(TBandType type) const
    {
        // A band without a dataset name reads the detail dataset for detail bands, the gather
        // dataset for gather bands and the master dataset for every other type.
        switch (type) {
        case TBandType::DetailHeader:
        case TBandType::DetailData:
        case TBandType::DetailFooter:
            return 1;
        case TBandType::GatherHeader:
        case TBandType::GatherData:
        case TBandType::GatherFooter:
            return 2;
        default:
            return 0;
        }
    }

    void compile()
    {
        // Reserving up front keeps the CObject and CBand addresses stable while the vector fills,
        // and later pointers into it valid.
        m_bands.reserve(size_t(m_t.bands.size()));
        for (int bi = 0; bi < m_t.bands.size(); ++bi) {
            const TReportBand &b = m_t.bands[bi];
            CBand cb;
            cb.band = &b;
            cb.index = bi;
            // A named dataset that is not one of the three raises with the band's name.
            cb.dataSet = b.dataSet.isEmpty() ? defaultDataSet(b.type) : TReportEngine::DataSetIndex(b.dataSet);
            if (cb.dataSet < 0)
                throw EReportError(QStringLiteral("报表区域“%1”引用了未知的数据集：%2").arg(b.name, b.dataSet));
            // ResolveField and AddAggregate read these while this band's texts are parsed.
            m_compileDataSet = cb.dataSet;
            m_compileBand = bi;
            if (b.type == TBandType::GroupHeader) {
                if (b.condition.trimmed().isEmpty())
                    throw EReportError(QStringLiteral("分组区域“%1”没有分组条件。").arg(b.name));
                try {
                    cb.condition = TReportExpr::Parse(b.condition, this);
                } catch (const EReportExprError &e) {
                    // Object index -1 records that the error is in the group condition, not in an
                    // object.
                    throw e.At(bi, -1);
                }
            }
            // The link is resolved only when both master and detail are open; otherwise linkMaster
            // and linkDetail stay -1 and every detail row prints under every master row.
            if (b.type == TBandType::DetailData && !b.masterField.isEmpty() && !b.detailField.isEmpty()) {
                int ds = 0;
                if (m_src[0] && m_src[1]) {
                    ResolveField(ReportNames::Master, b.masterField, &ds, &cb.linkMaster);
                    ResolveField(ReportNames::Detail, b.detailField, &ds, &cb.linkDetail);
                }
            }
            cb.objects.reserve(size_t(b.objects.size()));
            for (int oi = 0; oi < b.objects.size(); ++oi) {
                const TReportObject &o = b.objects[oi];
                CObject co;
                co.obj = &o;
                // Each object gets its own style entry even when styles are equal, so an object's
                // style index never changes.
                co.style = addStyle(o);
                try {
                    switch (o.kind) {
                    case TObjectKind::Text:
                    case TObjectKind::RichText:
                        // Text and rich text are templates with expressions embedded; a Field
                        // object's whole text is one expression.
                        co.text = TReportText::Parse(o.text, this);
                        break;
                    case TObjectKind::Field:
                        co.text = TReportText::ParseExpression(o.text, this);
                        break;
                    case TObjectKind::Picture:
                        // A picture with text also reads picture bytes from an expression at print
                        // time, besides its fixed picture.
                        if (!o.text.trimmed().isEmpty())
                            co.text = TReportText::ParseExpression(o.text, this);
                        co.picture = addPicture(o.picture);
                        break;
                    default:
                        break;
                    }
                } catch (const EReportExprError &e) {
                    // The object's position is added to the error so DescribeTemplateError can
                    // name it.
                    throw e.At(bi, oi);
                }
                // usesPage makes a band be evaluated again after a page break; usesTotalPages
                // makes the report count its pages first.
                co.usesPage = co.text.UsesVariable(QStringLiteral("PAGE#"));
                co.usesTotalPages = co.text.UsesVariable(QStringLiteral("TOTALPAGES"));
                // Only texts can stretch; a stretch flag on a line, rectangle or picture has no
                // effect.
                if (o.stretch && (o.kind == TObjectKind::Text || o.kind == TObjectKind::Field || o.kind == TObjectKind::RichText))
                    cb.hasStretch = true;
                cb.objects.push_back(std::move(co));
            }
            m_bands.push_back(std::move(cb));
        }
        m_compileBand = -1;
        // An aggregate counts the rows of the dataset its argument reads; COUNT() the rows of
        // the dataset its band belongs to.
        for (Aggregate &a : m_aggs)
            if (a.dataSet < 0 && a.scopeBand >= 0)
                a.dataSet = m_bands[size_t(a.scopeBand)].dataSet;
    }

    // An image of the report's pictures; -1 for bytes that are no image. The same picture on
    // every page (a logo, a signature) is decoded and kept once.
    int addPicture(const QByteArray &bytes)
    {
        // Empty bytes mean no picture and take no slot.
        if (bytes.isEmpty())
            return -1;
        // Decoded pictures are looked up by their bytes, so the same picture from many rows is
        // decoded once.
        const auto known = m_pictureIndex.constFind(bytes);
        if (known != m_pictureIndex.constEnd())
            return known.value();
        // The cap is checked before decoding, so a report past it raises without decoding another
        // picture.
        if (m_out.pictures.size() >= size_t(PreparedReportFile::kMaxPictures))
            overCap(QStringLiteral("超过%1张图片").arg(PreparedReportFile::kMaxPictures));
        QString problem;
        const int index = m_out.AddPicture(bytes, problem);
        if (!problem.isEmpty())
            throw EReportError(QStringLiteral("报表的图片超出了可显示的上限：%1。").arg(problem));
        m_pictureIndex.insert(bytes, index);
        return index;
    }

    int addStyle(const TReportObject &o)
    {
        TItemStyle s;
        s.font = o.font;
        s.color = o.color;
        s.fill = o.fill;
        s.align = o.align;
        // A stretching text always wraps, since its height is found by laying it out in its width.
        s.wordWrap = o.wordWrap || o.stretch;
        s.frame = o.frame;
        s.frameWidth = o.frameWidth;
        // Lines, rectangles and pictures get no padding; texts keep the object's padding.
        s.padding = o.kind == TObjectKind::Line || o.kind == TObjectKind::Rect || o.kind == TObjectKind::Picture ? 0 : o.padding;
        s.keepAspect = o.keepAspect;
        s.format = o.format;
        m_out.styles.push_back(s);
        return int(m_out.styles.size()) - 1;
    }

    CBand *first(TBandType type, int dataSet = -1)
    {
        // Only the first band of a type in template order fills a role; a second master data band,
        // for instance, is never printed.
        for (CBand &b : m_bands)
            if (b.band->type == type && (dataSet < 0 || b.dataSet == dataSet))
                return &b;
        return nullptr;
    }

    void buildLevels()
    {
        m_title = first(TBandType::Title);
        m_pageHeader = first(TBandType::PageHeader);
        m_pageFooter = first(TBandType::PageFooter);
        m_summary = first(TBandType::Summary);

        m_master.data = first(TBandType::MasterData);
        m_master.header = first(TBandType::MasterHeader);
        m_master.footer = first(TBandType::MasterFooter);
        // A level's dataset comes from its data band, or from its default slot when it has none.
        m_master.dataSet = m_master.data ? m_master.data->dataSet : 0;
        m_detail.data = first(TBandType::DetailData);
        m_detail.header = first(TBandType::DetailHeader);
        m_detail.footer = first(TBandType::DetailFooter);
        m_detail.dataSet = m_detail.data ? m_detail.data->dataSet : 1;
        m_gather.data = first(TBandType::GatherData);
        m_gather.header = first(TBandType::GatherHeader);
        m_gather.footer = first(TBandType::GatherFooter);
        m_gather.dataSet = m_gather.data ? m_gather.data->dataSet : 2;

        // The gather level is never a child; it prints after the top level.
        if (m_master.data) {
            m_top = &m_master;
            if (m_detail.data)
                m_master.child = &m_detail;
        } else if (m_detail.data) {
            m_top = &m_detail;
        }

        // Groups belong to the level of their dataset; footers pair by name, or with the
        // innermost header still without one.
        std::vector<Group> groups;
        // Headers are kept in template order, outer groups first.
        for (CBand &b : m_bands) {
            if (b.band->type == TBandType::GroupHeader) {
                Group g;
                g.header = &b;
                groups.push_back(g);
            }
        }
        for (CBand &b : m_bands) {
            if (b.band->type != TBandType::GroupFooter)
                continue;
            Group *target = nullptr;
            // A named footer goes to the last header of that name, and not at all when that header
            // already has a footer.
            if (!b.band->group.isEmpty()) {
                for (Group &g : groups)
                    if (g.header->band->name == b.band->group)
                        target = &g;
            } else {
                // An unnamed footer goes to the innermost header still without a footer, so nested
                // headers and footers pair like brackets.
                for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
                    if (!it->footer) {
                        target = &*it;
                        break;
                    }
                }
            }
            if (target && !target->footer)
                target->footer = &b;
        }
        // A group joins the level printing its header's dataset; a group whose dataset no level
        // prints is dropped.
        for (Group &g : groups) {
            Level *lvl = nullptr;
            for (Level *l : {&m_master, &m_detail, &m_gather})
                if (l->data && l->dataSet == g.header->dataSet)
                    lvl = l;
            if (lvl)
                lvl->groups.push_back(g);
        }
        // Detail rows are indexed once by the formatted text of their link value, keeping detail
        // order, so each master row finds its rows without scanning the detail dataset.
        if (m_detail.data && m_master.data && m_detail.data->linkMaster >= 0 && m_detail.data->linkDetail >= 0) {
            const int col = m_detail.data->linkDetail;
            for (int r = 0; r < rowCount(m_detail.dataSet); ++r)
                m_detailIndex[FormatReportValue(m_src[m_detail.dataSet]->Value(r, col), QString())].push_back(r);
        }
    }

    int rowCount(int ds) const { return (ds >= 0 && m_src[ds]) ? m_src[ds]->RowCount() : 0; }

    std::vector<int> allRows(int ds) const
    {
        // Rows 0 to n-1 in the source's order; a closed dataset gives none.
        std::vector<int> rows(size_t(rowCount(ds)));
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = int(i);
        return rows;
    }

    std::vector<int> detailRowsOfCurrentMaster()
    {
        const CBand *d = m_detail.data;
        if (d->linkMaster < 0 || d->linkDetail < 0)
            return allRows(m_detail.dataSet);
        // The current master row's link value is formatted the same way the index keys were, so
        // they compare as text.
        const QString key = FormatReportValue(FieldValue(m_master.dataSet, d->linkMaster), QString());
        const auto it = m_detailIndex.constFind(key);
        // A master row without details gets no rows, and printLevel then prints neither the detail
        // header nor footer for it.
        return it == m_detailIndex.constEnd() ? std::vector<int>() : *it;
    }

    // ---------------------------------------------------------------- levels

    void resetAggregates(const CBand *scope)
    {
        if (!scope)
            return;
        // Only aggregates printed in the given band restart; a null scope, a level without header
        // or footer, resets nothing.
        for (Aggregate &a : m_aggs)
            if (a.scopeBand == scope->index)
                a.reset();
    }

    void accumulate(int dataSet)
    {
        for (Aggregate &a : m_aggs) {
            // Every aggregate over this dataset accumulates, whatever its scope; scopes differ
            // only in when they restart.
            if (a.dataSet != dataSet)
                continue;
            if (a.argNode < 0) {
                ++a.count;
                continue;
            }
            const QVariant v = a.owner.EvaluateNode(a.argNode, *this);
            // Empty and null values are skipped, so COUNT(x) counts rows where x has a value.
            if (!v.isValid() || v.isNull())
                continue;
            double d = 0;
            // A value that is no number only counts for COUNT: COUNT(name) counts texts while
            // SUM(name) ignores them.
            if (!ReportValueToNumber(v, &d)) {
                if (a.function == TReportExpr::FnCount)
                    ++a.count;
                continue;
            }
            if (a.count == 0) {
                // The first number seeds min and max, since reset leaves them at 0: values 5 and 3
                // give min 3, not 0.
                a.min = a.max = d;
            } else {
                a.min = std::min(a.min, d);
                a.max = std::max(a.max, d);
            }
            a.sum += d;
            ++a.count;
        }
    }

    // Group values compare as formatted text.
    QString groupValue(const Group &g) { return FormatReportValue(g.header->condition.Evaluate(*this), QString()); }

    void closeGroups(Level &lvl, size_t from)
    {
        // Walks from the innermost group out to index from, so inner footers print before outer
        // ones.
        for (size_t i = lvl.groups.size(); i-- > from;) {
            Group &g = lvl.groups[i];
            if (!g.open)
                continue;
            // The header leaves the reprint list before its footer prints, so a page break inside
            // the footer does not repeat the ended group's header.
            popReprint(g.header);
            if (g.footer)
                placeBand(*g.footer);
            g.open = false;
        }
    }

    void printLevel(Level &lvl, const std::vector<int> &rows)
    {
        if (rows.empty())
            return;
        const int ds = lvl.dataSet;
        // A child level renumbers LINE# from 1, so the caller's line number is restored at the
        // end.
        const int savedLine = m_lineNo;
        // Passed as keepWithNext so a header moves to the next page when one data row would not
        // fit under it.
        const double dataHeight = lvl.data->band->height;
        // The level header is evaluated on the first row's values.
        m_row[ds] = rows.front();
        // The level footer's aggregates restart each time the level prints, so detail footer
        // totals restart for each master row.
        resetAggregates(lvl.footer);
        if (lvl.header) {
            placeBand(*lvl.header, dataHeight);
            pushReprint(lvl.header);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            m_row[ds] = rows[i];
            m_lineNo = int(i) + 1;
            size_t changed = lvl.groups.size();
            for (size_t g = 0; g < lvl.groups.size(); ++g) {
                // Finds the outermost group not yet open or whose value changed; every group
                // inside it restarts too. With groups region and city, a new region reopens both,
                // a new city only city.
                if (!lvl.groups[g].open || groupValue(lvl.groups[g]) != lvl.groups[g].value) {
                    changed = g;
                    break;
                }
            }
            if (changed < lvl.groups.size()) {
                // At the first row no group is open yet, so only headers print.
                if (i > 0) {
                    // The footers of the groups that end show the last row of the group.
                    m_row[ds] = rows[i - 1];
                    m_lineNo = int(i);
                    closeGroups(lvl, changed);
                    m_row[ds] = rows[i];
                    m_lineNo = int(i) + 1;
                }
                for (size_t g = changed; g < lvl.groups.size(); ++g) {
                    Group &grp = lvl.groups[g];
                    grp.value = groupValue(grp);
                    grp.open = true;
                    resetAggregates(grp.footer);
                    placeBand(*grp.header, dataHeight);
                    pushReprint(grp.header);
                }
            }
            placeBand(*lvl.data);
            // Aggregates take a row only after its data band printed, so an aggregate in the data
            // band shows the rows before it.
            accumulate(ds);
            if (lvl.child) {
                // The master row is still current in m_row, which the detail lookup reads.
                const std::vector<int> childRows = detailRowsOfCurrentMaster();
                printLevel(*lvl.child, childRows);
            }
        }
        // Closing footers see LINE# as the level's row count.
        m_lineNo = int(rows.size());
        closeGroups(lvl, 0);
        popReprint(lvl.header);
        if (lvl.footer)
            placeBand(*lvl.footer);
        m_lineNo = savedLine;
    }

    void pushReprint(CBand *b)
    {
        // Only headers marked to repeat are kept for reprinting on new pages.
        if (b && b->band->reprintOnNewPage)
            m_reprint.push_back(b);
    }

    void popReprint(CBand *b)
    {
        if (!b)
            return;
        // Searched from the end, since the header pushed last is usually removed first.
        for (auto it = m_reprint.rbegin(); it != m_reprint.rend(); ++it) {
            if (*it == b) {
                // A reverse iterator's base points one past its element, hence std::next before
                // base().
                m_reprint.erase(std::next(it).base());
                return;
            }
        }
    }

    // ---------------------------------------------------------------- label sheets

    // A label sheet holds labels only: the title takes the first label, each row of the top
    // data band (the master data band, or the detail data band of a report without one) one
    // label, the summary the label after the last. Headers, footers, groups and the gather
    // bands would print across the labels' edges, so they do not print on a label sheet.
    void printLabels()
    {
        // The first sheet is opened here rather than by newPage, so no page header, footer or
        // title band is placed.
        newSheet();
        if (m_title)
            placeLabel(*m_title);
        if (m_top) {
            const int ds = m_top->dataSet;
            const std::vector<int> rows = allRows(ds);
            for (size_t i = 0; i < rows.size(); ++i) {
                m_row[ds] = rows[i];
                m_lineNo = int(i) + 1;
                placeLabel(*m_top->data);
                // Aggregates still accumulate, so the summary label can show totals.
                accumulate(ds);
            }
        }
        if (m_summary)
            placeLabel(*m_summary);
    }

    void newSheet()
    {
        // The full sheet is passed on before the next one is opened, so at most one sheet is held
        // in memory.
        handOver();
        addPage();
        m_labelPlace = 0;
    }

    // A label keeps its size: a band taller than the label is not split onto the next one.
    void placeLabel(const CBand &b)
    {
        // With 3 columns and 8 rows, the 25th label starts a new sheet.
        if (m_labelPlace >= m_t.page.LabelColumns() * m_t.page.LabelRows())
            newSheet();
        const QPointF origin = m_t.page.LabelOrigin(m_labelPlace++);
        m_x = origin.x();
        m_y = origin.y();
        // The band is not stretched; every object keeps its template size and prints on this
        // label.
        put(evaluate(b), b, 0, b.band->height);
    }

    // ---------------------------------------------------------------- pages

    double contentLeft() const { return m_t.page.leftMargin; }

    bool footerOnPage(int pageNo) const
    {
        // The page footer prints from the second page on, and on the first only when the band asks
        // for it.
        return m_pageFooter && (pageNo > 1 || m_pageFooter->band->printOnFirstPage);
    }

    // The report keeps to what a prepared-report file holds, so that a report the preview
    // prepared opens again from its file; past a cap it is refused before more is laid out.
    [[noreturn]] static void overCap(const QString &what)
    {
        throw EReportError(QStringLiteral("报表超出了可显示的上限：%1。").arg(what));
    }

    static void checkPage(const TReportPage &page)
    {
        // Checked as each page is handed over, before the page reaches a sink or the stored
        // report.
        if (page.items.size() > size_t(PreparedReportFile::kMaxItemsPerPage))
            overCap(QStringLiteral("一页超过%1项").arg(PreparedReportFile::kMaxItemsPerPage));
        for (const TPageItem &i : page.items) {
            // An item's value counts against the text cap only when it holds a string.
            const QString *value = i.value.typeId() == QMetaType::QString ? static_cast<const QString *>(i.value.constData()) : nullptr;
            if (i.text.size() > PreparedReportFile::kMaxTextChars || (value && value->size() > PreparedReportFile::kMaxTextChars))
                overCap(QStringLiteral("一项文字超过%1个字符").arg(PreparedReportFile::kMaxTextChars));
        }
    }

    void addPage()
    {
        // The cap is checked before the page is added, so the report raises on the first page past
        // it.
        if (m_pageNo >= PreparedReportFile::kMaxPages)
            overCap(QStringLiteral("超过%1页").arg(PreparedReportFile::kMaxPages));
        TReportPage page;
        page.width = m_t.page.width;
        page.height = m_t.page.height;
        m_open.push_back(std::move(page));
        ++m_pageNo;
    }

    void newPage(bool first = false)
    {
        // The page being left gets its footer and is handed over first, since a finished page is
        // never changed again.
        if (!first) {
            finishPage();
            handOver();
        }
        addPage();
        m_x = contentLeft();
        m_y = m_t.page.topMargin;
        // Room for the footer is kept free only on pages where it prints.
        m_bottom = m_t.page.height - m_t.page.bottomMargin - (footerOnPage(m_pageNo) ? m_pageFooter->band->height : 0);
        // Aggregates printed in the page footer restart on every page, giving page totals.
        for (Aggregate &a : m_aggs)
            if (m_pageFooter && a.scopeBand == m_pageFooter->index)
                a.reset();
        // While the page starts, placeBand neither breaks nor splits, so headers too tall for the
        // page cannot open pages without end.
        m_inPageStart = true;
        m_rowsOnPage = false;
        if (first && m_title)
            placeBand(*m_title);
        if (m_pageHeader && (m_pageNo > 1 || m_pageHeader->band->printOnFirstPage))
            placeBand(*m_pageHeader);
        // Copy: placing a band may not change the list, but a reprinted header must not
        // register itself again.
        const std::vector<CBand *> reprint = m_reprint;
        // Items placed while this is set are marked repeated.
        m_repeating = true;
        for (CBand *b : reprint)
            placeBand(*b);
        m_repeating = false;
        m_inPageStart = false;
        // The body starts below the repeated headers; pageHasBody compares the cursor against it.
        m_bodyTop = m_y;
    }

    // A finished page goes to the sink, or into the report's stored pages, and out of memory.
    void handOver()
    {
        for (const TReportPage &p : m_open) {
            // In counting mode pages are dropped without being checked.
            if (m_countOnly)
                break;
            checkPage(p);
            // With a sink each finished page goes out at once; otherwise it is stored in m_out.
            if (m_sink)
                m_sink->AddPage(m_out, p);
            else
                m_out.pages.push_back(p);
        }
        m_open.clear();
    }

    void finishPage()
    {
        // Nothing is placed when no page is open or the footer does not print on this page.
        if (m_open.empty() || !footerOnPage(m_pageNo))
            return;
        const double saved = m_y;
        // The footer always sits at the same place above the bottom margin, wherever the cursor
        // is; the cursor is restored afterwards.
        m_y = m_t.page.height - m_t.page.bottomMargin - m_pageFooter->band->height;
        std::vector<Placed> placed = evaluate(*m_pageFooter);
        put(placed, *m_pageFooter, 0, m_pageFooter->band->height);
        m_y = saved;
    }

    // The 0.001 mm tolerance keeps rounding from counting an empty body as filled.
    bool pageHasBody() const { return m_y > m_bodyTop + 0.001; }

    // ---------------------------------------------------------------- bands

    std::vector<Placed> evaluate(const CBand &b)
    {
        // In counting mode only bands that can stretch are evaluated, since only their height can
        // differ from the template's.
        if (m_countOnly && !b.hasStretch)
            return {};
        std::vector<Placed> out;
        out.reserve(b.objects.size());
        for (const CObject &c : b.objects) {
            Placed p;
            p.c = &c;
            p.rect = c.obj->rect;
            switch (c.obj->kind) {
            case TObjectKind::Text:
            case TObjectKind::Field:
                // The text is formatted with the object's format, and the unformatted value is
                // kept with it.
                p.text = c.text.Evaluate(*this, c.obj->format, &p.value);
                break;
            case TObjectKind::RichText:
                p.text = c.text.Evaluate(*this, QString());
                break;
            case TObjectKind::Picture:
                p.picture = c.picture;
                if (!c.text.Expressions().isEmpty()) {
                    // A picture read from a field replaces the fixed one; empty bytes answer -1
                    // and the fixed picture stays.
                    const int fromField = addPicture(c.text.Expressions().first().Evaluate(*this).toByteArray());
                    if (fromField >= 0)
                        p.picture = fromField;
                }
                break;
            default:
                break;
            }
            out.push_back(std::move(p));
        }
        return out;
    }

    // Grows stretched objects to their text, moves what lies below them and answers the
    // band's height.
    double stretch(const CBand &b, std::vector<Placed> &placed)
    {
        double height = b.band->height;
        // A band without stretching texts always keeps its template height.
        if (!b.hasStretch)
            return height;
        struct Growth
        {
            double bottom;
            double by;
        };
        std::vector<Growth> growths;
        for (Placed &p : placed) {
            const TReportObject &o = *p.c->obj;
            if (!o.stretch)
                continue;
            const TItemStyle &s = m_out.styles[size_t(p.c->style)];
            // Text is laid out in the object's width less the padding on both sides.
            const double width = o.rect.width() - 2 * s.padding;
            double need = 0;
            if (o.kind == TObjectKind::RichText) {
                // Rich text is laid out through the cache shared with the counting layout, so it
                // is laid out once for both.
                p.rich = m_out.richTexts->Laid(p.text, s.font, width);
                need = p.rich->HeightMm();
            } else if (o.kind == TObjectKind::Text || o.kind == TObjectKind::Field) {
                // Lines are laid out no further than the most pages could show: a text longer
                // than that makes a report past the cap.
                const double most = PreparedReportFile::kMaxPages * m_t.page.height;
                p.lines = LayoutTextLines(p.text, s, width, most);
                if (!p.lines.empty() && p.lines.back().top + p.lines.back().height >= most)
                    overCap(QStringLiteral("超过%1页").arg(PreparedReportFile::kMaxPages));
                if (!p.lines.empty())
                    need = p.lines.back().top + p.lines.back().height;
            }
            p.stretched = true;
            // need only ever grows the object: a text shorter than its frame keeps the template
            // height.
            need += 0.6; // breathing room under the last line
            if (need > o.rect.height()) {
                growths.push_back({o.rect.bottom(), need - o.rect.height()});
                p.rect.setHeight(need);
            }
        }
        if (growths.empty())
            return height;
        double grow = 0;
        for (Placed &p : placed) {
            // An object lying below a grown object moves down by the largest growth above it: a
            // memo at 10–20 mm growing by 15 mm moves a line at 20 mm to 35, while an object at 5
            // mm stays.
            double shift = 0;
            if (!p.stretched)
                for (const Growth &g : growths)
                    if (p.c->obj->rect.top() >= g.bottom - 0.001)
                        shift = std::max(shift, g.by);
            p.rect.translate(0, shift);
            // The band grows by the largest distance any object's bottom moved.
            grow = std::max(grow, p.rect.bottom() - p.c->obj->rect.bottom());
        }
        height += std::max(0.0, grow);
        // Objects that fill the band from top to bottom (the cells of a table row) keep filling
        // it, so that a row whose one cell grew stays a row.
        for (Placed &p : placed) {
            const QRectF &o = p.c->obj->rect;
            // Lines are excluded, so a rule at the band's edge keeps its length.
            if (o.top() <= 0.001 && std::abs(o.bottom() - b.band->height) <= 0.001 && p.c->obj->kind != TObjectKind::Line)
                p.rect.setBottom(std::max(p.rect.bottom(), height));
        }
        return height;
    }

    void placeBand(CBand &b, double keepWithNext = 0)
    {
        // The band is evaluated and stretched before the page-break decision, so the decision uses
        // its real height.
        std::vector<Placed> placed = evaluate(b);
        double height = stretch(b, placed);
        if (!m_inPageStart) {
            bool broke = false;
            // A band that starts a new page does so only after rows: the headers above it
            // belong with it.
            if (b.band->startNewPage && m_rowsOnPage) {
                newPage();
                broke = true;
            } else if (m_y + height + keepWithNext > m_bottom + 0.001 && pageHasBody()) {
                newPage();
                broke = true;
            }
            // After a break, only a band that reads PAGE# is evaluated again; its other values do
            // not depend on the page.
            if (broke && needsReevaluation(b)) {
                placed = evaluate(b);
                height = stretch(b, placed);
            }
        }
        // Any band but a header counts as a row, so a later startNewPage band breaks only after
        // rows.
        if (!isHeader(b.band->type))
            m_rowsOnPage = true;
        // A band that fits, one placed while a page starts, or one without stretching text is put
        // whole, even past the bottom.
        if (m_inPageStart || m_y + height <= m_bottom + 0.001 || !b.hasStretch) {
            put(placed, b, 0, height);
            m_y += height;
            return;
        }
        split(b, placed, height);
    }

    static bool isHeader(TBandType t)
    {
        return t == TBandType::Title || t == TBandType::PageHeader || t == TBandType::MasterHeader || t == TBandType::GroupHeader
            || t == TBandType::DetailHeader || t == TBandType::GatherHeader;
    }

    bool needsReevaluation(const CBand &b) const
    {
        for (const CObject &c : b.objects)
            if (c.usesPage)
                return true;
        return false;
    }

    // A band taller than the room left: its stretched texts continue on the next pages, cut
    // between lines; other objects go whole onto the page where their top falls.
    void split(CBand &b, std::vector<Placed> &placed, double height)
    {
        double offset = 0;
        // The guard bounds the passes to 10000 slices.
        for (int guard = 0; guard < 10000; ++guard) {
            const double avail = m_bottom - m_y;
            // The rest of the band fits on this page.
            if (height - offset <= avail + 0.001) {
                put(placed, b, offset, height);
                m_y += height - offset;
                return;
            }
            // The tentative cut lies at the page bottom in band coordinates; each object crossing
            // it can pull it up.
            double cut = offset + avail;
            for (const Placed &p : placed) {
                const QRectF &r = p.rect;
                if (r.top() >= cut || r.bottom() <= cut)
                    continue;
                if (p.stretched) {
                    // A stretched text crossing the cut pulls it up to the bottom of its last line
                    // that fits, or to its own top when none fits.
                    double best = std::max(offset, r.top());
                    const double textTop = r.top();
                    if (!p.lines.empty()) {
                        for (const TTextLine &l : p.lines)
                            if (textTop + l.top + l.height <= cut + 0.001)
                                best = std::max(best, textTop + l.top + l.height);
                    } else if (p.rich) {
                        // The bottoms are in order: the last that fits is found by halving, not
                        // by reading the lines of the whole text again at every page.
                        const std::vector<double> &bottoms = p.rich->LineBottomsMm();
                        // partition_point finds the first line bottom below the cut by halving, as
                        // the comment above says.
                        const auto past = std::partition_point(bottoms.begin(), bottoms.end(),
                                                               [&](double bottom) { return textTop + bottom <= cut + 0.001; });
                        if (past != bottoms.begin())
                            best = std::max(best, textTop + *std::prev(past));
                    }
                    cut = std::min(cut, best);
                } else if (r.top() > offset) {
                    // A whole object crossing the cut pulls it up to its top, so it moves whole to
                    // the next page.
                    cut = std::min(cut, r.top());
                }
            }
            // When nothing fits above the cut, a page with body is broken first; on an empty page
            // the slice is clipped so the loop still moves on.
            if (cut <= offset + 0.001) {
                if (pageHasBody()) {
                    newPage();
                    continue;
                }
                cut = offset + avail; // nothing fits even on an empty page: clip
            }
            put(placed, b, offset, cut);
            m_y += cut - offset;
            newPage();
            // The next slice starts where this one ended, on the new page.
            offset = cut;
        }
    }

    // Puts the part [from, to) of a band (band coordinates) on the page at the cursor.
    void put(const std::vector<Placed> &placed, const CBand &b, double from, double to)
    {
        // In counting mode nothing is stored; only the caller moves the cursor.
        if (m_countOnly)
            return;
        TReportPage &page = m_open.back();
        // Each call gets a new number, shared by all items it puts.
        const int line = ++m_bandInstance;
        // dy moves band coordinates so that the slice start from lands on the cursor.
        const double dy = m_y - from;
        const double dx = m_x;
        // In the band's last slice every whole object not yet printed is printed.
        const bool last = to >= bandBottom(placed, b) - 0.001;
        for (const Placed &p : placed) {
            const TReportObject &o = *p.c->obj;
            const QRectF &r = p.rect;
            const bool partial = p.stretched && (r.top() < from - 0.001 || r.bottom() > to + 0.001);
            if (!partial) {
                // Whole objects print in the slice that holds their top.
                const bool inSlice = (r.top() >= from - 0.001 || from == 0) && (r.top() < to - 0.001 || last);
                if (!inSlice)
                    continue;
            } else if (r.bottom() <= from + 0.001 || r.top() >= to - 0.001) {
                continue;
            }
            TPageItem item;
            // Field objects print as plain text items.
            item.kind = o.kind == TObjectKind::Field ? TObjectKind::Text : o.kind;
            item.band = b.band->type;
            item.style = p.c->style;
            item.line = line;
            item.picture = p.picture;
            item.repeated = m_repeating;
            if (!partial) {
                // Empty texts without frame or fill add no item.
                if ((item.kind == TObjectKind::Text || item.kind == TObjectKind::RichText) && p.text.isEmpty()
                    && !m_out.styles[size_t(item.style)].frame && !m_out.styles[size_t(item.style)].fill.isValid())
                    continue;
                item.rect = r.translated(dx, dy);
                item.text = p.text;
                item.value = p.value;
            } else {
                // A stretched text crossing the slice is clipped to the slice's part of it.
                const double top = std::max(r.top(), from);
                const double bottom = std::min(r.bottom(), to);
                item.rect = QRectF(r.left() + dx, top + dy, r.width(), bottom - top);
                // Pieces after the first are marked as continuations.
                item.continuation = r.top() < from - 0.001;
                if (o.kind == TObjectKind::RichText) {
                    item.text = p.text;
                    // Rich text keeps its whole text and records how far down this piece starts.
                    item.clipTop = top - r.top();
                } else {
                    int start = -1, end = -1;
                    for (const TTextLine &l : p.lines) {
                        const double lt = r.top() + l.top;
                        const double lb = lt + l.height;
                        // Only lines lying wholly inside the piece go into it; a piece holding no
                        // whole line adds no item.
                        if (lt >= top - 0.001 && lb <= bottom + 0.001) {
                            if (start < 0)
                                start = l.start;
                            end = l.start + l.length;
                        }
                    }
                    if (start < 0)
                        continue;
                    item.text = p.text.mid(start, end - start);
                    // A piece ending at a line break drops that break.
                    if (item.text.endsWith(QLatin1Char('\n')))
                        item.text.chop(1);
                    // Only the first piece carries the value.
                    if (!item.continuation)
                        item.value = p.value;
                }
            }
            page.items.push_back(std::move(item));
        }
    }

    static double bandBottom(const std::vector<Placed> &placed, const CBand &b)
    {
        // The band's bottom after stretching: its template height or its lowest object, whichever
        // is lower.
        double bottom = b.band->height;
        for (const Placed &p : placed)
            bottom = std::max(bottom, p.rect.bottom());
        return bottom;
    }

    const TReportEngine &m_e;
    const TReportTemplate &m_t;
    TReportPageSink *m_sink = nullptr;
    int m_totalPages = -1;
    bool m_countOnly = false;
    // Null for a closed or missing source, set once by the constructor.
    const TReportDataSource *m_src[3] = {nullptr, nullptr, nullptr};
    // The current row of each dataset, read by FieldValue while bands are evaluated.
    int m_row[3] = {0, 0, 0};
    TPreparedReport m_out;
    // Lets addPicture answer an index already decoded for the same bytes.
    QHash<QByteArray, int> m_pictureIndex; // picture bytes -> index in m_out.pictures
    std::vector<TReportPage> m_open; // laid out, not yet handed over

    std::vector<CBand> m_bands;
    std::vector<Aggregate> m_aggs;
    int m_compileDataSet = -1;
    int m_compileBand = -1;

    CBand *m_title = nullptr;
    CBand *m_pageHeader = nullptr;
    CBand *m_pageFooter = nullptr;
    CBand *m_summary = nullptr;
    Level m_master, m_detail, m_gather;
    Level *m_top = nullptr;
    // Detail rows by the formatted link value, filled by buildLevels.
    QHash<QString, std::vector<int>> m_detailIndex;

    // Headers of open levels and groups marked to repeat, outer first; newPage places them in this
    // order.
    std::vector<CBand *> m_reprint;
    int m_pageNo = 0;
    int m_lineNo = 0;
    // Counts put calls, numbering each band slice.
    int m_bandInstance = 0;
    double m_x = 0; // left edge of the band being put (the margin, or a label's)
    // The cursor's top in page millimetres; m_bottom is the lowest point bands may reach on this
    // page.
    double m_y = 0;
    double m_bottom = 0;
    int m_labelPlace = 0; // the next label of the sheet
    // Where the body of the current page starts, below its headers.
    double m_bodyTop = 0;
    bool m_inPageStart = false;
    bool m_repeating = false;
    bool m_checking = false;
    bool m_rowsOnPage = false;
};

void TReportEngine::CheckTemplate() const
{
    // Compiling with checking raises for any field that cannot be shown to exist; no page is laid
    // out.
    TReportLayout layout(*this);
    layout.SetChecking();
    layout.compileTemplate();
}

QStringList TReportEngine::FieldNames(const QString &dataSet) const
{
    const int i = DataSetIndex(dataSet);
    const TReportDataSource *s = i >= 0 ? m_sources[i] : nullptr;
    // A closed or unknown dataset answers no field names.
    return s && s->IsOpen() ? s->FieldNames() : QStringList();
}

QStringList TReportEngine::VariableNames() const
{
    // Names come back upper-cased, as stored, and sorted.
    QStringList names = m_variables.keys();
    names.sort();
    return names;
}

namespace {

//! The page count a first layout finds when the template prints it; -1 when it does not. A
//! finished page is not changed again (it is stored, or handed to a sink), so the count must be
//! known before the first page is.
int totalPages(const TReportEngine &engine, const TReportLayout &layout)
{
    // A template that never prints the count is laid out once only.
    if (!layout.printsTotalPages())
        return -1;
    // The counting layout compiles on its own so its run does not disturb the printing layout's
    // state, and shares its rich text cache.
    TReportLayout counting(engine);
    counting.compileTemplate();
    counting.ShareRichTexts(layout);
    return counting.countPages();
}

} // namespace

TPreparedReport TReportEngine::PrepareReport() const
{
    // A rich text to be checked is waited for with the windows painting and saying so.
    const TCheckingBeside beside;
    TReportLayout layout(*this);
    layout.compileTemplate();
    // totalPages runs fully before run starts, so the count is known before the first page is laid
    // out.
    return layout.run(nullptr, totalPages(*this, layout));
}

TPreparedReport TReportEngine::PrepareReport(std::shared_ptr<TRichTextLayouts> richTexts) const
{
    TReportLayout layout(*this);
    // The cache is installed before compiling and counting, so both layouts use the caller's
    // cache.
    layout.UseRichTexts(std::move(richTexts));
    layout.compileTemplate();
    return layout.run(nullptr, totalPages(*this, layout));
}

int TReportEngine::PrepareReport(TReportPageSink &sink) const
{
    TReportLayout layout(*this);
    layout.compileTemplate();
    layout.run(&sink, totalPages(*this, layout));
    // Pages went to the sink; only their count is answered.
    return layout.pageCount();
}


