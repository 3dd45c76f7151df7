// A message window: the tab strip and the conversation of the selected tab
// (shared window), or one conversation under a caption bar (separate
// window). Its logic is KivMessageWindowController's; it also runs the
// wake-up shake, one small step per tick of a main-thread timer.
#pragma once

#include <QHash>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

#include "KivContactData.h"

class KivCaptionView;
class KivConversationView;
class KivMessageWindowContentController;
class KivMessageWindowController;
class KivSettings;
class KivTabViewWidget;
class QStackedWidget;

class KivMessageWindow : public QWidget {
    Q_OBJECT

  public:
    // The shake: 40 steps of 10 pixels round a small square.
    static constexpr int kShakeSteps = 40;
    static constexpr int kShakeDistance = 10;
    static constexpr std::chrono::milliseconds kShakeStep{20};

    explicit KivMessageWindow(KivMessageWindowController& controller, QWidget* parent = nullptr);
    ~KivMessageWindow() override;

    // The question before closing several tabs: whether to close, and whether
    // never to ask again; none keeps the window open.
    void setCloseQuestion(std::function<std::optional<bool>()> ask) { ask_ = std::move(ask); }
    void setAccountData(KivSettings* data, bool hasEmail) {
        accountData_ = data;
        accountHasEmail_ = hasEmail;
    }

    KivConversationView* viewOf(KivMessageWindowContentController& content);
    KivTabViewWidget* tabStrip() const { return strip_; }
    bool shaking() const { return shakeTimer_.isActive(); }

    // Puts the conversation in (see the controller's setContent).
    void setContent(KivMessageWindowContentController& content);

    // Ctrl+H and the button beside the tabs ask for the shown contact's history.
    QAction* historyAction() const { return historyAction_; }
    void setHistoryText(const QString& text);

  signals:
    void historyRequested(const KivContactData& contact);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void showContent(KivMessageWindowContentController* content);
    void forget(KivMessageWindowContentController* content);
    void startShake();
    void shakeStep();

    KivMessageWindowController& controller_;
    QAction* historyAction_ = nullptr;
    KivCaptionView* caption_ = nullptr;
    KivTabViewWidget* strip_ = nullptr;
    QStackedWidget* pages_;
    QHash<KivMessageWindowContentController*, KivConversationView*> views_;
    std::function<std::optional<bool>()> ask_;
    KivSettings* accountData_ = nullptr;
    bool accountHasEmail_ = true;
    QTimer shakeTimer_;
    int shakeStep_ = 0;
    QPoint shakeOrigin_;
};
