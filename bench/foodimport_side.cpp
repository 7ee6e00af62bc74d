// The program's side of bench_foodimport: one import of a workbook into the database that a home
// folder's configuration names, in a process of its own. The process sets itself up as the
// program does at its start, logs the operator in and opens the module window 基础信息 as the
// program's state change does; the window opens its first function, the nutrient form, on the
// table as it stands (its first screen shown; the import stops the reading of the rest), as the
// operator finds it when they come to import. Then the operator's path is timed on a monotonic
// clock, from the mouse click on 导入 to the grid painted beside "导入完毕": the question
// (answered 是 by a click), the file dialog (the workbook chosen, 打开 clicked), the import under
// the form's progress dialog, the grid showing the table again, and the "导入完毕" box, which is
// closed once it and the grid are painted. The messages are the program's own message boxes. It
// links only the program's own libraries: the bench that starts it holds the test support and the
// workbook writer, which the program does not load.
//
//   bench_foodimport_side <home folder> <workbook> <account> <password>
//
// Prints the number of foods the table holds after the import, then the milliseconds from the
// click to the paint.
#include "uTAppController.h"
#include "uTDataService.h"
#include "uTEngine.h"
#include "uTHeap.h"
#include "uTLocalService.h"
#include "uTLocalTime.h"
#include "uTMessages.h"
#include "uTSystemUtilities.h"
#include "uTqrInifile.h"
#include "wDialogMessages.h"
#include "wFoodElementManager.h"
#include "wLocalUIService.h"
#include "wProgramSetup.h"
#include "wSubBaseService.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

//! The operator's hand on the import's windows: answers the question 是, chooses the workbook,
//! and stops the clock once "导入完毕" and the grid reloaded beside it are painted.
class TOperator : public QObject
{
public:
    TOperator(const QString &file, QWidget *gridViewport, const QElapsedTimer &clock)
        : m_file(file), m_grid(gridViewport), m_clock(clock)
    {
    }

    //! Milliseconds from the click to the paint; negative until then.
    double elapsed = -1;
    QString said;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                said = box->text();
                if (box->icon() == QMessageBox::Question)
                    later([box] { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); });
                else if (said.contains(QStringLiteral("导入完毕")))
                    m_done = box;
                else
                    later([box] { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); });
            } else if (auto *dialog = qobject_cast<QFileDialog *>(watched)) {
                later([dialog, file = m_file] {
                    dialog->selectFile(file);
                    auto *buttons = dialog->findChild<QDialogButtonBox *>();
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
                });
            }
            break;
        case QEvent::Hide:
            // The import has run: the grid shows the table again from here on.
            if (qobject_cast<QProgressDialog *>(watched))
                m_gridPainted = false;
            break;
        case QEvent::Paint:
            if (watched == m_grid)
                m_gridPainted = true;
            else if (watched == m_done)
                m_donePainted = true;
            if (m_gridPainted && m_donePainted && elapsed < 0) {
                elapsed = double(m_clock.nsecsElapsed()) / 1e6;
                later([box = m_done] { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    //! A step taken once the window has shown, as a hand takes it.
    void later(std::function<void()> step) { QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection); }

    QString m_file;
    QWidget *m_grid;
    const QElapsedTimer &m_clock;
    QMessageBox *m_done = nullptr;
    bool m_gridPainted = false;
    bool m_donePainted = false;
};

//! Finds the nutrient form once its grid has painted in the module window.
class TFirstScreen : public QObject
{
public:
    TfmFoodElementManager *form = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !form && qobject_cast<TvxStringGrid *>(watched->parent()))
            for (QObject *up = watched->parent(); up && !form; up = up->parent())
                form = qobject_cast<TfmFoodElementManager *>(up);
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator and the local time zone set as the program sets them at its start.
    ConfigureHeap();
    ConfigureLocalTime();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: bench_foodimport_side <home folder> <workbook> <account> <password>\n");
        return 2;
    }
    const QString home = args[1];
    qputenv("KVS_HOME", QFile::encodeName(home));
    // As the program sets itself up at its start.
    QTranslator qtTexts;
    SetUpAsTheProgram(qtTexts);
    TAppController controller(std::make_unique<TqrInifile>(home + QStringLiteral("/kvs.cfg")));
    controller.Initialize();
    if (!Engine->Connection()->Connected()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(Engine->ConnectError()));
        return 1;
    }
    if (const auto login = SystemUtilities->GetLocalService()->Login(args[3], args[4]); login->Code != 0) {
        std::fprintf(stderr, "the login was refused\n");
        return 1;
    }
    // A path that stops on its way would otherwise wait for a hand that never comes.
    QTimer::singleShot(600000, [] {
        std::fprintf(stderr, "the import did not come to its end within ten minutes\n");
        std::_Exit(1);
    });

    // Once the module window shows the nutrient form's first screen, the operator clicks 导入.
    // The window's modal loop is left as it runs: closing it returns the program to the home
    // window, which is not part of the path.
    TFirstScreen firstScreen;
    app.installEventFilter(&firstScreen);
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!firstScreen.form)
            return;
        poll.stop();
        app.removeEventFilter(&firstScreen);
        TfmFoodElementManager *form = firstScreen.form;
        // The window maximized over a screen of 1366x768, as the operator's, where the offscreen
        // screen is smaller.
        QWidget *module = form->window();
        module->setWindowState(Qt::WindowNoState);
        module->setGeometry(0, 0, 1366, 768);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        TvxStringGrid *grid = form->findChild<TvxStringGrid *>();
        auto *import = form->findChild<QToolButton *>(QStringLiteral("btnImport"));
        QElapsedTimer clock;
        TOperator hand(args[2], grid->viewport(), clock);
        app.installEventFilter(&hand);
        clock.start();
        QTest::mouseClick(import, Qt::LeftButton);
        app.removeEventFilter(&hand);
        if (hand.elapsed < 0 || !hand.said.contains(QStringLiteral("导入完毕"))) {
            std::fprintf(stderr, "the import did not finish: %s\n", qPrintable(hand.said));
            std::_Exit(1);
        }
        TClientDataSet count(Engine->Connection());
        count.SetCommandText(QStringLiteral("SELECT COUNT(*) AS n FROM TFoodElement"));
        count.Open();
        QTextStream(stdout) << count.FieldByName(QStringLiteral("n")).AsString() << '\n'
                            << QString::number(hand.elapsed, 'f', 1) << Qt::endl;
        std::_Exit(0);
    });
    poll.start();
    TLocalUIService::Instance()->ShowBaseInfoModule();
    std::fprintf(stderr, "the module window closed before the import\n");
    return 1;
}
