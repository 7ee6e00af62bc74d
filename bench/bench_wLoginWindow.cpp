// The program's own binary as the user meets it, on the embedded database and the X display of
// the environment (run it under xvfb-run, or with DISPLAY set; with or without a window manager):
// over several runs, each a fresh process of the program,
//   - from the start to the login window mapped (goal: under 1000 ms), and the peak memory then
//     (goal: under 150 MB);
//   - from Enter in the password box to the home window mapped (goal: under 400 ms), beside the
//     anchor of the password check alone (the stored hash verified as the login verifies it);
//   - the peak memory at the home window.
// The account and the password are typed and Enter pressed as key events sent through the X
// server to the program's window, the window's mapping is seen on the X server, and the peak
// memory is read from the program's /proc entry; the runs and the password checks alternate.
//
//   bench_wLoginWindow [runs]
#include "BenchSupport.h"
#include "uTPasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

const char *kAccount = "bench";
const char *kPassword = "bench-pw-1";

//! The X server as the benchmark sees it: top-level windows being mapped, and key events sent.
class TDisplay
{
public:
    TDisplay()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        // The key map: which key code gives each key symbol unshifted.
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map =
            xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, xcb_keycode_t(first), uint8_t(count)), nullptr);
        if (map) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count; ++k) {
                const xcb_keysym_t sym = syms[k * map->keysyms_per_keycode];
                if (sym && !m_codes.contains(sym))
                    m_codes.insert(sym, xcb_keycode_t(first + k));
            }
            free(map);
        }
        const char *pidName = "_NET_WM_PID";
        if (xcb_intern_atom_reply_t *a = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(pidName)), pidName), nullptr)) {
            m_pidAtom = a->atom;
            free(a);
        }
        xcb_flush(m_c);
        m_ok = m_pidAtom != XCB_ATOM_NONE;
    }
    ~TDisplay() { xcb_disconnect(m_c); }
    bool Ok() const { return m_ok; }

    //! Waits for a window of the process other than the one given to be mapped, and answers it;
    //! 0 at the time-out. Under a window manager the top-level window mapped is the manager's
    //! frame, and the program's window is inside it: the window of the process is looked for
    //! among the mapped window and its descendants by its _NET_WM_PID.
    xcb_window_t WaitForMap(xcb_window_t other, uint32_t pid, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        QList<xcb_window_t> mapped;
        while (clock.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
                if ((e->response_type & ~0x80) == XCB_MAP_NOTIFY && !m->override_redirect)
                    mapped.append(m->window);
                free(e);
            }
            // A frame may be mapped before the manager has put the program's window in it.
            for (const xcb_window_t w : std::as_const(mapped)) {
                const xcb_window_t client = WindowOf(w, pid);
                if (client && client != other)
                    return client;
            }
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, 5);
        }
        return 0;
    }

    //! Sends the key (a key symbol: Latin-1 characters are their own) to the window, pressed and
    //! released.
    void Key(xcb_window_t window, xcb_keysym_t sym, uint16_t modifiers = 0)
    {
        xcb_key_press_event_t e{};
        e.state = modifiers;
        e.detail = m_codes.value(sym);
        e.time = XCB_CURRENT_TIME;
        e.root = m_root;
        e.event = window;
        e.child = XCB_NONE;
        e.same_screen = 1;
        e.response_type = XCB_KEY_PRESS;
        xcb_send_event(m_c, false, window, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char *>(&e));
        e.response_type = XCB_KEY_RELEASE;
        xcb_send_event(m_c, false, window, XCB_EVENT_MASK_KEY_RELEASE, reinterpret_cast<const char *>(&e));
        xcb_flush(m_c);
    }
    void Type(xcb_window_t window, const char *text)
    {
        for (const char *p = text; *p; ++p)
            Key(window, xcb_keysym_t(uchar(*p)));
    }
    static constexpr xcb_keysym_t kReturn = 0xff0d;

    //! The window's size, "width x height".
    QString Size(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        const QString size = g ? QStringLiteral("%1 x %2").arg(g->width).arg(g->height) : QStringLiteral("unknown");
        free(g);
        return size;
    }

private:
    //! The window, or the first of its descendants, that the process made; 0 when none.
    xcb_window_t WindowOf(xcb_window_t window, uint32_t pid)
    {
        xcb_get_property_reply_t *p =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool ours = p && xcb_get_property_value_length(p) == 4 && *static_cast<uint32_t *>(xcb_get_property_value(p)) == pid;
        free(p);
        if (ours)
            return window;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr);
        xcb_window_t found = 0;
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
                found = WindowOf(children[i], pid);
            free(tree);
        }
        return found;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_window_t m_root = 0;
    QHash<xcb_keysym_t, xcb_keycode_t> m_codes;
    bool m_ok = false;
};

double peakMb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
    QTextStream out(stdout);
    const QString program = QStringLiteral(KVS_PROGRAM);
    TDisplay display;
    if (!display.Ok()) {
        out << "no X display: run it under xvfb-run" << Qt::endl;
        return 1;
    }
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVS_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    // The first administrator, made as the installer makes it.
    {
        QProcess init;
        init.setProcessEnvironment(env);
        init.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        init.start(program, {QStringLiteral("--init-database")});
        init.write(QByteArray(kAccount) + '\n' + kPassword + '\n' + kPassword + '\n');
        init.closeWriteChannel();
        if (!init.waitForFinished(60000) || init.exitCode() != 0) {
            out << "making the administrator failed: " << init.readAllStandardError() << Qt::endl;
            return 1;
        }
    }
    // The stored hash, for the anchor: the login verifies the typed password against it.
    const QString stored = PasswordHash::Hash(QString::fromLatin1(kPassword));

    const TLoadSpan load;
    TStats start{{}, 1}, startMb{{}, 1}, login{{}, 1}, homeMb{{}, 1}, check{{}, 1};
    QString loginSize, homeSize;
    for (int i = 0; i < runs; ++i) {
        const auto checkOnce = [&] { check.add(timed([&] { PasswordHash::Verify(stored, QString::fromLatin1(kPassword)); })); };
        if (i % 2 == 1)
            checkOnce();
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        clock.start();
        p.start(program, {});
        const xcb_window_t loginWindow = display.WaitForMap(0, uint32_t(p.processId()), 30000);
        if (!loginWindow) {
            out << "run " << i + 1 << ": no login window" << Qt::endl;
            return 1;
        }
        start.add(clock.nsecsElapsed() / 1e6);
        loginSize = display.Size(loginWindow);
        // The window takes keys once it has painted and settled.
        QThread::msleep(300);
        startMb.add(peakMb(p.processId()));
        // A later run finds the account remembered in the box: Ctrl+A, and the typing replaces it.
        display.Key(loginWindow, 'a', XCB_MOD_MASK_CONTROL);
        display.Type(loginWindow, kAccount);
        display.Key(loginWindow, TDisplay::kReturn);
        display.Type(loginWindow, kPassword);
        QThread::msleep(100);
        clock.restart();
        display.Key(loginWindow, TDisplay::kReturn);
        const xcb_window_t homeWindow = display.WaitForMap(loginWindow, uint32_t(p.processId()), 30000);
        if (!homeWindow) {
            out << "run " << i + 1 << ": no home window after the login" << Qt::endl;
            return 1;
        }
        login.add(clock.nsecsElapsed() / 1e6);
        homeSize = display.Size(homeWindow);
        QThread::msleep(300);
        homeMb.add(peakMb(p.processId()));
        p.kill();
        p.waitForFinished(10000);
        if (i % 2 == 0)
            checkOnce();
    }
    out << runs << " runs of " << QDir(program).dirName() << " on the embedded database; the login window " << loginSize
        << ", the home window " << homeSize << Qt::endl;
    out << "start to the login window mapped:      " << start.text() << "   goal: under 1000 ms" << Qt::endl;
    out << "peak memory at the login window:       " << startMb.text().replace(QLatin1String(" ms"), QLatin1String(" MB"))
        << "   goal: under 150 MB" << Qt::endl;
    out << "Enter to the home window mapped:       " << login.text() << "   goal: under 400 ms" << Qt::endl;
    out << "  anchor: the password check alone:    " << check.text() << Qt::endl;
    out << "peak memory at the home window:        " << homeMb.text().replace(QLatin1String(" ms"), QLatin1String(" MB"))
        << Qt::endl;
    out << load.text() << Qt::endl;
    return 0;
}
