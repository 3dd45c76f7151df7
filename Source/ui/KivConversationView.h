// The conversation pane of a message window or tab: the read-only
// conversation, the status line with the typing indicator, and the message
// input. Its logic lives in KivMessageWindowContentController; this widget
// only shows the controller's documents and passes the user's actions on.
#pragma once

#include <QWidget>

#include "KivMessageImTextView.h"

class KivMessageWindowContentController;
class QLabel;
class QTextBrowser;
class QUrl;

class KivConversationView : public QWidget {
    Q_OBJECT

  public:
    explicit KivConversationView(KivMessageWindowContentController& controller,
                                 QWidget* parent = nullptr);

    QTextBrowser* conversation() const { return conversation_; }
    KivMessageImTextView* input() const { return input_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void applyInputLook();
    void setConversationBackground(const QColor& color);
    void openLink(const QUrl& url);
    void scrollToEnd();

    KivMessageWindowContentController& controller_;
    QTextBrowser* conversation_;
    QLabel* typing_;
    QLabel* status_;
    KivMessageImTextView* input_;
};
