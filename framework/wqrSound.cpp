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
    // The program's controller goes at process exit, after the application object: its
    // effects are left to the exit then, as their audio backend is already gone.
    if (QCoreApplication::instance())
        qDeleteAll(m_effects);
}

void TSoundController::PlayClickSound()
{
    PlaySound(m_clickSound);
}

void TSoundController::PlayCancelSound()
{
    PlaySound(m_cancelSound);
}

void TSoundController::PlaySound(const QString &fileName)
{
    QString folder = m_folder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    PlayFile(folder + fileName);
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
    // One effect per file, made on first use: the sound device is opened only when a sound
    // actually plays, which keeps it out of the start-up time.
    QSoundEffect *effect = m_effects.value(path);
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(path));
        effect->setVolume(0.6f);
        m_effects.insert(path, effect);
    }
    effect->play();
}

TSoundController &SoundController()
{
    static TSoundController controller;
    return controller;
}
