/*
 * Builds the built-in sounds in memory as complete WAV files, 16-bit mono. A name selects a recipe
 * of tones, `render` turns these into samples one after another, and `wavFile` puts the header in
 * front. Only the recipes are kept between calls; the samples are computed anew each time.
 */
#include "KivSoundSynth.h"

#include <QtEndian>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 22050;

struct Tone {
    double hertz;  // 0: silence
    double seconds;
    double glide;  // the frequency at the end, as a factor of `hertz`
};

struct Recipe {
    const char* name;
    std::vector<Tone> tones;
};

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> all = {
        {"letter", {{660, 0.09, 1}, {0, 0.03, 1}, {990, 0.16, 1}}},
        {"auth", {{523, 0.1, 1}, {659, 0.1, 1}, {784, 0.18, 1}}},
        {"message", {{880, 0.07, 1}, {0, 0.04, 1}, {880, 0.1, 1.12}}},
        {"otprav", {{1200, 0.14, 0.5}}},
        {"ring",
         {{740, 0.14, 1},
          {0, 0.06, 1},
          {740, 0.14, 1},
          {0, 0.3, 1},
          {740, 0.14, 1},
          {0, 0.06, 1},
          {740, 0.14, 1}}},
    };
    return all;
}

// Renders the tones with a short fade at both ends of each, so that nothing clicks.
std::vector<qint16> render(const std::vector<Tone>& tones) {
    std::vector<qint16> samples;
    for (const Tone& tone : tones) {
        const int count = int(tone.seconds * kRate);
        // 110 samples, about 5 ms, but at most a quarter of the tone, so that the two fades never
        // overlap in a very short one.
        const int fade = std::min(count / 4, kRate / 200);
        double phase = 0;
        for (int i = 0; i < count; ++i) {
            double value = 0;
            if (tone.hertz > 0) {
                // Moves evenly from `hertz` towards `hertz * glide`: 1200 with a glide of 0.5 is
                // at 900 halfway and close to 600 at the end.
                const double hertz = tone.hertz * (1 + (tone.glide - 1) * i / count);
                // Summed step by step, so the wave stays continuous while the frequency changes.
                phase += 2 * M_PI * hertz / kRate;
                // A little of the octave above makes it less bare.
                value = 0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase);
                double envelope = 1;
                if (i < fade) envelope = double(i) / fade;
                if (count - i < fade) envelope = double(count - i) / fade;
                // The two sines add up to at most 1, so the peak stays below 0.45 * 32767, about
                // 14745, and fits a qint16.
                value *= envelope * 0.45;
            }
            // Silence is written too, as zeros, so that a pause takes its full time.
            samples.push_back(qint16(value * 32767));
        }
    }
    return samples;
}

void appendLittleEndian32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLittleEndian16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

QByteArray wavFile(const std::vector<qint16>& samples) {
    const quint32 dataSize = quint32(samples.size() * 2);
    QByteArray out;
    out.append("RIFF");
    // The size of all that follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's head, then the samples.
    appendLittleEndian32(out, 36 + dataSize);
    out.append("WAVEfmt ");
    appendLittleEndian32(out, 16);
    appendLittleEndian16(out, 1);  // PCM
    appendLittleEndian16(out, 1);  // mono
    appendLittleEndian32(out, kRate);
    // Bytes per second, 44100 at two bytes a sample; next come the bytes per frame and the bits
    // per sample.
    appendLittleEndian32(out, kRate * 2);
    appendLittleEndian16(out, 2);
    appendLittleEndian16(out, 16);
    out.append("data");
    appendLittleEndian32(out, dataSize);
    for (qint16 sample : samples) appendLittleEndian16(out, quint16(sample));
    return out;
}

}  // namespace

QStringList KivSoundSynth::names() {
    QStringList list;
    for (const Recipe& recipe : recipes()) list << QString::fromLatin1(recipe.name);
    return list;
}

QByteArray KivSoundSynth::wav(const QString& name) {
    for (const Recipe& recipe : recipes())
        if (name == QLatin1String(recipe.name)) return wavFile(render(recipe.tones));
    // An empty array tells the caller that no recipe has this exact name.
    return {};
}
