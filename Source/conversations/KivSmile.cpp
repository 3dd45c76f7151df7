/*
 * Splits a smiley's picture name and builds the tag that stands for it in message text.
 */
#include "KivSmile.h"

KivSmile::KivSmile(QString id, QString alt, QString tip, const QString& image, bool old, int num)
    : id_(std::move(id)), alt_(std::move(alt)), tip_(std::move(tip)), num_(num), old_(old) {
    setImageName(image);
}

// "200.gif" gives "200" and "gif"; "a.b.gif" is refused and changes nothing.
bool KivSmile::setImageName(const QString& fileName) {
    if (fileName.count(u'.') != 1) return false;
    const qsizetype dot = fileName.indexOf(u'.');
    imageName_ = fileName.left(dot);
    imageExt_ = fileName.mid(dot + 1);
    imageFileName_ = fileName;
    return true;
}

// The alt text goes before the tip. An empty but non-null alt still counts as given.
QString KivSmile::getTag() const {
    if (old_) return id_;
    if (!alt_.isNull()) return QStringLiteral("<SMILE>id=%1 alt='%2'</SMILE>").arg(id_, alt_);
    if (!tip_.isNull()) return QStringLiteral("<SMILE>id=%1 alt=':%2:'</SMILE>").arg(id_, tip_);
    return QStringLiteral("<SMILE>id=%1 alt=''</SMILE>").arg(id_);
}
