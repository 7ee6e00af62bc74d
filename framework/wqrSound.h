#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QSoundEffect;

//! The two short button sounds of the skin's audio folder: the hover sound when the mouse
//! enters a button of the login and home windows, and the click sound of the shell's buttons.
//! A missing file, folder or sound device leaves the program silent; nothing is reported.
class TSoundController
{
public:
    using Player = std::function<void(const QString &path)>;

    TSoundController();
    ~TSoundController();
    TSoundController(const TSoundController &) = delete;
    TSoundController &operator=(const TSoundController &) = delete;

    void PlayClickSound();
    void PlayCancelSound();
    //! A file of the audio folder.
    void PlaySound(const QString &fileName);
    //! Plays the file when it exists.
    void PlayFile(const QString &path);
    //! Makes the device's effects of the click and cancel sounds without playing them: the first
    //! effect of the process starts the audio backend (its threads and the sound server's
    //! connection) and each effect loads its file, which the first button pressed would otherwise
    //! wait for. Nothing while a player stands for the device, nor for a missing file.
    void Prepare();
    //! Whether the device's effect of the file of the audio folder is made.
    bool Prepared(const QString &fileName) const;

    QString ClickSoundName() const { return m_clickSound; }
    QString CancelSoundName() const { return m_cancelSound; }
    QString Folder() const { return m_folder; }
    void SetFolder(const QString &folder) { m_folder = folder; }
    //! Replaces the audio output (tests record what would be played).
    void SetPlayer(Player player) { m_player = std::move(player); }

private:
    void playOnDevice(const QString &path);
    QString pathOf(const QString &fileName) const;
    //! The device's effect of the file, made on first use.
    QSoundEffect *effectFor(const QString &path);
    void dropEffects();

    QString m_clickSound;
    QString m_cancelSound;
    QString m_folder;
    Player m_player;
    QHash<QString, QSoundEffect *> m_effects;
};

//! The program's sound controller, made on first use.
TSoundController &SoundController();
