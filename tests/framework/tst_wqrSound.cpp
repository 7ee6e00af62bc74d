// The button sounds at the end of the process: a process that ends from inside its event loop
// (Qt ends it so when the X server goes away) must end, not hang on the sounds it played.
#include "wqrSound.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdlib>

namespace {
constexpr char kChild[] = "KVS_SOUND_EXIT_CHILD";
}

class tst_wqrSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exitInsideTheEventLoopEnds();
};

void tst_wqrSound::initTestCase()
{
    if (!qEnvironmentVariableIsSet(kChild))
        return;
    // The child: a sound played on the device, then the process ends from inside the loop.
    const QString wav = QFINDTESTDATA("../../resources/skin/kvs2016/audio/Audio_Button_cancel.wav");
    if (!QFileInfo(wav).isFile())
        std::_Exit(4);
    SoundController().PlayFile(wav);
    QTimer::singleShot(300, [] { std::exit(3); });
    QTest::qWait(20000);
    std::_Exit(5);
}

void tst_wqrSound::exitInsideTheEventLoopEnds()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the process did not end after exit()");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 3);
}

QTEST_MAIN(tst_wqrSound)
#include "tst_wqrSound.moc"
