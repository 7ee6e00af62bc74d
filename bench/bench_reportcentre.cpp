// The report centre with a 10,000-row report on the embedded database. What the operator waits
// for: from "查询" to a painted result grid (the three queries run read-only into new datasets,
// the grid model reset, the view painted), and from "save as xlsx" in the preview to the closed
// workbook (the page model of the report written by the export). Anchors, alternated with them
// in the same process: the same SELECT read row by row with QSqlQuery into a QStandardItemModel
// shown in a plain QTableView, and libxlsxwriter alone writing the same cells.
// Goals: query to grid under 1 s; xlsx under 2 s.
#include "BenchSupport.h"
#include "TestSupport.h"
#include "uTConditionPanelManager.h"
#include "uTReportData.h"
#include "uTReportEngine.h"
#include "uTReportExport.h"
#include "uTReportManager.h"
#include "wReportManageForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <xlsxwriter.h>

namespace {

// Both the number of rows inserted and the row count the grid must show for main to exit with 0.
constexpr int kRows = 10000;
constexpr int kRuns = 7;
// Shared by the anchor grid and the report definition, so both sides read the same rows in the
// same order.
const QString kSelect = QStringLiteral("SELECT cPatientCode, cName, cGender, cBirth, cCaseNo, cTel, cWeight FROM TPatientInfo ORDER BY cPatientCode");



// Inserts kRows patients through one prepared insert, rebinding every parameter per row, all under
// a single transaction committed after the loop.
void fill(TTestDatabase &db)
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢");
    TTransactionGuard guard(db.connection());
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender, cBirth, cCaseNo, cTel, cWeight) "
                                     "VALUES (:code, :name, :gender, :birth, :caseNo, :tel, :weight)"));
    for (int i = 1; i <= kRows; ++i) {
        // Codes are zero-padded to ten digits so ORDER BY cPatientCode, comparing text, follows
        // the numbers: 7 becomes 0000000007, ahead of 0000000010.
        ds.SetParam(QStringLiteral("code"), QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
        // The surname cycles through the list by i modulo its length, so i = 1 takes the second
        // character and names repeat surnames every list length.
        ds.SetParam(QStringLiteral("name"), surnames.at(i % surnames.size()) + QStringLiteral("病员%1").arg(i));
        ds.SetParam(QStringLiteral("gender"), i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        ds.SetParam(QStringLiteral("birth"), QDate(1940, 1, 1).addDays(i));
        ds.SetParam(QStringLiteral("caseNo"), QStringLiteral("ZY%1").arg(i));
        // The last four digits are zero-padded: i = 42 gives 13800000042; from i = 10000 the
        // number grows by one digit.
        ds.SetParam(QStringLiteral("tel"), QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
        // Weights cycle from 45.0 to 84.9 in steps of 0.1: i = 399 gives 84.9 and i = 400 starts
        // again at 45.0.
        ds.SetParam(QStringLiteral("weight"), 45.0 + (i % 400) / 10.0);
        ds.Execute();
    }
    guard.Commit();
}

// Builds a new model on each run, parented to the view, fills it row by row and swaps it in.
void anchorGrid(TTestDatabase &db, QTableView &view)
{
    auto *model = new QStandardItemModel(&view);
    QSqlQuery q(db.connection()->Database());
    // Forward-only lets the driver drop each row once read, as the loop never steps back.
    q.setForwardOnly(true);
    q.exec(kSelect);
    // The column count comes from the result record, and every value is stored as its string form.
    const int columns = q.record().count();
    model->setColumnCount(columns);
    while (q.next()) {
        QList<QStandardItem *> row;
        for (int c = 0; c < columns; ++c)
            row << new QStandardItem(q.value(c).toString());
        model->appendRow(row);
    }
    QAbstractItemModel *old = view.model();
    view.setModel(model);
    // The previous model is deleted only after setModel has moved the view onto the new one, so
    // runs do not pile up models.
    delete old;
    // Grabbing paints the view into a pixmap, so the timing ends with the grid painted rather than
    // only filled.
    view.grab();
}

// Writes each cell of the dataset from row 0 with no header row, numbers as numbers and all else
// as UTF-8 strings; the file is completed by workbook_close.
void anchorXlsx(const TClientDataSet &rows, const QString &file)
{
    lxw_workbook *book = workbook_new(file.toLocal8Bit().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.RecordCount(); ++r) {
        for (int c = 0; c < rows.FieldCount(); ++c) {
            const QVariant v = rows.Value(r, c);
            if (IsNumberValue(v))
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
        }
    }
    workbook_close(book);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    TTestDatabase db;
    fill(db);
    TConditionPanelManager kinds;
    RegisterStandardConditionKinds(kinds);
    // The global points at a local object, so it is cleared again before main returns and kinds is
    // destroyed.
    ConditionPanelManager = &kinds;

    TReport definition(db.connection());
    definition.SetKey(QStringLiteral("Bench"));
    definition.SetReportName(QStringLiteral("病员名单"));
    definition.SetSqlStatement(kSelect + QStringLiteral("</m></d></s>"));
    // Each column is field, caption and width joined by <GRIDSETTING>, columns joined by
    // <GRIDTITLE>; cGender, for example, shows as 性别 at width 40.
    definition.SetGridTitle(QStringLiteral("cPatientCode<GRIDSETTING>编号<GRIDSETTING>90<GRIDTITLE>cName<GRIDSETTING>姓名<GRIDSETTING>90"
                                           "<GRIDTITLE>cGender<GRIDSETTING>性别<GRIDSETTING>40<GRIDTITLE>cBirth<GRIDSETTING>出生日期<GRIDSETTING>90"
                                           "<GRIDTITLE>cCaseNo<GRIDSETTING>住院号<GRIDSETTING>80<GRIDTITLE>cTel<GRIDSETTING>电话<GRIDSETTING>100"
                                           "<GRIDTITLE>cWeight<GRIDSETTING>体重<GRIDSETTING>60"));
    definition.SetRight(rrAdmin);
    // Saved so that LoadReports finds it and ReportByID can return it by its ID.
    definition.Save();

    auto manager = TReportManager::CreateWithCompanyName(QStringLiteral("市第一人民医院"));
    manager->SetConnection(db.connection());
    manager->Connect();
    manager->SetRole(rrAdmin);
    manager->LoadReports();
    TfmReportManageForm form(manager.get(), TfmReportManageForm::Runner, {});
    form.resize(1200, 800);
    form.show();
    form.SetReport(manager->ReportByID(definition.ID()));
    // The button and grid are looked up by object name inside the form.
    auto *query = form.findChild<QAbstractButton *>(QStringLiteral("btnQuery"));
    auto *grid = form.findChild<QTableView *>(QStringLiteral("grdQuery"));
    QTableView anchorView;
    anchorView.resize(1200, 800);
    anchorView.show();

    const TLoadSpan load;
    TStats ours{{}, 1}, anchor{{}, 1};
    for (int run = 0; run < kRuns; ++run) {
        // Each run times the anchor first and then the form, on the same database.
        anchor.add(timed([&] { anchorGrid(db, anchorView); }));
        ours.add(timed([&] {
            query->click();
            // Grabbing after the click makes the timed span end with the result grid painted.
            grid->grab();
        }));
    }
    // Rows the grid holds after the last run; compared with kRows for the exit status.
    const int shown = form.GridModel()->rowCount();

    // The preview's page model, then the workbook written from it.
    const TReportTemplate plain = GridReportTemplate(definition.ReportName(), form.GridModel()->Columns());
    TReportEngine engine;
    engine.SetTemplate(plain);
    form.Data().BindTo(engine);
    // The page model is prepared once, outside the timed loop, so the xlsx timing covers only the
    // export.
    const TPreparedReport prepared = engine.PrepareReport();
    QTemporaryDir dir;
    TStats xlsx{{}, 1}, xlsxAnchor{{}, 1};
    for (int run = 0; run < kRuns; ++run) {
        // The anchor writes the master dataset the form holds, the rows behind the report.
        xlsxAnchor.add(timed([&] { anchorXlsx(*form.Data().Master(), dir.filePath(QStringLiteral("anchor.xlsx"))); }));
        xlsx.add(timed([&] { ExportReport(prepared, TReportExportFormat::Xlsx, dir.filePath(QStringLiteral("report.xlsx"))); }));
    }

    out << "rows: " << shown << ", pages: " << prepared.PageCount() << Qt::endl;
    out << "查询 to a painted grid (min / median / max of " << kRuns << "): " << ours.text() << " (goal < 1000 ms)" << Qt::endl;
    out << "anchor, QSqlQuery into a QStandardItemModel and a painted QTableView: " << anchor.text() << Qt::endl;
    out << "preview saved as xlsx (min / median / max of " << kRuns << "): " << xlsx.text() << " (goal < 2000 ms)" << Qt::endl;
    out << "anchor, libxlsxwriter writing the same cells: " << xlsxAnchor.text() << Qt::endl;
    out << load.text() << Qt::endl;
    ConditionPanelManager = nullptr;
    return shown == kRows ? 0 : 1;
}
