#include "uTTextMeasure.h"

#include "uTBackgroundWork.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QTextDocument>
#include <QtEndian>

#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTextMeasure, "kvs.framework.textmeasure")

namespace {

constexpr quint32 kProtocol = 7;
//! What a frame of the helper's says, its first byte: the answer to a request, or the start of
//! the text laid out (TTextLead), which comes before the answer.
constexpr quint8 kFrameAnswer = 0;
constexpr quint8 kFrameLead = 1;
//! The helper's exit code when an allocation failed under its data limit.
constexpr int kExitMemory = 3;
//! The processor time of the helper's whole life, a backstop: a helper kept running is
//! replaced before it uses half of it, so that no check meets it.
constexpr rlim_t kLifeCpuSeconds = 3600;
//! How long the helper is given to start and say it is ready, in its processor time.
constexpr int kStartCpuMs = 5000;
constexpr qint64 kSharedTextBytes = TTextMeasure::kSharedTextBytes;
//! The environment variable that names the descriptor of that memory in the helper.
constexpr char kSharedTextVariable[] = "KVS_TEXTMEASURE_SHARED_FD";
//! Where a request's text is: in its frame, or in the memory shared with the helper.
constexpr quint32 kTextInFrame = 0;
constexpr quint32 kTextShared = 1;

//! Memory shared with a helper for the texts the program hands it: written by the program
//! before each request, read by the helper. Mapped and touched as the helper starts, so that a
//! text of megabytes is copied once into pages already there, rather than into fresh pages of
//! the pipe's buffer and of the helper's, a page's worth at a time.
struct TSharedText
{
    int fd = -1;
    char *data = nullptr;

    TSharedText() = default;
    TSharedText(const TSharedText &) = delete;
    TSharedText &operator=(const TSharedText &) = delete;
    ~TSharedText() { reset(); }

    //! Makes the memory; false when the system gives none (the pipe carries every text then).
    bool make()
    {
        reset();
        fd = memfd_create("kvs-textmeasure", MFD_CLOEXEC);
        if (fd < 0)
            return false;
        void *mapped = MAP_FAILED;
        if (ftruncate(fd, kSharedTextBytes) == 0)
            mapped = mmap(nullptr, size_t(kSharedTextBytes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (mapped == MAP_FAILED) {
            reset();
            return false;
        }
        data = static_cast<char *>(mapped);
        return true;
    }

    void reset()
    {
        if (data)
            munmap(data, size_t(kSharedTextBytes));
        if (fd >= 0)
            close(fd);
        data = nullptr;
        fd = -1;
    }

    //! Forgets the memory without unmapping it (a forked process's copy of the program's).
    void forget()
    {
        data = nullptr;
        fd = -1;
    }
};

struct TSettings
{
    QString program;
    QStringList arguments;
    int deadlineMs = TTextMeasure::kDeadlineMs;
    qint64 maxDataBytes = TTextMeasure::kMaxDataBytes;
    int silenceMs = TTextMeasure::kSilenceMs;
    //! Identity(), made when first asked for.
    QByteArray identity;
    //! Counts the changes of the helper or its data limit: a helper of an earlier one, on any
    //! thread, is replaced at its next check.
    std::atomic<int> generation = 0;
};

TSettings &settings()
{
    static TSettings s;
    return s;
}

//! The helper kept running by this thread (a QProcess belongs to the thread that made it).
struct TWorker
{
    std::unique_ptr<QProcess> process;
    QByteArray buffer;
    pid_t owner = 0;
    //! The settings' generation it was started under.
    int generation = 0;
    //! It has said it is ready.
    bool ready = false;
    //! It replaces one that fell silent: until it says it is ready, checks fail at once.
    bool replacing = false;
    //! Its processor time when last seen to grow, and the wall time since.
    double lastCpu = 0;
    QElapsedTimer quietFor;
    //! The memory it shares for texts.
    std::unique_ptr<TSharedText> shared;

    ~TWorker() { stop(); }

    //! A process forked from the program does not share its helpers: a helper is the program's
    //! child, and answers on its pipes.
    TWorker &forgetIfForked()
    {
        if (process && owner != getpid()) {
            (void)process.release();
            if (shared)
                shared.release()->forget();
            buffer.clear();
            ready = false;
            replacing = false;
        }
        return *this;
    }

    void swap(TWorker &other)
    {
        std::swap(process, other.process);
        std::swap(buffer, other.buffer);
        std::swap(owner, other.owner);
        std::swap(generation, other.generation);
        std::swap(ready, other.ready);
        std::swap(replacing, other.replacing);
        std::swap(lastCpu, other.lastCpu);
        std::swap(quietFor, other.quietFor);
        std::swap(shared, other.shared);
    }

    void stop()
    {
        if (!process)
            return;
        process->kill();
        process->waitForFinished(2000);
        process.reset();
        shared.reset();
        buffer.clear();
        ready = false;
    }
};

//! The flag that abandons the checks of this thread, while a TAbandonableChecks lives.
thread_local const std::atomic<bool> *t_abandoned = nullptr;

//! The helper that takes the place of one ended by an abandoned check, on threads that keep one.
TWorker &spare()
{
    thread_local TWorker s;
    return s.forgetIfForked();
}

TWorker &worker()
{
    thread_local TWorker w;
    return w.forgetIfForked();
}

//! The processor time, user and system, a process has used so far; negative when it is gone.
double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name, in parentheses, may hold blanks: the fields follow its last ")".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    static const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) * tick;
}

QByteArray frame(const QByteArray &payload)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), out.data());
    return out + payload;
}

//! A whole frame from the front of the buffer, taken off it; nothing while it is incomplete.
//! garbage is set when the frame announces more than an answer can be.
std::optional<QByteArray> takeFrame(QByteArray &buffer, bool &garbage)
{
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > TTextMeasure::kMaxAnswerBytes) {
        garbage = true;
        return std::nullopt;
    }
    if (quint64(buffer.size()) < 4 + quint64(length))
        return std::nullopt;
    QByteArray payload = buffer.mid(4, length);
    buffer.remove(0, 4 + qsizetype(length));
    return payload;
}

QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

enum class TWait { Answered, Time, Ended, Silent, Garbage, Abandoned };

//! Reads what the helper wrote, without waiting longer than waitMs for it, and notes whether it
//! used processor time since last seen.
void poll(TWorker &w, int waitMs)
{
    if (waitMs > 0)
        w.process->waitForReadyRead(waitMs);
    else
        w.process->waitForReadyRead(0);
    w.buffer += w.process->readAllStandardOutput();
    const double used = cpuMs(w.process->processId());
    if (used > w.lastCpu) {
        w.lastCpu = used;
        w.quietFor.restart();
    }
}

//! What the helper has come to without waiting: an answer, its end, garbage or silence past the
//! bound; nothing while it is at work or idle within the bound.
std::optional<TWait> state(TWorker &w, QByteArray &payload)
{
    bool garbage = false;
    if (auto answer = takeFrame(w.buffer, garbage)) {
        payload = *answer;
        return TWait::Answered;
    }
    if (garbage)
        return TWait::Garbage;
    if (w.process->state() != QProcess::Running) {
        w.buffer += w.process->readAllStandardOutput();
        if (auto answer = takeFrame(w.buffer, garbage)) {
            payload = *answer;
            return TWait::Answered;
        }
        return garbage ? TWait::Garbage : TWait::Ended;
    }
    if (w.quietFor.elapsed() > settings().silenceMs)
        return TWait::Silent;
    return std::nullopt;
}

//! Waits for the helper's next frame while it keeps within the processor time, counted from
//! the call (or since, its processor time then), and does not fall silent: silence is wall time in which it uses no processor time,
//! however long a loaded machine makes the whole wait.
TWait waitForFrame(TWorker &w, int cpuLimitMs, QByteArray &payload, std::optional<double> since = std::nullopt)
{
    const double base = since ? *since : cpuMs(w.process->processId());
    // What the helper already wrote is read before its silence is judged: one started ahead said
    // it was ready long ago and has rightly been idle since.
    poll(w, 0);
    for (;;) {
        if (const auto reached = state(w, payload))
            return *reached;
        // The program's end abandons every check.
        if ((t_abandoned && t_abandoned->load()) || TBackgroundWork::Ending())
            return TWait::Abandoned;
        poll(w, 20);
        if (w.lastCpu - base > cpuLimitMs)
            return TWait::Time;
    }
}

//! How every failure of the helper begins, and no refusal of a text.
const QString kHelperWord = QStringLiteral("排版程序");

//! The helper's failure, named with its program: an install without it, or with a broken one,
//! is the administrator's to mend, not the text's fault.
QString helperProblem(const QString &what);

//! Why the helper's end fails the check: its data limit (the text's), else the helper's own.
TTextMeasurement endedMeasurement(QProcess &process)
{
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == kExitMemory)
        return {QStringLiteral("排版所需内存超过%1MB").arg(settings().maxDataBytes / (1024 * 1024)), {}};
    return {helperProblem(QStringLiteral("异常结束")), {}, true};
}

//! The helper program: the one set, else the one beside the executable, else the install's.
QString workerProgram()
{
    QString program = settings().program;
    if (program.isEmpty()) {
        const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                         : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        program = dir + QLatin1Char('/') + TTextMeasure::WorkerName();
        if (!QFileInfo(program).isExecutable())
            program = dir + QStringLiteral("/../libexec/kvs/") + TTextMeasure::WorkerName();
    }
    return program;
}

QString helperProblem(const QString &what)
{
    return kHelperWord + QFileInfo(workerProgram()).fileName() + what;
}

//! Starts a helper, without waiting for it to say it is ready; a problem when it cannot be.
QString start(TWorker &w)
{
    const TSettings &s = settings();
    const QString program = workerProgram();
    // The program's end starts none: it ends those it has.
    if (TBackgroundWork::Ending())
        return helperProblem(QStringLiteral("检查已取消"));
    if (!QFileInfo(program).isExecutable()) {
        qCWarning(lcTextMeasure) << "layout helper not found";
        return helperProblem(QStringLiteral("未找到或不可执行"));
    }
    w.process = std::make_unique<QProcess>();
    w.owner = getpid();
    w.generation = settings().generation.load();
    w.ready = false;
    w.process->setProgram(program);
    w.process->setArguments(s.arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QString::fromLatin1(kSharedTextVariable));
    w.shared = std::make_unique<TSharedText>();
    if (w.shared->make())
        env.insert(QString::fromLatin1(kSharedTextVariable), QString::number(w.shared->fd));
    else
        w.shared.reset();
    const int sharedFd = w.shared ? w.shared->fd : -1;
    w.process->setProcessEnvironment(env);
    w.process->setProcessChannelMode(QProcess::SeparateChannels);
    w.process->setStandardErrorFile(QProcess::nullDevice());
    const rlim_t data = rlim_t(s.maxDataBytes);
    // A data limit, not an address-space one: the helper maps the font files, and with those
    // refused it would lay out in another font without a word.
    w.process->setChildProcessModifier([data, sharedFd] {
        // The descriptor of the shared memory stays open across the helper's exec.
        if (sharedFd >= 0)
            fcntl(sharedFd, F_SETFD, 0);
        const rlimit dataLimit{data, data};
        setrlimit(RLIMIT_DATA, &dataLimit);
        const rlimit cpuLimit{kLifeCpuSeconds, kLifeCpuSeconds + 10};
        setrlimit(RLIMIT_CPU, &cpuLimit);
        // A helper left by a program that ended without ending it (killed, or its thread left
        // past its bound at the exit) ends with the thread that started it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    w.process->start(QIODevice::ReadWrite);
    if (!w.process->waitForStarted(10000)) {
        qCWarning(lcTextMeasure) << "layout helper did not start:" << w.process->errorString();
        w.stop();
        return helperProblem(QStringLiteral("无法启动"));
    }
    w.lastCpu = 0;
    w.quietFor.start();
    return QString();
}

//! Ends a helper that fell silent and starts its successor beside the program: the checks until
//! it says it is ready fail at once, not each after the silence again.
TTextMeasurement silent(TWorker &w)
{
    qCWarning(lcTextMeasure) << "layout helper silent; ended";
    w.stop();
    w.replacing = start(w).isEmpty();
    return {helperProblem(QStringLiteral("未应答")), {}, true};
}

//! Ends the helper of a check nobody waits for any more; the spare, started ahead, takes its
//! place, and a new spare is started.
TTextMeasurement abandoned(TWorker &w)
{
    w.stop();
    TWorker &s = spare();
    if (s.process) {
        w.swap(s);
        start(s);
    }
    return {helperProblem(QStringLiteral("检查已取消")), {}, true};
}

//! The helper of this thread, ready for a request; a failure when it is not.
std::optional<TTextMeasurement> readyWorker(TWorker &w)
{
    // A helper near its life's backstop is replaced before it meets it inside a check, and one
    // of another program or limit at once.
    if (w.process && (cpuMs(w.process->processId()) > kLifeCpuSeconds * 1000 / 2 || w.generation != settings().generation.load()))
        w.stop();
    if (spare().process && spare().generation != settings().generation.load())
        spare().stop();
    if (!w.process) {
        w.replacing = false;
        if (const QString problem = start(w); !problem.isEmpty())
            return TTextMeasurement{problem, {}, true};
    }
    if (w.ready)
        return std::nullopt;
    QByteArray ready;
    std::optional<TWait> reached;
    if (w.replacing) {
        poll(w, 0);
        reached = state(w, ready);
        if (!reached)
            return TTextMeasurement{helperProblem(QStringLiteral("未应答")), {}, true};
    } else {
        reached = waitForFrame(w, kStartCpuMs, ready);
    }
    switch (*reached) {
    case TWait::Answered:
        w.ready = true;
        w.replacing = false;
        return std::nullopt;
    case TWait::Silent:
        return silent(w);
    case TWait::Ended: {
        TTextMeasurement failed = endedMeasurement(*w.process);
        failed.helperFailed = true;
        w.stop();
        return failed;
    }
    case TWait::Abandoned:
        // Nothing of the text was asked yet: the helper starting is kept for the next check.
        return TTextMeasurement{helperProblem(QStringLiteral("检查已取消")), {}, true};
    case TWait::Time:
    case TWait::Garbage:
        break;
    }
    w.stop();
    return TTextMeasurement{helperProblem(QStringLiteral("无法启动")), {}, true};
}

//! Queues a request to the helper. The text is copied into the memory the helper shares when
//! it fits there; else it goes as it is held, in the processor's own byte order, straight into
//! the process's buffer, not first into a frame that the buffer then copies again. The helper
//! reads the request as QDataStream wrote it.
void writeRequest(TWorker &w, const QString &text, bool plain, const QList<TTextLayout> &layouts, qint64 maxPicturePixels,
                  double leadHeightPx)
{
    QProcess &process = *w.process;
    const auto native = QDataStream::ByteOrder(QSysInfo::ByteOrder);
    const qint64 textBytes = qint64(text.size()) * qint64(sizeof(QChar));
    const bool shared = w.shared && textBytes <= kSharedTextBytes;
    QByteArray head;
    {
        QDataStream s(&head, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s.setByteOrder(native);
        // A QString as QDataStream writes it: its length in bytes (all ones for a null string),
        // then where its letters are (in the frame, after it).
        s << kProtocol << quint32(text.isNull() ? 0xffffffffu : quint32(textBytes)) << (shared ? kTextShared : kTextInFrame);
    }
    QByteArray tail;
    {
        QDataStream s(&tail, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s.setByteOrder(native);
        s << plain << maxPicturePixels << leadHeightPx << quint32(layouts.size());
        for (const TTextLayout &l : layouts)
            s << l.widthPx << qint32(l.dpi) << l.font << l.marginPx << l.maxHeightPx << l.what << l.fitPictures << l.printed;
        // The program's font substitutions (the Windows fonts report templates name), so that the
        // helper picks the fonts the program draws with.
        QList<QPair<QString, QStringList>> substitutions;
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            for (const QString &family : QFont::substitutions())
                substitutions.append({family, QFont::substitutes(family)});
        }
        s << substitutions;
    }
    const qint64 inFrame = shared ? 0 : textBytes;
    if (shared && textBytes > 0)
        memcpy(w.shared->data, text.constData(), size_t(textBytes));
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian(quint32(head.size() + inFrame + tail.size()), length.data());
    if (inFrame > 0) {
        process.write(length + head);
        process.write(reinterpret_cast<const char *>(text.constData()), inFrame);
        process.write(tail);
    } else {
        // One write of a few bytes, which the pipe takes at once.
        process.write(length + head + tail);
    }
}

//! Memory the helper keeps touched between texts: an article at the text cap is parsed and laid
//! out in about 30 MB, and each page the helper touches the first time costs a fault (about
//! 15 us on a virtual machine: an article of 2 MB took 100 ms more to parse in a fresh helper
//! than in one that had laid a text out before).
constexpr size_t kWarmHeapBytes = 32 * 1024 * 1024;

//! Touches kWarmHeapBytes of the heap while the helper starts, and keeps them: blocks of up to
//! the largest threshold glibc takes come from the heap rather than from mappings of their own,
//! which are faulted in again for every text, and the heap is not given back as it is freed
//! (keepHeapWarm gives back what a large text took past it).
void warmHeap()
{
    constexpr size_t block = kWarmHeapBytes / 2;
    mallopt(M_MMAP_THRESHOLD, int(kWarmHeapBytes));
    mallopt(M_TRIM_THRESHOLD, -1);
    std::vector<char *> blocks;
    for (size_t done = 0; done < kWarmHeapBytes; done += block) {
        auto *p = static_cast<char *>(malloc(block));
        if (!p)
            break;
        // A write to each page, which the compiler may not drop as it may a memset of memory
        // it sees freed unread.
        for (size_t at = 0; at < block; at += 4096)
            static_cast<volatile char *>(p)[at] = 0;
        blocks.push_back(p);
    }
    for (char *p : blocks)
        free(p);
}

//! Gives back what a text took of the heap past twice kWarmHeapBytes, keeping that much at its
//! top: a helper kept running holds no more than an ordinary article needs.
void keepHeapWarm()
{
    if (mallinfo2().keepcost > 2 * kWarmHeapBytes)
        malloc_trim(kWarmHeapBytes);
}

//! The helper's side of the memory the program shares for texts (TSharedText), mapped to be read
//! and its pages entered at once; null when the program gave none.
const char *mapSharedText()
{
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue(kSharedTextVariable, &ok);
    if (!ok || fd < 0)
        return nullptr;
    struct stat st {};
    void *mapped = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size >= kSharedTextBytes)
        mapped = mmap(nullptr, size_t(kSharedTextBytes), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    close(fd);
    return mapped == MAP_FAILED ? nullptr : static_cast<const char *>(mapped);
}

//! Writes all of data to a descriptor; false when it is closed.
bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool readAll(int fd, char *to, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, to + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

QString TTextMeasure::WorkerName()
{
    return QStringLiteral("kvs-textmeasure");
}

TTextMeasurement TTextMeasure::Measure(const QString &text, bool plain, const QList<TTextLayout> &layouts,
                                       qint64 maxPicturePixels, const TTextLead *lead, const std::function<bool()> &first)
{
    TWorker &w = worker();
    // What must pass first is read while the helper lays the text out when one is ready for it,
    // the text goes in the memory it shares (its request a few bytes, in the pipe at once) and a
    // spare can take its place should the text not pass: the helper is then ended as an
    // abandoned check's is. Else it is read before anything is asked of the helper.
    const bool fits = qint64(text.size()) * qint64(sizeof(QChar)) <= kSharedTextBytes;
    bool meanwhile = first && fits && w.process && w.ready && w.shared && spare().process;
    const TTextMeasurement dropped{helperProblem(QStringLiteral("检查已取消")), {}, true};
    if (first && !meanwhile && !first())
        return dropped;
    if (auto failed = readyWorker(w)) {
        if (meanwhile)
            first();
        return *failed;
    }
    // A helper replaced by readyWorker may share no memory.
    if (meanwhile && !w.shared) {
        meanwhile = false;
        if (!first())
            return dropped;
    }
    const double leadHeight = lead && lead->laidOut ? lead->heightPx : 0;
    writeRequest(w, text, plain, layouts, maxPicturePixels, leadHeight);
    w.lastCpu = cpuMs(w.process->processId());
    w.quietFor.restart();
    if (meanwhile) {
        while (w.process->bytesToWrite() > 0 && w.process->waitForBytesWritten(settings().silenceMs)) {
        }
        if (!first())
            return abandoned(w);
    }
    QByteArray payload;
    const int deadline = settings().deadlineMs;
    // The deadline runs from the request, across the start told of before the answer.
    const double since = w.lastCpu;
    TWait reached = waitForFrame(w, deadline, payload, since);
    quint8 kind = kFrameAnswer;
    for (bool leadTold = false; reached == TWait::Answered;) {
        QDataStream s(payload);
        s.setVersion(QDataStream::Qt_6_0);
        s >> kind;
        if (kind != kFrameLead)
            break;
        qint32 chars = 0;
        qint32 blocks = 0;
        s >> chars >> blocks;
        // One start, asked for, of a sound length; anything else is not this helper's answer.
        if (s.status() != QDataStream::Ok || leadHeight <= 0 || std::exchange(leadTold, true) || chars <= 0 || blocks <= 0
            || chars > text.size() || blocks > chars) {
            reached = TWait::Garbage;
            break;
        }
        lead->laidOut(chars, blocks);
        reached = waitForFrame(w, deadline, payload, since);
    }
    switch (reached) {
    case TWait::Answered:
        if (kind != kFrameAnswer) {
            w.stop();
            return {helperProblem(QStringLiteral("应答无效")), {}, true};
        }
        break;
    case TWait::Time:
        qCWarning(lcTextMeasure) << "layout past the deadline; helper ended";
        w.stop();
        return {QStringLiteral("排版超过%1秒处理器时间").arg(seconds(deadline)), {}};
    case TWait::Silent:
        return silent(w);
    case TWait::Ended: {
        const TTextMeasurement ended = endedMeasurement(*w.process);
        qCWarning(lcTextMeasure) << "layout helper ended:" << w.process->exitStatus() << w.process->exitCode();
        w.stop();
        return ended;
    }
    case TWait::Abandoned:
        return abandoned(w);
    case TWait::Garbage:
        qCWarning(lcTextMeasure) << "layout helper answered garbage; ended";
        w.stop();
        return {helperProblem(QStringLiteral("应答无效")), {}, true};
    }
    TTextMeasurement answer;
    QDataStream s(payload);
    s.setVersion(QDataStream::Qt_6_0);
    s >> kind >> answer.problem >> answer.heights;
    if (s.status() != QDataStream::Ok || (answer.problem.isEmpty() && answer.heights.size() != layouts.size())) {
        w.stop();
        return {helperProblem(QStringLiteral("应答无效")), {}, true};
    }
    return answer;
}

void TTextMeasure::StartAhead(bool withSpare)
{
    TWorker &w = worker();
    if (!w.process) {
        w.replacing = false;
        start(w);
    }
    if (withSpare && !spare().process)
        start(spare());
}

TAbandonableChecks::TAbandonableChecks(const std::atomic<bool> &abandoned) : m_previous(t_abandoned)
{
    t_abandoned = &abandoned;
}

TAbandonableChecks::~TAbandonableChecks()
{
    t_abandoned = m_previous;
}

QByteArray TTextMeasure::Limits()
{
    QByteArray limits;
    QDataStream out(&limits, QIODevice::WriteOnly);
    out << qint32(settings().deadlineMs) << settings().maxDataBytes;
    return limits;
}

bool TTextMeasure::IsHelperFailure(const QString &problem)
{
    return problem.startsWith(kHelperWord);
}

void TTextMeasure::SetWorker(const QString &program, const QStringList &arguments)
{
    worker().stop();
    spare().stop();
    ++settings().generation;
    settings().program = program;
    settings().arguments = arguments;
    settings().identity.clear();
}

QByteArray TTextMeasure::Identity()
{
    // Texts are checked on other threads too (a report printed in the background).
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    TSettings &s = settings();
    if (s.identity.isEmpty()) {
        const QFileInfo program(workerProgram());
        QDataStream out(&s.identity, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << kProtocol << QByteArray(qVersion()) << QByteArray(KVS_VERSION) << program.absoluteFilePath() << s.arguments
            << program.size() << program.lastModified().toMSecsSinceEpoch();
    }
    return s.identity;
}

void TTextMeasure::SetLimits(int deadlineMs, qint64 maxDataBytes, int silenceMs)
{
    TSettings &s = settings();
    // The data limit is the helper's own, set when it starts; the others are read here.
    if (maxDataBytes >= 0 && maxDataBytes != s.maxDataBytes) {
        worker().stop();
        spare().stop();
        ++s.generation;
    }
    if (deadlineMs >= 0)
        s.deadlineMs = deadlineMs;
    if (maxDataBytes >= 0)
        s.maxDataBytes = maxDataBytes;
    if (silenceMs >= 0)
        s.silenceMs = silenceMs;
}

void TTextMeasure::StopWorker()
{
    worker().stop();
    spare().stop();
    ++settings().generation;
}

qint64 TTextMeasure::WorkerPid()
{
    const TWorker &w = worker();
    return w.process ? w.process->processId() : 0;
}

int TTextMeasure::RunWorker(const std::function<void(int)> &beforeEach, const std::function<void(int)> &afterLead)
{
    // An allocation refused under the data limit ends the helper with a code that says so; Qt's
    // own code is not made to go on after one.
    std::set_new_handler([] { _exit(kExitMemory); });
    std::set_terminate([] { _exit(kExitMemory); });
    warmHeap();
    const char *const sharedText = mapSharedText();
    // The text comes in a few writes of the program's rather than a page's worth at a time, each
    // waiting for the other side to run: a pipe holds 64 KB unless made larger, up to the
    // system's limit for a user (1 MB, unless the administrator set it otherwise).
    for (int bytes = 1 << 20; bytes > (64 << 10) && fcntl(STDIN_FILENO, F_SETPIPE_SZ, bytes) < 0; bytes /= 2) {
    }
    {
        // The first text laid out pays for loading the fonts of its scripts and their shaping
        // (about 8 ms for Chinese): paid while the helper starts ahead, before it says it is
        // ready, not inside the first check the operator waits for.
        TTextLayout l;
        l.widthPx = 350;
        l.maxHeightPx = 1e6;
        MeasureHere(QStringLiteral("<h2>第1节 饮食原则</h2><p>低盐饮食有助于控制血压，每日食盐不超过5克。<b>Eat less salt.</b></p>"), false, {l}, 0);
    }
    if (!writeAll(STDOUT_FILENO, frame(QByteArray())))
        return 0;
    for (int request = 0;; ++request) {
        // The frame's length, the protocol, the text's length in bytes and where the text is; the
        // text, when it is in the frame, read straight into the string that holds it rather than
        // into a frame and copied from there; then the rest of the frame.
        char head[16];
        if (!readAll(STDIN_FILENO, head, sizeof head))
            return 0;
        const quint32 length = qFromBigEndian<quint32>(head);
        const quint32 protocol = qFromUnaligned<quint32>(head + 4);
        const quint32 textBytes = qFromUnaligned<quint32>(head + 8);
        const quint32 where = qFromUnaligned<quint32>(head + 12);
        if (protocol != kProtocol || length < 12 || (where != kTextInFrame && where != kTextShared))
            return 1;
        const bool nullText = textBytes == 0xffffffffu;
        const bool inFrame = !nullText && where == kTextInFrame;
        if (!nullText
            && (textBytes % sizeof(QChar) != 0
                || (inFrame ? textBytes > length - 12 : !sharedText || qint64(textBytes) > kSharedTextBytes)))
            return 1;
        QString text;
        if (inFrame) {
            text.resize(qsizetype(textBytes / sizeof(QChar)));
            if (!readAll(STDIN_FILENO, reinterpret_cast<char *>(text.data()), textBytes))
                return 0;
        } else if (!nullText) {
            // Copied out: the program writes the next text there once this one is answered.
            text = QString(reinterpret_cast<const QChar *>(sharedText), qsizetype(textBytes / sizeof(QChar)));
        }
        QByteArray payload(qsizetype(length - 12 - (inFrame ? textBytes : 0)), Qt::Uninitialized);
        if (!readAll(STDIN_FILENO, payload.data(), size_t(payload.size())))
            return 0;
        QDataStream in(payload);
        in.setVersion(QDataStream::Qt_6_0);
        in.setByteOrder(QDataStream::ByteOrder(QSysInfo::ByteOrder));
        bool plain = false;
        qint64 maxPicturePixels = 0;
        quint32 count = 0;
        double leadHeightPx = 0;
        in >> plain >> maxPicturePixels >> leadHeightPx >> count;
        QList<TTextLayout> layouts;
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            TTextLayout l;
            qint32 dpi = 96;
            in >> l.widthPx >> dpi >> l.font >> l.marginPx >> l.maxHeightPx >> l.what >> l.fitPictures >> l.printed;
            l.dpi = dpi;
            layouts.append(l);
        }
        QList<QPair<QString, QStringList>> substitutions;
        in >> substitutions;
        if (in.status() != QDataStream::Ok)
            return 1;
        for (const auto &[family, substitutes] : std::as_const(substitutions)) {
            QFont::removeSubstitutions(family);
            QFont::insertSubstitutions(family, substitutes);
        }
        if (beforeEach)
            beforeEach(request);
        TTextMeasurement answer;
        // The document laid out ends after the answer: the program waits for the answer only.
        std::unique_ptr<QTextDocument> laid;
        try {
            answer = MeasureHere(text, plain, layouts, maxPicturePixels, leadHeightPx, [&](int chars, int blocks) {
                QByteArray told;
                QDataStream s(&told, QIODevice::WriteOnly);
                s.setVersion(QDataStream::Qt_6_0);
                s << kFrameLead << qint32(chars) << qint32(blocks);
                if (!writeAll(STDOUT_FILENO, frame(told)))
                    _exit(0);
                if (afterLead)
                    afterLead(request);
            }, &laid);
        } catch (const std::bad_alloc &) {
            _exit(kExitMemory);
        }
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << kFrameAnswer << answer.problem << answer.heights;
        if (!writeAll(STDOUT_FILENO, frame(out)))
            return 0;
        laid.reset();
        keepHeapWarm();
    }
}
