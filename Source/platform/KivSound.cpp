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

KivSound::KivSound(const QString& path, QObject* parent)
    : QObject(parent), effect_(std::make_unique<QSoundEffect>()) {
    effect_->setSource(QUrl::fromLocalFile(path));
}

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
    effect_->stop();
    // Without an output the effect would claim to play for ever.
    if (QMediaDevices::defaultAudioOutput().isNull()) return;
    effect_->setAudioDevice(QMediaDevices::defaultAudioOutput());
    effect_->play();
}

void KivSound::stop() {
    effect_->stop();
}

bool KivSound::isPlaying() const {
    return effect_->isPlaying() && effect_->status() != QSoundEffect::Error;
}
