// The program's side of bench_foodimport: one import of a workbook into the database that a home
// folder's configuration names, in a process of its own, from its start (connecting to the
// database) to its end, along the operator's path: the nutrient form opens on the table as it
// stands, its import button asks whether to replace the table (answered yes), the file dialog
// takes the workbook, the import runs under the form's progress dialog, the grid shows the table
// again and "导入完毕" is said; the process ends once the grid is painted (its first screen: the
// list reads the rest on the event loop while the operator works on). It links only the
// program's own libraries: the bench that starts it holds the test support and the workbook
// writer, which the program does not load.
//
//   bench_foodimport_side <home folder> <workbook>
//
// Prints the number of foods the table holds once the grid is painted.
#include "uTDataService.h"
#include "uTFoodElement.h"
#include "uTHeap.h"
#include "uTMessages.h"
#include "uTqrInifile.h"
#include "uTvxEngine.h"
#include "wFoodElementManager.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMetaObject>
#include <QTextStream>
#include <cstdio>

namespace {

//! Answers the import's question yes and keeps what the form says afterwards.
class TBenchSink : public TMessageSink
{
public:
    void Show(Kind kind, const QString &, const QString &text) override
    {
        said << text;
        if (kind != Kind::Information)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    int Ask(const QString &, const QString &, bool) override { return Yes; }
    QStringList said;
};

//! Chooses the workbook in the form's file dialog as soon as the dialog shows.
class TChooseFile : public QObject
{
public:
    explicit TChooseFile(const QString &file) : m_file(file) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QFileDialog *>(watched)) {
                QMetaObject::invokeMethod(
                    dialog,
                    [dialog, file = m_file] {
                        dialog->selectFile(file);
                        static_cast<QDialog *>(dialog)->accept();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    QString m_file;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator set as the program sets it at its start.
    ConfigureHeap();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_foodimport_side <home folder> <workbook>\n");
        return 2;
    }
    const QString home = args[1];
    qputenv("KVS_HOME", QFile::encodeName(home));
    TvxEngine engine({}, std::make_unique<TqrInifile>(home + QStringLiteral("/kvs.cfg")));
    if (!engine.Connection()->Connected()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(engine.ConnectError()));
        return 1;
    }
    engine.InitServices();
    auto sink = std::make_unique<TBenchSink>();
    TBenchSink *said = sink.get();
    InstallMessageSink(std::move(sink));
    TChooseFile chooser(args[2]);
    app.installEventFilter(&chooser);

    TfmFoodElementManager form;
    form.resize(1366, 700);
    form.TakeManager(engine.NewObject<TFoodElementManager>());
    form.show();
    form.btnImportClick();
    TvxStringGrid *grid = form.findChild<TvxStringGrid *>();
    grid->viewport()->repaint();
    if (said->said.isEmpty() || !said->said.last().contains(QStringLiteral("导入完毕"))) {
        std::fprintf(stderr, "the import did not finish: %s\n", qPrintable(said->said.join(QLatin1Char('\n'))));
        return 1;
    }
    TClientDataSet count(engine.Connection());
    count.SetCommandText(QStringLiteral("SELECT COUNT(*) AS n FROM TFoodElement"));
    count.Open();
    QTextStream(stdout) << count.FieldByName(QStringLiteral("n")).AsString() << Qt::endl;
    return 0;
}
