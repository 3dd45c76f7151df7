// The smiley pictures, drawn by the client itself: a face whose colour, eyes,
// mouth and extras follow the smiley's name. Smileys whose picture file is a
// ".gif" animate: they bob and blink over a few frames.
#pragma once

#include <QImage>

class KivSmile;

class KivSmilePicture {
  public:
    static constexpr int kSize = 20;
    static constexpr int kFrameMilliseconds = 180;

    static int frameCount(const KivSmile& smile);
    // Frame `index` (taken modulo the frame count), kSize pixels square.
    static QImage frame(const KivSmile& smile, int index = 0);
};
