#include "wqrSound.h"

#include "uTAppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

TSoundController::TSoundController()
    : m_clickSound(QStringLiteral("Audio_Button_Click.wav")),
      m_cancelSound(QStringLiteral("Audio_Button_cancel.wav")),
      m_folder(TAppPaths::ResourceDir(QStringLiteral("skin/kvs2016")) + QStringLiteral("/audio/"))
{
}

TSoundController::~TSoundController()
{
    // The program's controller goes among the statics at process exit. Its effects went when the
    // event loop was left (dropEffects); what is left here belongs to a process ended from inside
    // its loop (Qt calls exit() when the X server goes away), whose audio backend and event
    // queues are half torn down: deleting an effect then crashed or hung the exit. They are left
    // to the exit.
}

void TSoundController::dropEffects()
{
    qDeleteAll(m_effects);
    m_effects.clear();
}

void TSoundController::PlayClickSound()
{
    PlaySound(m_clickSound);
}

void TSoundController::PlayCancelSound()
{
    PlaySound(m_cancelSound);
}

QString TSoundController::pathOf(const QString &fileName) const
{
    QString folder = m_folder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fileName;
}

void TSoundController::PlaySound(const QString &fileName)
{
    PlayFile(pathOf(fileName));
}

void TSoundController::Prepare()
{
    if (m_player)
        return;
    for (const QString &name : {m_clickSound, m_cancelSound})
        if (const QString path = pathOf(name); QFileInfo(path).isFile())
            effectFor(path);
}

bool TSoundController::Prepared(const QString &fileName) const
{
    return m_effects.contains(pathOf(fileName));
}

void TSoundController::PlayFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    if (m_player)
        m_player(path);
    else
        playOnDevice(path);
}

void TSoundController::playOnDevice(const QString &path)
{
    effectFor(path)->play();
}

QSoundEffect *TSoundController::effectFor(const QString &path)
{
    // One effect per file, made on first use (or by Prepare): the sound device is opened only
    // once a sound is wanted, which keeps it out of the start-up time.
    QSoundEffect *effect = m_effects.value(path);
    if (!effect) {
        if (m_effects.isEmpty() && QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this] { dropEffects(); });
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(path));
        effect->setVolume(0.6f);
        m_effects.insert(path, effect);
    }
    return effect;
}

TSoundController &SoundController()
{
    static TSoundController controller;
    return controller;
}
