// The mail panel: the own nick and picture, the unread-mail count with its
// announcements, the buttons that open the service's pages (signed in, as
// the connection facade opens them), and the account's spam history.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "KivContactData.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivPersonalBlogView.h"
#include "KivServiceLinks.h"
#include "KivTextLookup.h"

class KivPersonalBlogController {
  public:
    // Notice kinds of the desktop notices.
    static constexpr int kNoticeLetter = 2;
    static constexpr int kNoticeMail = 3;
    // The sound event of new mail.
    static constexpr int kNewMailSound = 0;

    struct Hooks {
        // Opens a page of the service, signed in when the session is up.
        std::function<void(const QString& url)> openUrlInBrowser;
        std::function<void(int event)> playSoundForEvent;
        // A desktop notice: kind, title, plain text, picture name.
        std::function<void(int kind, const QString& title, const QString& text,
                           const QString& picture)>
            showNotice;
        // The notification option "popupLetter".
        std::function<bool()> popupLetter;
    };

    KivPersonalBlogController(KivContactData& personalData, const KivDataRoot& root,
                              KivServiceLinks links, KivTextLookup text, Hooks hooks);
    ~KivPersonalBlogController();

    void setView(KivPersonalBlogView* view);

    // The count text of the mail button for `n` unread letters.
    QString messagesCountText(unsigned n) const;
    void updateMessagesCount(unsigned n);
    void newMailFrom(const QString& from, const QString& subject, unsigned total);
    void setOwnEmail(const QString& email);
    void setOwnNickName(const QString& nick);
    void hasVimbo(bool has) { hasVimbo_ = has; }
    bool hasVimbo() const { return hasVimbo_; }
    void reset();
    unsigned mailCount() const { return mailCount_; }
    // Opened on first use; null without an account.
    KivHistory* spamHistory();

    // The panel's buttons and the menus' service entries.
    void buttonCheckMailPressed();
    void openServicePage(KivServiceLinks::Entry entry);
    void ownPicturePressed();
    QString ownPictureAddress() const;

  private:
    KivContactData& personalData_;
    const KivDataRoot& root_;
    KivServiceLinks links_;
    KivTextLookup text_;
    Hooks hooks_;
    KivPersonalBlogView* view_ = nullptr;

    unsigned mailCount_ = 0;
    bool hasVimbo_ = false;
    std::unique_ptr<KivHistory> spamHistory_;
    QString spamAccount_;
};
