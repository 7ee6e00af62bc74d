// Start-up to the login window on the screen, and a login to the home window on the screen,
// on the embedded database: wall time and peak memory over several runs of the program's
// start-up in a fresh process each.
//
//   bench_wLoginWindow [runs]      (run it under xvfb-run for the X11 platform)
//
// Each run is a child process (this program with --child) that starts the shell as the
// program does, reports when the login window is exposed, logs in, and reports when the home
// window is exposed; the parent times the child from its start and reads the child's peak
// resident memory (VmHWM).
#include "uTAppController.h"
#include "uTEngine.h"
#include "uTFirstAdministrator.h"
#include "uTMessages.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "dwHome.h"
#include "dwLogin.h"
#include "wLocalUIService.h"
#include "wSubBaseService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace {

const char *kAccount = "bench";
const char *kPassword = "bench-pw-1";

//! Messages go to standard error: a benchmark run must never wait for a click.
class TStderrSink : public TMessageSink
{
public:
    void Show(Kind, const QString &caption, const QString &text) override
    {
        QTextStream(stderr) << caption << ": " << text << Qt::endl;
    }
    int Ask(const QString &, const QString &, bool) override { return No; }
};

long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool exposed(QWidget *w)
{
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

int runChild(int argc, char *argv[], bool prepare)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvs"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    InstallMessageSink(std::make_unique<TStderrSink>());
    TSystemUtilities::SetWindowServiceFactory([] { return std::make_unique<TLocalUIService>(); });
    TSystemUtilities::SetBaseServiceFactory([] { return std::make_unique<TSubBaseService>(); });
    int rc = 0;
    {
        TAppController controller;
        controller.Initialize();
        if (prepare) {
            FirstAdministrator::Create(Engine->Connection(), QString::fromLatin1(kAccount), QString::fromLatin1(kPassword));
        } else {
            QTextStream out(stdout);
            bool loginSeen = false;
            QElapsedTimer loginClock;
            QTimer poll;
            poll.setInterval(1);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                TLocalUIService *ui = TLocalUIService::Instance();
                if (!ui)
                    return;
                if (!loginSeen && exposed(ui->LoginWindow())) {
                    loginSeen = true;
                    out << "LOGIN " << peakKb() << Qt::endl;
                    TdwLogin *login = ui->LoginWindow();
                    login->AccountEdit()->setText(QString::fromLatin1(kAccount));
                    login->PasswordEdit()->setText(QString::fromLatin1(kPassword));
                    loginClock.start();
                    login->DoLogin();
                } else if (loginSeen && exposed(ui->HomeWindow())) {
                    out << "HOME " << loginClock.nsecsElapsed() / 1000 << ' ' << peakKb() << Qt::endl;
                    poll.stop();
                    QCoreApplication::exit(0);
                }
            });
            poll.start();
            QTimer::singleShot(30000, [&] {
                rc = 3;
                QCoreApplication::exit(3);
            });
            controller.toState(asStateStart);
            QApplication::exec();
        }
    }
    ShutdownLocalLog();
    return rc;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "--prepare") == 0)
        return runChild(argc, argv, true);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVS_HOME"), home.path());
    QTextStream out(stdout);

    auto child = [&](const QString &mode, QProcess &p) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {mode});
    };
    {
        QProcess p;
        child(QStringLiteral("--prepare"), p);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            out << "preparing the database failed" << Qt::endl;
            return 1;
        }
    }

    QList<double> startMs, loginMs, startMb, homeMb;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QElapsedTimer wall;
        wall.start();
        child(QStringLiteral("--child"), p);
        double loginShown = -1;
        while (p.state() != QProcess::NotRunning || p.canReadLine()) {
            if (!p.canReadLine() && !p.waitForReadyRead(30000))
                break;
            while (p.canReadLine()) {
                const QList<QByteArray> parts = p.readLine().trimmed().split(' ');
                if (parts.value(0) == "LOGIN") {
                    loginShown = wall.nsecsElapsed() / 1e6;
                    startMs << loginShown;
                    startMb << parts.value(1).toDouble() / 1024;
                } else if (parts.value(0) == "HOME") {
                    loginMs << parts.value(1).toDouble() / 1000;
                    homeMb << parts.value(2).toDouble() / 1024;
                }
            }
        }
        p.waitForFinished(10000);
        if (loginShown < 0 || p.exitCode() != 0) {
            out << "run " << i + 1 << " failed" << Qt::endl;
            return 1;
        }
    }
    auto line = [&](const char *what, const QList<double> &v, const char *unit) {
        out << qSetFieldWidth(34) << Qt::left << what << qSetFieldWidth(0) << QStringLiteral("median %1 %4, min %2, max %3")
                   .arg(median(v), 0, 'f', 1).arg(*std::min_element(v.begin(), v.end()), 0, 'f', 1)
                   .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 1).arg(QString::fromLatin1(unit))
            << Qt::endl;
    };
    out << runs << " runs on the embedded database, platform " << qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")) << Qt::endl;
    line("start to login window shown", startMs, "ms");
    line("peak memory at the login window", startMb, "MB");
    line("login to home window shown", loginMs, "ms");
    line("peak memory at the home window", homeMb, "MB");
    out << "goal: login window under 1000 ms and under 150 MB" << Qt::endl;
    return 0;
}
