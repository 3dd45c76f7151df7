// The account holder's panel at the top of the contact list: the own
// picture, nick and address, and the button with the unread-mail count.
#pragma once

#include <QWidget>

#include "KivPersonalBlogView.h"

class QLabel;
class QToolButton;

class KivMailPanel : public QWidget, public KivPersonalBlogView {
    Q_OBJECT

  public:
    explicit KivMailPanel(QWidget* parent = nullptr);

    void setAccessibleTexts(const QString& panel, const QString& picture, const QString& mail);
    void setOwn(const QString& nick, const QString& email);
    void setPicture(const QPixmap& picture);
    void setMailText(const QString& text);

    void setMailButtonTitle(const QString& title) override { setMailText(title); }
    void setNickName(const QString& nick) override;
    void showOwnPicture(const QString& resourceName) override;
    void setPanelTitle(const QString& title) override;

    QString nick() const;
    QString mailText() const;

  signals:
    void picturePressed();
    void mailPressed();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QPixmap ownPicture_;  // null: the drawn stand-in
    QToolButton* picture_ = nullptr;
    QLabel* nick_ = nullptr;
    QLabel* email_ = nullptr;
    QToolButton* mail_ = nullptr;
};
