// A message window's logic: the shared window holds a tab per conversation
// (KivTabView), a separate window one conversation under a caption bar. It
// puts conversations in, closes them by the window's rules, gives the
// caption, widens the window once for multicast panels and decides when a
// pending wake-up shakes the window. The window widget draws it.
//
// Main thread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "KivTabView.h"

class KivContactData;
class KivMessageWindowContentController;
class KivSettings;

class KivMessageWindowController : public QObject {
    Q_OBJECT

  public:
    // The caption of a conversation with a phone-only contact.
    static const QString& phoneContactTitle();

    explicit KivMessageWindowController(bool shared, QObject* parent = nullptr);
    ~KivMessageWindowController() override;

    bool shared() const { return shared_; }
    // The tab strip; only the shared window has one.
    KivTabView* tabView() const { return tabView_.get(); }
    // The conversation in use: the selected tab's, or the window's own.
    KivMessageWindowContentController* content() const;

    // Puts a conversation in: a new tab (or the selection of its existing
    // tab), or the separate window's only conversation. `titleWidth`: the
    // tab title's drawn width. Null clears a separate window.
    void setContent(KivMessageWindowContentController* content, int titleWidth = 0);
    void selectTabWithContent(const KivMessageWindowContentController& content);
    // Closes the conversation's tab, or the window when it is this window's.
    void contentNeedToBeClosed(KivMessageWindowContentController& content);
    // The close button of a tab.
    void buttonClosePressed(KivTabViewItem* item);

    // What closing the window asks: `ask` shows the question and answers
    // whether to close and whether never to ask again (null: keep it open).
    // The answer "never again" is kept in the account's data file.
    using CloseQuestion = std::function<std::optional<bool>()>;
    bool windowShouldClose(const CloseQuestion& ask, KivSettings* accountData,
                           bool accountHasEmail);

    // "alias - status title" of the conversation in use.
    QString caption() const;
    void setStatusTitle(std::function<QString(const KivContactData&)> statusTitle) {
        statusTitle_ = std::move(statusTitle);
    }

    // A multicast panel of one of its conversations shown or hidden: the
    // change of the window's width (only the first shown and last hidden count).
    int showMulticastPanel(bool show, int width);

    // The window came to the front or a tab was selected: a wake-up still
    // marked on the conversation in use shakes it once.
    bool alarmActivate();

  signals:
    // The conversation left the window (its tab closed or the window closed).
    void contentClosed(KivMessageWindowContentController* content);
    // The conversation in use changed (another tab, or a new conversation).
    void contentShown(KivMessageWindowContentController* content);
    void closeWanted();
    void captionChanged(const QString& caption);
    void shakeWanted();

  private:
    void closeAllTabs();
    void watch(KivMessageWindowContentController& content);

    bool shared_;
    std::unique_ptr<KivTabView> tabView_;
    KivMessageWindowContentController* content_ = nullptr;
    std::function<QString(const KivContactData&)> statusTitle_;
    int multicastPanels_ = 0;
};
