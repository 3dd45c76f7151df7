// The client's built-in sounds, made by the client itself: short sequences of
// soft tones rendered into 16-bit mono WAV data.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class KivSoundSynth {
  public:
    // "letter", "auth", "message", "otprav" (message sent) and "ring".
    static QStringList names();
    // The WAV file of a built-in sound; empty for an unknown name.
    static QByteArray wav(const QString& name);
};
