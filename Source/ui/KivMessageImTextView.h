// The message input of a conversation: the send keys (Ctrl+Return, Alt+S,
// Return or a double Return by option) and pasting that keeps the typing
// style and never brings in pictures or other objects.
#pragma once

#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimer>

#include <chrono>

#include "KivOptionRecords.h"

class KivMessageImTextView : public QTextEdit {
    Q_OBJECT

  public:
    // How long a Return waits for a second one with double-Return sending.
    static constexpr std::chrono::milliseconds kDoubleEnterWait{300};

    explicit KivMessageImTextView(QWidget* parent = nullptr);

    void setMessagesSettings(const KivMessagesSettings& options) { options_ = options; }
    // Whether the colour chooser sets the background (else the text colour).
    void setChangeBackgroundColor(bool background) { changeBackgroundColor_ = background; }
    bool changeBackgroundColor() const { return changeBackgroundColor_; }
    // A Return is being held back, waiting for a second one.
    bool enterPressed() const { return enterPressed_; }

  signals:
    void sendRequested();
    // The colour chooser's colour, for the background or the text.
    void colorChosen(const QColor& color, bool background);

  public slots:
    void changeColorManually(const QColor& color);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    void doubleEnterWaitTimeout();

    KivMessagesSettings options_;
    bool changeBackgroundColor_ = false;
    bool enterPressed_ = false;
    QTimer timerDoubleEnter_;
};
