/*
 * Lays out a picture button beside the nick, the address and a mail count button, and keeps the
 * three texts consistent as values arrive separately. The labels themselves store the nick and
 * address, so setters read them back to decide whether the address line would only repeat the
 * nick. Clicks on the two buttons leave as signals, and a null picture is replaced by one drawn
 * from the palette.
 */
#include "KivMailPanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

// Stands in for the own picture until there is one: a head and shoulders.
QIcon noPhotoIcon(const QPalette& palette, int side) {
    // The bitmap has twice the side in pixels but is painted in logical units: a side of 48 gives
    // 96 by 96 pixels, drawn over 0 to 48, which stays sharp on high-density screens.
    QPixmap image(QSize(side, side) * 2);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor back = palette.color(QPalette::Mid);
    const QColor figure = palette.color(QPalette::Base);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(0, 0, side, side), side * 0.18, side * 0.18);
    p.setBrush(figure);
    p.drawEllipse(QPointF(side * 0.5, side * 0.38), side * 0.18, side * 0.18);
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse.
    // With a side of 100 its box starts at 62 and is 70 high, so the shoulders end at 97, inside
    // the tile.
    p.drawChord(QRectF(side * 0.16, side * 0.62, side * 0.68, side * 0.7), 0, 180 * 16);
    return QIcon(image);
}

}  // namespace

KivMailPanel::KivMailPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("mailPanel");
    picture_ = new QToolButton(this);
    picture_->setObjectName("ownPicture");
    picture_->setAutoRaise(true);
    const int side = fontMetrics().height() * 3;
    picture_->setIconSize(QSize(side, side));
    picture_->setIcon(noPhotoIcon(palette(), side));
    nick_ = new QLabel(this);
    nick_->setObjectName("ownNick");
    QFont bold = nick_->font();
    bold.setBold(true);
    nick_->setFont(bold);
    // Plain text keeps a nick that contains markup from being rendered as rich text.
    nick_->setTextFormat(Qt::PlainText);
    email_ = new QLabel(this);
    email_->setObjectName("ownEmail");
    email_->setTextFormat(Qt::PlainText);
    email_->setForegroundRole(QPalette::PlaceholderText);
    mail_ = new QToolButton(this);
    mail_->setObjectName("mailCount");
    mail_->setAutoRaise(true);
    mail_->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 2);
    layout->addWidget(picture_, 0, 0, 3, 1);
    layout->addWidget(nick_, 0, 1);
    layout->addWidget(email_, 1, 1);
    layout->addWidget(mail_, 2, 1, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);

    connect(picture_, &QToolButton::clicked, this, &KivMailPanel::picturePressed);
    connect(mail_, &QToolButton::clicked, this, &KivMailPanel::mailPressed);
}

void KivMailPanel::setAccessibleTexts(const QString& panel, const QString& picture,
                                      const QString& mail) {
    setAccessibleName(panel);
    picture_->setAccessibleName(picture);
    picture_->setToolTip(picture);
    mail_->setAccessibleName(mail);
    nick_->setAccessibleName(panel);
    email_->setAccessibleName(panel);
}

void KivMailPanel::setOwn(const QString& nick, const QString& email) {
    // An empty nick puts the address on the first line, and the second line is then hidden instead
    // of showing it twice.
    nick_->setText(nick.isEmpty() ? email : nick);
    email_->setText(email);
    email_->setVisible(!nick.isEmpty() && nick != email);
}

void KivMailPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) setPicture(ownPicture_);
    QWidget::changeEvent(event);
}

void KivMailPanel::setPicture(const QPixmap& picture) {
    ownPicture_ = picture;
    picture_->setIcon(picture.isNull() ? noPhotoIcon(palette(), picture_->iconSize().width())
                                       : QIcon(picture));
}

void KivMailPanel::setMailText(const QString& text) {
    mail_->setText(text);
    mail_->setVisible(!text.isEmpty());
}

void KivMailPanel::setNickName(const QString& nick) {
    // The address label keeps its text while hidden, so it can still serve as the fallback here.
    nick_->setText(nick.isEmpty() ? email_->text() : nick);
    email_->setVisible(!nick.isEmpty() && nick != email_->text());
}

void KivMailPanel::showOwnPicture(const QString&) {
    // Pictures are not downloaded yet: the drawn stand-in shows.
    setPicture({});
}

void KivMailPanel::setPanelTitle(const QString& title) {
    email_->setText(title);
    // The title fills the nick line only while that is empty; a nick already shown stays.
    if (nick_->text().isEmpty()) nick_->setText(title);
    email_->setVisible(!title.isEmpty() && nick_->text() != title);
}

QString KivMailPanel::nick() const {
    return nick_->text();
}

QString KivMailPanel::mailText() const {
    return mail_->text();
}
