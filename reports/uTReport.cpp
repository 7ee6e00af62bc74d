/*
 * Reads and writes report definitions kept in the SystemReports table, together with the texts
 * they store. Those texts are SQL parts joined by end markers, condition records and grid column
 * records, each split and joined by the separators below. TReport loads a row by ID or by key,
 * inserts or updates it once ReportDefinitionProblem accepts it, and marks it deleted instead of
 * removing it. The template is a separate column, read and written on its own; Run and Design load
 * it, or a fallback, into a TReportEngine. ExportToFolder writes a template file and a GB2312
 * description file, and ImportFromFile reads such a pair back into this report in one transaction.
 */
#include "uTReport.h"
#include "uTReportPreparation.h"

#include "uTMessages.h"
#include "uTReportCondition.h"
#include "uTReportDesign.h"
#include "uTReportEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// End markers of the three SQL parts; each part is the text before its marker.
const QString kMasterEnd = QStringLiteral("</m>");
const QString kDetailEnd = QStringLiteral("</d>");
const QString kSummaryEnd = QStringLiteral("</s>");
// Separators between condition records and between the seven fields within each record.
const QString kConditionSep = QStringLiteral("<condition>");
const QString kValueSep = QStringLiteral("<value>");
// Separators between grid column records and between the field, caption and width within each one.
const QString kGridColumnSep = QStringLiteral("<GRIDTITLE>");
const QString kGridSettingSep = QStringLiteral("<GRIDSETTING>");
// Stored values of the required flag; on parsing, anything other than kRequired reads as not
// required.
const QString kRequired = QStringLiteral("是");
const QString kNotRequired = QStringLiteral("否");

// A text bound as a value: the columns are NOT NULL, and a null string binds as NULL.
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// A template larger than this is no template of ours.
constexpr qint64 kMaxTemplateFile = 64 * 1024 * 1024;

// Returns the text before marker and drops that text and the marker from rest; without the marker
// it returns a null string and leaves rest untouched. For example, Parse on "a</m>b</s>" gives
// master "a", a null detail, then summary "b".
QString takeBefore(QString &rest, const QString &marker)
{
    const int i = int(rest.indexOf(marker));
    if (i < 0)
        return QString();
    const QString part = rest.left(i);
    rest = rest.mid(i + marker.size());
    return part;
}

// The description file is GB2312 as the old exports wrote it; the few characters that code page
// lacks are written as character references so that nothing is lost.
QByteArray encodeGb(const QString &xml)
{
    QTextCodec *codec = QTextCodec::codecForName("GB2312");
    QString safe;
    safe.reserve(xml.size());
    for (int i = 0; i < xml.size(); ++i) {
        const QChar c = xml[i];
        // A surrogate pair is checked and written as one character, or as a single reference when
        // the code page lacks it; the loop then skips its low half.
        if (c.isHighSurrogate() && i + 1 < xml.size() && xml[i + 1].isLowSurrogate()) {
            const QString pair = xml.mid(i, 2);
            if (codec->canEncode(pair))
                safe += pair;
            else
                safe += QStringLiteral("&#x%1;").arg(QChar::surrogateToUcs4(c, xml[i + 1]), 0, 16);
            ++i;
            continue;
        }
        // ASCII passes unchanged. Any other character the code page lacks becomes "&#x", its code
        // in hex and ";", which an XML reader turns back into that character.
        if (c.unicode() < 0x80 || codec->canEncode(c))
            safe += c;
        else
            safe += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
    }
    return codec->fromUnicode(safe);
}

QString decodeDeclared(const QByteArray &bytes)
{
    // Matches an encoding attribute in an XML declaration at the start of the first 200 bytes.
    static const QRegularExpression re(QStringLiteral("^<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QString head = QString::fromLatin1(bytes.left(200));
    const auto m = re.match(head.trimmed());
    QTextCodec *codec = nullptr;
    // A UTF-8 byte order mark wins over any declaration; an encoding name the codec table does not
    // know, or no declaration at all, falls back to UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        codec = QTextCodec::codecForName("UTF-8");
    else if (m.hasMatch())
        codec = QTextCodec::codecForName(m.captured(1).toLatin1());
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    return codec->toUnicode(bytes);
}

bool writeFileAsked(const QString &path, const QByteArray &data, bool overwrite, const QString &question)
{
    // An existing file is replaced without asking when overwrite is set; otherwise any answer but
    // Yes returns false and writes nothing.
    if (QFileInfo::exists(path) && !overwrite
        && Messages().Ask(QStringLiteral("覆盖原有文件确认"), question, false) != TMessageSink::Yes)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw EReportError(QStringLiteral("无法写入文件：%1\n%2").arg(path, f.errorString()));
    f.write(data);
    if (!f.commit())
        throw EReportError(QStringLiteral("无法写入文件：%1\n%2").arg(path, f.errorString()));
    return true;
}

} // namespace

// ------------------------------------------------------------------ stored formats

TReportSqlTexts TReportSqlTexts::Parse(const QString &stored)
{
    TReportSqlTexts t;
    QString rest = stored;
    // The parts are taken in order, so each search starts after the previous marker.
    t.master = takeBefore(rest, kMasterEnd);
    t.detail = takeBefore(rest, kDetailEnd);
    t.summary = takeBefore(rest, kSummaryEnd);
    return t;
}

QString TReportSqlTexts::Compose() const
{
    // Parse of this text gives back the same three parts.
    return master + kMasterEnd + detail + kDetailEnd + summary + kSummaryEnd;
}

QList<TReportConditionDef> ParseReportConditions(const QString &stored)
{
    QList<TReportConditionDef> out;
    if (stored.isEmpty())
        return out;
    for (const QString &record : stored.split(kConditionSep)) {
        // Each field is trimmed, and a short record is padded to seven fields, so a missing field
        // reads as empty.
        QStringList f = record.split(kValueSep);
        for (QString &piece : f)
            piece = piece.trimmed();
        while (f.size() < 7)
            f << QString();
        TReportConditionDef c;
        c.required = f[0] == kRequired;
        c.caption = f[1];
        c.variable = f[2];
        c.masterExpr = f[3];
        c.detailExpr = f[4];
        c.summaryExpr = f[5];
        // A kind that is missing or is not an integer reads as 0.
        c.kind = f[6].toInt();
        out << c;
    }
    return out;
}

QString ComposeReportConditions(const QList<TReportConditionDef> &conditions)
{
    QStringList records;
    for (const TReportConditionDef &c : conditions)
        records << QStringList{c.required ? kRequired : kNotRequired, c.caption, c.variable, c.masterExpr,
                               c.detailExpr, c.summaryExpr, QString::number(c.kind)}.join(kValueSep);
    // An empty list composes to an empty string, which parses back to no conditions.
    return records.join(kConditionSep);
}

QList<TReportGridColumn> ParseReportGridTitle(const QString &stored)
{
    QList<TReportGridColumn> out;
    if (stored.trimmed().isEmpty())
        return out;
    for (const QString &column : stored.split(kGridColumnSep)) {
        // For example, "cName<GRIDSETTING>Name<GRIDSETTING>100" gives field cName, caption Name
        // and width 100; missing settings give an empty caption and a width of 0.
        const QStringList f = column.split(kGridSettingSep);
        TReportGridColumn c;
        c.field = f.value(0).trimmed();
        c.caption = f.value(1).trimmed();
        c.width = f.value(2).trimmed().toInt();
        // A column with no field name is dropped.
        if (!c.field.isEmpty())
            out << c;
    }
    return out;
}

QString ComposeReportGridTitle(const QList<TReportGridColumn> &columns)
{
    QStringList out;
    for (const TReportGridColumn &c : columns)
        out << c.field + kGridSettingSep + c.caption + kGridSettingSep + QString::number(c.width);
    return out.join(kGridColumnSep);
}

// ------------------------------------------------------------------ TReport

TReport::TReport(TClientConnection *connection)
{
    SetTypeCode(1505);
    // ID 0 marks a report not stored yet, since Save inserts while the ID is 0 or below.
    SetID(0);
    // This is the date Insert stores unless something sets another.
    m_operateDate = QDateTime::currentDateTime();
    // Without a connection the object stays unconnected; the probe in ImportFromFile is built this
    // way.
    if (connection) {
        SetConnection(connection);
        Connect();
    }
}

void TReport::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QStringLiteral("SystemReports"));
}

QString TReport::SelectSql()
{
    // Ends in a space so that callers can append a WHERE clause. The left join keeps reports whose
    // operator has no BaseLinkMan row, with cOperator then NULL.
    return QStringLiteral("SELECT SystemReports.cID, SystemReports.cKey, SystemReports.cReportName, SystemReports.cReportDesc, "
                          "SystemReports.cSqlStatement, SystemReports.cCondition, SystemReports.cGridTitle, "
                          "SystemReports.cReportType, SystemReports.cRight, SystemReports.cActived, SystemReports.cDeleteFlag, "
                          "SystemReports.cOperatorID, SystemReports.cOperateDate, BaseLinkMan.cShow AS cOperator "
                          "FROM SystemReports LEFT OUTER JOIN BaseLinkMan ON SystemReports.cOperatorID = BaseLinkMan.cID ");
}

void TReport::LoadFromDataSet(TClientDataSet *ds, bool trimTexts)
{
    // Reads the current record of ds. The name, description, key and operator are always trimmed;
    // the SQL, condition and grid texts are trimmed only with trimTexts.
    const auto field = [ds](const char *name) { return ds->FieldByName(QString::fromLatin1(name)).AsString(); };
    SetID(ds->FieldByName(QStringLiteral("cID")).AsInteger());
    m_key = field("cKey").trimmed();
    SetDeleteFlag(ds->FieldByName(QStringLiteral("cDeleteFlag")).AsBoolean());
    m_reportName = field("cReportName").trimmed();
    m_reportDesc = field("cReportDesc").trimmed();
    m_sqlStatement = field("cSqlStatement");
    m_condition = field("cCondition");
    m_gridTitle = field("cGridTitle");
    if (trimTexts) {
        m_sqlStatement = m_sqlStatement.trimmed();
        m_condition = m_condition.trimmed();
        m_gridTitle = m_gridTitle.trimmed();
    }
    m_reportType = ds->FieldByName(QStringLiteral("cReportType")).AsInteger();
    m_operateDate = ds->FieldByName(QStringLiteral("cOperateDate")).AsDateTime();
    m_operator = field("cOperator").trimmed();
    m_operatorID = ds->FieldByName(QStringLiteral("cOperatorID")).AsInteger();
    m_right = ds->FieldByName(QStringLiteral("cRight")).AsInteger();
    m_actived = ds->FieldByName(QStringLiteral("cActived")).AsBoolean();
    // A report just loaded is not modified, so an Update right after it writes nothing.
    SetModified(false);
}

void TReport::Load()
{
    // Looks up by ID alone, so a row marked deleted still loads.
    OpenSql(SelectSql() + QStringLiteral("WHERE SystemReports.cID = :id"), {{QStringLiteral("id"), ID()}});
    if (DataSet()->Eof())
        SetID(-1);
    else
        LoadFromDataSet(DataSet(), false);
    DataSet()->Close();
}

int TReport::LoadByKey()
{
    // Only rows not marked deleted count; when there are several, the one with the lowest cID is
    // loaded.
    OpenSql(SelectSql() + QStringLiteral("WHERE SystemReports.cKey = :key AND SystemReports.cDeleteFlag = 0 ORDER BY SystemReports.cID"),
            {{QStringLiteral("key"), text(m_key)}});
    const int n = DataSet()->RecordCount();
    if (n == 0) {
        SetID(-1);
    } else {
        if (n > 1)
            Messages().Show(TMessageSink::Kind::Information, AppTitle(),
                            QStringLiteral("指定关键字的报表存在多于一个，将使用查询到符合的第一个报表"));
        LoadFromDataSet(DataSet(), false);
    }
    DataSet()->Close();
    // Returns the number of matching rows, 0 when there are none.
    return n;
}

// Shared by Insert and Update, which set their own command text first; Update also binds the id
// afterwards.
void TReport::bindColumns(const QDate &operateDate)
{
    TClientDataSet *ds = DataSet();
    ds->SetParam(QStringLiteral("name"), text(m_reportName));
    ds->SetParam(QStringLiteral("desc"), text(m_reportDesc));
    ds->SetParam(QStringLiteral("sql"), text(m_sqlStatement));
    ds->SetParam(QStringLiteral("cond"), text(m_condition));
    ds->SetParam(QStringLiteral("type"), m_reportType);
    ds->SetParam(QStringLiteral("deleted"), DeleteFlag());
    ds->SetParam(QStringLiteral("op"), m_operatorID);
    // The date comes from the caller: Insert passes the report's operate date and Update passes
    // today's date.
    ds->SetParam(QStringLiteral("date"), operateDate);
    ds->SetParam(QStringLiteral("right"), m_right);
    ds->SetParam(QStringLiteral("actived"), m_actived);
    ds->SetParam(QStringLiteral("key"), text(m_key));
    ds->SetParam(QStringLiteral("grid"), text(m_gridTitle));
}

void TReport::Insert()
{
    TClientDataSet *ds = DataSet();
    ds->Close();
    ds->SetCommandText(QStringLiteral("INSERT INTO SystemReports (cReportName, cReportDesc, cSqlStatement, cCondition, cReportType, "
                                      "cDeleteFlag, cOperatorID, cOperateDate, cRight, cActived, cKey, cGridTitle) VALUES (:name, :desc, "
                                      ":sql, :cond, :type, :deleted, :op, :date, :right, :actived, :key, :grid)"));
    bindColumns(m_operateDate.date());
    // ExecuteInsert returns the new cID, which becomes the report's ID so that later saves update
    // that row.
    SetID(int(ds->ExecuteInsert(QStringLiteral("cID"))));
    SetModified(false);
}

void TReport::Update()
{
    // An unmodified report is not written; ImportFromFile sets the flag so that its values reach
    // the row.
    if (!Modified())
        return;
    TClientDataSet *ds = DataSet();
    ds->Close();
    ds->SetCommandText(QStringLiteral("UPDATE SystemReports SET cReportName = :name, cReportDesc = :desc, cSqlStatement = :sql, "
                                      "cCondition = :cond, cReportType = :type, cDeleteFlag = :deleted, cOperatorID = :op, "
                                      "cOperateDate = :date, cRight = :right, cActived = :actived, cKey = :key, cGridTitle = :grid "
                                      "WHERE cID = :id"));
    bindColumns(QDate::currentDate());
    ds->SetParam(QStringLiteral("id"), ID());
    ds->Execute();
    SetModified(false);
}

void TReport::Delete()
{
    // Marks the row deleted rather than removing it, with the report's operator and operate date;
    // the ID stays as it was.
    ExecSql(QStringLiteral("UPDATE SystemReports SET cDeleteFlag = 1, cOperatorID = :op, cOperateDate = :date WHERE cID = :id"),
            {{QStringLiteral("op"), m_operatorID}, {QStringLiteral("date"), m_operateDate.date()}, {QStringLiteral("id"), ID()}});
    SetDeleteFlag(true);
}

bool TReport::Save()
{
    // A definition that can never run is not stored: its SQL could only be refused later.
    const QString problem = ReportDefinitionProblem(*this, Connection()->Dialect());
    // A refused definition throws EReportError before anything is written.
    if (!problem.isEmpty())
        throw EReportError(problem);
    // An ID of 0 or below inserts, as after the constructor; otherwise the existing row is
    // updated.
    if (ID() <= 0)
        Insert();
    else
        Update();
    return true;
}

QByteArray TReport::ReadTemplate(bool *exists)
{
    OpenSql(QStringLiteral("SELECT cID, cTemplate FROM SystemReports WHERE cID = :id"), {{QStringLiteral("id"), ID()}});
    // exists tells a missing row apart from a row whose template is empty; both return empty
    // bytes.
    const bool found = !DataSet()->Eof();
    const QByteArray bytes = found ? DataSet()->FieldByName(QStringLiteral("cTemplate")).AsBytes() : QByteArray();
    DataSet()->Close();
    if (exists)
        *exists = found;
    return bytes;
}

void TReport::SaveTemplate(const QByteArray &templateBytes)
{
    // FromXml runs first, so if it throws the column is not written.
    TReportTemplate::FromXml(templateBytes);
    ExecSql(QStringLiteral("UPDATE SystemReports SET cTemplate = :t WHERE cID = :id"),
            {{QStringLiteral("t"), templateBytes}, {QStringLiteral("id"), ID()}});
}

void TReport::Run(TReportEngine &report, TReportPrintMode mode, const TReportTemplate *whenUndesigned)
{
    bool exists = false;
    const QByteArray bytes = ReadTemplate(&exists);
    // A report with no row behind it (not saved yet, or gone in between) has nothing to print.
    if (!exists)
        return;
    // A stored template wins; a blank one gives way to whenUndesigned, and with neither the call
    // throws.
    if (!bytes.trimmed().isEmpty())
        report.LoadFromBytes(bytes);
    else if (whenUndesigned)
        report.SetTemplate(*whenUndesigned);
    else
        throw EReportError(QStringLiteral("报表“%1”还没有设计模板，无法打印。").arg(m_reportName));
    TReportOutput *shows = ReportOutput();
    // Only a preview, and only when the output asks for it, goes through TReportPreparation and
    // returns before PrepareReport.
    if (mode == TReportPrintMode::Preview && shows && shows->PreviewsWhileChecking()) {
        // The preview opens on what can be shown while the report's texts are checked.
        TReportPreparation preparation(report);
        preparation.SetTitle(m_reportName);
        preparation.Start();
        shows->PreviewChecking(preparation);
        return;
    }
    TPreparedReport prepared = report.PrepareReport();
    // An empty report name keeps the title the prepared report already has.
    if (!m_reportName.isEmpty())
        prepared.title = m_reportName;
    TReportOutput *output = ReportOutput();
    if (!output)
        throw EReportError(QStringLiteral("没有可用的报表预览窗口。"));
    // Any mode other than Preview prints.
    if (mode == TReportPrintMode::Preview)
        output->Preview(prepared);
    else
        output->Print(prepared);
}

QString TReport::DesignerCaption() const
{
    return QStringLiteral("报表设计 - ") + (m_reportName.isEmpty() ? QStringLiteral("报表") : m_reportName);
}

bool TReport::Design(TReportEngine &report, const TReportTemplate *whenUndesigned,
                     const std::function<void(const QByteArray &)> &storeTemplate)
{
    bool exists = false;
    const QByteArray bytes = ReadTemplate(&exists);
    // A missing row returns false without opening the designer; the designer is checked before the
    // template is loaded.
    if (!exists)
        return false;
    TReportDesigner *designer = ReportDesigner();
    if (!designer)
        throw EReportError(QStringLiteral("没有可用的报表设计窗口。"));
    if (!bytes.trimmed().isEmpty())
        report.LoadFromBytes(bytes);
    else if (whenUndesigned)
        report.SetTemplate(*whenUndesigned);
    else {
        // With no template and no fallback, the designer opens on an empty template named after
        // the report.
        TReportTemplate empty;
        empty.name = m_reportName;
        report.SetTemplate(empty);
    }
    // The designer gets the report's SQL and a save callback that runs SaveDesignedTemplate with
    // storeTemplate.
    designer->Design(report, DesignerCaption(),
                     [this, &storeTemplate](TReportEngine &designed) { return SaveDesignedTemplate(designed, storeTemplate); },
                     m_sqlStatement);
    return true;
}

TDesignSaveResult TReport::SaveDesignedTemplate(TReportEngine &report, const std::function<void(const QByteArray &)> &storeTemplate)
{
    // A template that cannot print is kept nowhere: the next print would only fail.
    try {
        // CheckTemplate runs before anything is saved; its expression error is thrown again with
        // DescribeTemplateError's text and the same position, band and object.
        report.CheckTemplate();
    } catch (const EReportExprError &e) {
        throw EReportExprError(DescribeTemplateError(report.Template(), e), e.Position(), e.Band(), e.Object());
    }
    const QByteArray bytes = report.SaveToBytes();
    const int answer = Messages().Ask(DesignerCaption(),
                                      QStringLiteral("要将报表保存回数据库吗？\r\n是：保存回数据库；\r\n否：另存为文件。"), true);
    // Yes stores the template in the database, through storeTemplate when one is given; No goes on
    // to save a file; any other answer cancels.
    if (answer == TMessageSink::Yes) {
        if (storeTemplate)
            storeTemplate(bytes);
        else
            SaveTemplate(bytes);
        return TDesignSaveResult::Database;
    }
    if (answer != TMessageSink::No)
        return TDesignSaveResult::Cancelled;
    TReportDesigner *designer = ReportDesigner();
    // With no designer, or no file chosen, nothing is written.
    const QString chosen = designer ? designer->ChooseTemplateFile(DesignerCaption(), FileBaseName() + QStringLiteral(".frf")) : QString();
    if (chosen.isEmpty())
        return TDesignSaveResult::Cancelled;
    const QFileInfo info(chosen);
    // The extension is always .frf: a chosen "a.b.txt" is written as "a.b.frf" in the same folder.
    const QString path = info.dir().filePath(info.completeBaseName() + QStringLiteral(".frf"));
    QSaveFile file(path);
    // A short write counts as a failure, and commit replaces the file only when everything was
    // written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EReportError(QStringLiteral("无法写入文件：") + path);
    Messages().Show(TMessageSink::Kind::Information, DesignerCaption(), QStringLiteral("报表已成功保存为指定文件！"));
    return TDesignSaveResult::File;
}

QString TReport::FileBaseName() const
{
    QString name;
    for (const QChar c : m_reportName) {
        // Control characters and the characters reserved in file names become "_".
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    // Leading dots go first, then surrounding spaces: ".. x" becomes "x", and a name left empty
    // becomes "report".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("report") : name;
}

int TReport::ExportToFolder(const QString &folder, bool overwrite, const QString &baseName)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw EReportError(QStringLiteral("无法创建文件夹：") + folder);
    const QDir dir(folder);
    const QString base = baseName.isEmpty() ? FileBaseName() : baseName;
    // The template and the description share one base name, as base.Rpt and base.Rpi.
    const QString templateFile = base + QStringLiteral(".Rpt");

    bool exists = false;
    const QByteArray bytes = ReadTemplate(&exists);
    // With no row, nothing is written and 0 is returned.
    if (!exists)
        return 0;
    // kept is true when the user declined to overwrite. An empty template is still written, as a
    // file with no bytes.
    bool kept = !writeFileAsked(dir.filePath(templateFile), bytes, overwrite,
                                QStringLiteral("在当前目录存在与导出报表模板文件同名的文件，确认覆盖原有文件吗？"));

    QString xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    // No document start is written, so the declaration prepended below is the only one, and it
    // names GB2312 to match encodeGb.
    w.writeStartElement(QStringLiteral("Report"));
    w.writeAttribute(QStringLiteral("ReportTypeID"), QString::number(m_reportType));
    w.writeAttribute(QStringLiteral("Right"), QString::number(m_right));
    // Written as True or False; ImportFromFile reads it back ignoring letter case.
    w.writeAttribute(QStringLiteral("Actived"), m_actived ? QStringLiteral("True") : QStringLiteral("False"));
    w.writeTextElement(QStringLiteral("ReportKey"), m_key);
    w.writeTextElement(QStringLiteral("ReportName"), m_reportName);
    w.writeTextElement(QStringLiteral("ReportDesc"), m_reportDesc);
    w.writeTextElement(QStringLiteral("SqlStatement"), m_sqlStatement);
    w.writeTextElement(QStringLiteral("Condition"), m_condition);
    w.writeTextElement(QStringLiteral("TemplateFile"), templateFile);
    w.writeTextElement(QStringLiteral("GridTitle"), m_gridTitle);
    w.writeEndElement();
    const QByteArray description = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n" + encodeGb(xml) + "\n";
    kept |= !writeFileAsked(dir.filePath(base + QStringLiteral(".Rpi")), description, overwrite,
                            QStringLiteral("在当前目录存在与导出报表信息文件同名的文件，确认覆盖原有文件吗？"));
    // Returns 1 when either file was kept rather than overwritten, and 0 when both were written.
    return kept ? 1 : 0;
}

int TReport::ImportFromFile(const QString &descriptionPath)
{
    const QFileInfo info(descriptionPath);
    if (!info.isFile())
        throw EReportError(QStringLiteral("指定的报表信息文件不存在！\r\n") + descriptionPath);
    QFile f(descriptionPath);
    // A file over kMaxTemplateFile is refused before it is read.
    if (info.size() > kMaxTemplateFile || !f.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("报表信息文件无法读取：") + descriptionPath);
    // decodeDeclared turns the bytes into text by the byte order mark or the declared encoding, so
    // a GB2312 export reads back correctly.
    QXmlStreamReader xml(decodeDeclared(f.readAll()));
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Report"))
        throw EReportError(QStringLiteral("不是报表信息文件：") + descriptionPath);
    const auto attrs = xml.attributes();
    // Missing or non-numeric attributes read as 0.
    const int type = attrs.value(QLatin1String("ReportTypeID")).toInt();
    const int right = attrs.value(QLatin1String("Right")).toInt();
    const bool actived = attrs.value(QLatin1String("Actived")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    QHash<QString, QString> values;
    // Each child element of Report is kept by name; a later element with the same name replaces an
    // earlier one, and names not looked up below are ignored.
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        values.insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    if (xml.hasError())
        throw EReportError(QStringLiteral("报表信息文件无法读取（第 %1 行）：%2").arg(xml.lineNumber()).arg(xml.errorString()));

    // Refused before anything of this report changes, so that a refused file leaves the
    // report as it was.
    TReport probe;
    // Only the SQL and the condition are put on the probe before the check.
    probe.SetSqlStatement(values.value(QStringLiteral("SqlStatement")));
    probe.SetCondition(values.value(QStringLiteral("Condition")));
    const QString problem = ReportDefinitionProblem(probe, Connection()->Dialect());
    if (!problem.isEmpty())
        throw EReportError(problem);

    // The template must be one of ours before anything is stored: an import either brings the
    // whole definition or nothing. Only a file beside the description is read.
    QByteArray templateBytes;
    // fileName() drops any folder the description names, so "../x.Rpt" is looked for as "x.Rpt"
    // beside the description.
    const QString templateName = QFileInfo(values.value(QStringLiteral("TemplateFile")).trimmed()).fileName();
    QFileInfo templateInfo(info.dir().filePath(templateName));
    if (!templateName.isEmpty() && !templateInfo.isFile()) {
        // File pairs written on a system that ignores letter case may name "Report.Rpt" for a
        // file stored as "REPORT.RPT".
        QStringList found;
        for (const QString &entry : info.dir().entryList(QDir::Files))
            if (entry.compare(templateName, Qt::CaseInsensitive) == 0)
                found << entry;
        // Used only when exactly one file matches; with none or several, the import goes on
        // without a template.
        if (found.size() == 1)
            templateInfo.setFile(info.dir().filePath(found.first()));
    }
    bool hasTemplate = !templateName.isEmpty() && templateInfo.isFile();
    if (hasTemplate) {
        QFile t(templateInfo.filePath());
        // The template has the same size limit as the description.
        if (templateInfo.size() > kMaxTemplateFile || !t.open(QIODevice::ReadOnly))
            throw EReportError(QStringLiteral("报表模板文件无法读取：") + templateInfo.filePath());
        templateBytes = t.readAll();
        // A report exported before it was designed writes an empty template file: its
        // definition comes alone, as without the file.
        hasTemplate = !templateBytes.trimmed().isEmpty();
        if (hasTemplate)
            TReportTemplate::FromXml(templateBytes);
    }

    SetReportType(type);
    SetRight(right);
    SetActived(actived);
    SetReportName(values.value(QStringLiteral("ReportName")));
    SetReportDesc(values.value(QStringLiteral("ReportDesc")));
    SetSqlStatement(values.value(QStringLiteral("SqlStatement")));
    SetCondition(values.value(QStringLiteral("Condition")));
    SetKey(values.value(QStringLiteral("ReportKey")));
    SetGridTitle(values.value(QStringLiteral("GridTitle")));
    // Forces Save to write even when the values equal what was loaded.
    SetModified(true);

    // Save and SaveTemplate run under one transaction guard; an exception before Commit leaves it
    // uncommitted.
    TTransactionGuard guard(Connection());
    // With an ID of 0 or below the import adds a new report; otherwise it replaces this report's
    // row.
    Save();
    if (hasTemplate)
        SaveTemplate(templateBytes);
    guard.Commit();
    // Returns 0 whenever nothing threw.
    return 0;
}
