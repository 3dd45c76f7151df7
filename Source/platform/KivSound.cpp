#include "KivSound.h"

#include "KivPrivateTempDir.h"
#include "KivSoundSynth.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSaveFile>
#include <QSoundEffect>
#include <QUrl>

namespace {

// The built-in sounds are written once per process into a private folder,
// where the audio backend reads them like any file.
QString builtInPath(const QString& name) {
    static KivPrivateTempDir directory;
    const QByteArray wav = KivSoundSynth::wav(name);
    const QString path = directory.filePath(name + QLatin1String(".wav"));
    if (wav.isEmpty() || path.isEmpty()) return {};
    if (QFile::exists(path)) return path;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size() || !file.commit())
        return {};
    return path;
}

// A RIFF file of the WAVE form: the one kind of file the player reads.
bool isWavFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(12);
    return header.size() == 12 && header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
}

}  // namespace

KivSound::KivSound(const QString& path, QObject* parent) : QObject(parent), path_(path) {}

KivSound::~KivSound() = default;

std::unique_ptr<KivSound> KivSound::builtIn(const QString& name, QObject* parent) {
    const QString path = builtInPath(name);
    if (path.isEmpty()) return nullptr;
    return std::unique_ptr<KivSound>(new KivSound(path, parent));
}

std::unique_ptr<KivSound> KivSound::fromFile(const QString& path, QObject* parent) {
    if (!isWavFile(path)) return nullptr;
    return std::unique_ptr<KivSound>(new KivSound(path, parent));
}

void KivSound::play() {
    // Without an output the effect would claim to play for ever.
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) return stop();
    // Made on first use: the player loads the file on a thread of its own,
    // and a player dropped while it loads leaves its loader behind.
    if (!effect_) {
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(path_));
    }
    effect_->stop();
    effect_->setAudioDevice(output);
    effect_->play();
}

void KivSound::stop() {
    if (effect_) effect_->stop();
}

bool KivSound::isPlaying() const {
    return effect_ && effect_->isPlaying() && effect_->status() != QSoundEffect::Error;
}
