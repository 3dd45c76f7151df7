// One smiley of the catalogue: the id written into smiley tags, the alt text
// shown in text-only mode, the display name and the picture's file name. A
// null QString means "none".
#pragma once

#include <QString>

class KivSmile {
  public:
    KivSmile() = default;
    // The image is kept only when its file name has exactly one ".".
    KivSmile(QString id, QString alt, QString tip, const QString& image, bool old, int num = 0);

    // Accepts a file name with exactly one "." (name and extension split
    // there); otherwise leaves the image unset and returns false.
    bool setImageName(const QString& fileName);

    // The form of this smiley inside sent and stored message text.
    QString getTag() const;

    const QString& id() const { return id_; }
    const QString& alt() const { return alt_; }
    const QString& tip() const { return tip_; }
    const QString& imageName() const { return imageName_; }
    const QString& imageExt() const { return imageExt_; }
    const QString& imageFileName() const { return imageFileName_; }
    int num() const { return num_; }
    bool old() const { return old_; }

    // The same record: ids are unique in the catalogue, and a set built by
    // hand tells records apart by their picture too.
    bool operator==(const KivSmile& other) const {
        return id_ == other.id_ && imageFileName_ == other.imageFileName_;
    }

  private:
    QString id_;
    QString alt_;
    QString tip_;
    QString imageName_;
    QString imageExt_;
    QString imageFileName_;
    int num_ = 0;
    bool old_ = false;
};
