// One playable sound: a built-in one by name or a WAV file the user chose.
// Where there is no audio device, a sound plays silently: nothing fails and
// isPlaying() turns false at once.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSoundEffect;

class KivSound : public QObject {
    Q_OBJECT

  public:
    // Null for an unknown name.
    static std::unique_ptr<KivSound> builtIn(const QString& name, QObject* parent = nullptr);
    // Null when the file cannot be read or is no WAV file.
    static std::unique_ptr<KivSound> fromFile(const QString& path, QObject* parent = nullptr);
    ~KivSound() override;

    // From the start, also when it is playing already.
    void play();
    void stop();
    bool isPlaying() const;

  private:
    KivSound(const QString& path, QObject* parent);

    QString path_;
    std::unique_ptr<QSoundEffect> effect_;
};
