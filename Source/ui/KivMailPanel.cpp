#include "KivMailPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "KivAppIcon.h"

KivMailPanel::KivMailPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("mailPanel");
    picture_ = new QToolButton(this);
    picture_->setObjectName("ownPicture");
    picture_->setAutoRaise(true);
    const int side = fontMetrics().height() * 3;
    picture_->setIconSize(QSize(side, side));
    picture_->setIcon(KivAppIcon::icon());
    nick_ = new QLabel(this);
    nick_->setObjectName("ownNick");
    QFont bold = nick_->font();
    bold.setBold(true);
    nick_->setFont(bold);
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
    nick_->setText(nick.isEmpty() ? email : nick);
    email_->setText(email);
    email_->setVisible(!nick.isEmpty() && nick != email);
}

void KivMailPanel::setPicture(const QPixmap& picture) {
    picture_->setIcon(picture.isNull() ? KivAppIcon::icon() : QIcon(picture));
}

void KivMailPanel::setMailText(const QString& text) {
    mail_->setText(text);
    mail_->setVisible(!text.isEmpty());
}

void KivMailPanel::setNickName(const QString& nick) {
    nick_->setText(nick.isEmpty() ? email_->text() : nick);
    email_->setVisible(!nick.isEmpty() && nick != email_->text());
}

void KivMailPanel::showOwnPicture(const QString&) {
    // No picture of our own yet: the application's icon stands in for it.
    setPicture({});
}

void KivMailPanel::setPanelTitle(const QString& title) {
    email_->setText(title);
    if (nick_->text().isEmpty()) nick_->setText(title);
    email_->setVisible(!title.isEmpty() && nick_->text() != title);
}

QString KivMailPanel::nick() const {
    return nick_->text();
}

QString KivMailPanel::mailText() const {
    return mail_->text();
}
