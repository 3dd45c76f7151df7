/*
 * Checks the generated WAV data, which names and files KivSound accepts, and that a sound's
 * playing state ends. The synthesiser's bytes also serve as the valid file in the loading test, so
 * a fault in them shows up in both places. Playback is checked only for coming to an end, which
 * must hold with or without an audio device.
 */
#include "KivSound.h"
#include "KivSoundSynth.h"
#include "KivTestWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(SoundSynth, MakesAPlayableWavForEveryBuiltInName) {
    for (const QString& name : KivSoundSynth::names()) {
        const QByteArray wav = KivSoundSynth::wav(name);
        // The header takes 44 bytes, so a longer array has at least one byte of samples.
        ASSERT_GT(wav.size(), 44) << name.toStdString();
        EXPECT_TRUE(wav.startsWith("RIFF")) << name.toStdString();
        EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
        // The size at offset 4 leaves out the first 8 bytes, and the one at offset 40 counts only
        // the samples. A file of 1044 bytes would hold 1036 and 1000.
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(wav.size() - 44));
        EXPECT_NE(wav.mid(44), QByteArray(wav.size() - 44, '\0')) << "silent";
    }
    EXPECT_TRUE(KivSoundSynth::wav(QStringLiteral("nope")).isEmpty());
}

TEST(Sound, LoadsBuiltInSoundsAndWavFilesOnly) {
    EXPECT_NE(KivSound::builtIn(QStringLiteral("ring")), nullptr);
    // The last part is a valid name, so this fails if the name is ever treated as a path.
    EXPECT_EQ(KivSound::builtIn(QStringLiteral("../ring")), nullptr);
    EXPECT_EQ(KivSound::builtIn(QStringLiteral("missing")), nullptr);

    QTemporaryDir directory;
    const QString wav = directory.filePath(QStringLiteral("my.wav"));
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(KivSoundSynth::wav(QStringLiteral("auth")));
    file.close();
    EXPECT_NE(KivSound::fromFile(wav), nullptr);

    // The name ends in .wav but the content is text, so the extension alone must not be enough.
    const QString text = directory.filePath(QStringLiteral("notes.wav"));
    QFile other(text);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("just some text, not a sound");
    other.close();
    EXPECT_EQ(KivSound::fromFile(text), nullptr);
    EXPECT_EQ(KivSound::fromFile(directory.filePath(QStringLiteral("gone.wav"))), nullptr);
    EXPECT_EQ(KivSound::fromFile(directory.path()), nullptr);
}

TEST(Sound, PlaysAndStopsWithoutAnAudioDevice) {
    auto sound = KivSound::builtIn(QStringLiteral("ring"));
    ASSERT_NE(sound, nullptr);
    sound->play();
    kivtest::processEventsFor(100ms);
    sound->stop();
    EXPECT_TRUE(kivtest::waitUntil([&] { return !sound->isPlaying(); }, 2s));
    sound->play();
    // The second call comes with no event processing in between; the playing state must still
    // clear afterwards.
    sound->play();
    EXPECT_TRUE(kivtest::waitUntil([&] { return !sound->isPlaying(); }, 5s))
        << "a sound that never ends";
}
