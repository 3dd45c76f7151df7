// One contact's conversation: the conversation view (a document), the
// message input, the status line with the typing indicator, and the writing
// of every message to the contact's history. The contact owns it for its own
// life; a message window or tab shows it through the documents and signals
// below and tells it whether it is visible.
//
// Everything here runs on the main thread.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

#include "KivConversationDocument.h"
#include "KivInputFormatting.h"
#include "KivOptionRecords.h"
#include "KivRequestAnswers.h"
#include "KivSmileTextDocument.h"
#include "KivSmsPage.h"
#include "KivWakeupLimit.h"

class KivConnection;
class KivContactData;
class KivMessage;
struct KivIncomingMessage;
class KivHistory;
class KivLanguage;
class KivSettings;
class KivSmile;
class KivSmilesSetController;

// The strangers panel: shown for a sender outside the list (temporary) or
// one that has not authorized the user.
struct KivAntispamPanel {
    bool shown = false;
    bool addContactVisible = false;
    bool spamVisible = false;
    bool requestAuthVisible = false;
    QString text;
};

class KivMessageWindowContentController : public QObject, public KivMessageDeliveryAnswer {
    Q_OBJECT

  public:
    static constexpr quint32 kFlagRtf = 0x80;
    static constexpr quint32 kFlagTyping = 0x400;
    static constexpr quint32 kFlagSms = 0x800;
    static constexpr quint32 kFlagSmsReport = 0x2000;
    static constexpr quint32 kFlagWakeup = 0x4000;
    static constexpr int kMaxMessageLength = 10000;
    // How long the typing indicator stays after the contact's last typing
    // notice, and how often the user's own typing is announced at most.
    static constexpr std::chrono::milliseconds kTypingIndicatorTime{11000};
    static constexpr std::chrono::milliseconds kWriteNotifyInterval{10000};

    // `accountData` is the account's data file (input formatting); `history`
    // the contact's history file; `userNick` the signed-in user's nick.
    KivMessageWindowContentController(const KivContactData& contact, KivHistory& history,
                                      const KivSmilesSetController& smiles,
                                      const KivLanguage& language, KivSettings& accountData,
                                      const KivMessagesSettings& options,
                                      QObject* parent = nullptr);
    ~KivMessageWindowContentController() override;

    const KivContactData& contactData() const { return contact_; }
    // The window or tab title: the contact's alias.
    QString title() const;

    // What the views show.
    QTextDocument* conversationDocument() { return conversation_.document(); }
    KivConversationDocument& conversation() { return conversation_; }
    QTextDocument* inputDocument() { return &input_; }
    QColor conversationBackground() const { return conversation_.background(); }
    const QString& statusLine() const { return statusLine_; }
    bool isTypingIndicatorShown() const { return typingShown_; }

    // Fills the conversation view with the newest stored messages.
    void loadLastMessagesToHistoryWindow();
    // Shows (and with `addToHistory` stores) an instant message or a typing
    // notice. `rtf` is the rich text (used when flags hold 0x80), or null.
    // Direction 0 received, 1 sent, 2 service notice (never stored).
    void updateHistory(const QString& text, const QTextDocument* rtf, quint32 flags, int direction,
                       const QColor& bgColor, const QDateTime& date, bool addToHistory);
    // Shows (and stores) an SMS or an SMS delivery report (flags 0x2000,
    // shown as a service notice).
    void updateHistory(const QString& text, const QString& phone, quint32 flags, int direction,
                       bool addToHistory);
    // A message the contact received: an SMS or SMS report by its phone, an
    // instant message or typing notice with its rich text read from the RTF.
    // `store`: write it to the history (reports and typing notices never are).
    void showIncoming(const KivIncomingMessage& message, bool store);
    // Hides the typing indicator and shows when the last message came: at
    // `date`, or as the history knows it when `date` is invalid.
    void setViewLastMessageInfo(const QDateTime& date);

    void updateUserNick(const QString& nick) { userNick_ = nick; }
    // The message options changed in the settings.
    void setMessagesSettings(const KivMessagesSettings& options) { options_ = options; }
    // Show incoming text as plain text in the user's own style.
    void setIgnoreStyle(bool ignore) { ignoreStyle_ = ignore; }
    bool ignoreStyle() const { return ignoreStyle_; }

    // Visibility, told by the window: hidden, or shown but not the key window.
    // Smileys animate only while the conversation is shown.
    void setHidden(bool hidden);
    bool isHidden() const { return hidden_; }
    void setWindowActive(bool active) { windowActive_ = active; }

    // The input's look, kept in the account's data file.
    void loadFormattingSettings();
    QTextCharFormat typingAttributes() const { return formatting_.typingAttributes(); }
    QColor inputBackground() const { return formatting_.background(); }
    void changeFont(const QFont& font);
    void changeFontColor(const QColor& color);
    // Also the conversation view's background.
    void changeBackgroundColor(const QColor& color);

    // The two pages: instant message (0) and SMS (1).
    enum Page { MessagePage = 0, SmsPage = 1 };
    KivSmsPage& smsPage() { return smsPage_; }
    Page currentPage() const { return page_; }
    // Shows a page. The SMS page cannot be shown while multicast is on; for
    // a contact with e-mail an empty SMS input takes the message's text.
    void selectTextSmsTab(bool sms);
    // The message input takes text only for a contact with e-mail.
    bool hasEmail() const;
    // The SMS input changed (typed by the user).
    void smsTextDidChange();
    // Refills the phone list from the contact record.
    void updateContactPhones();
    // Chooses a phone list entry; the editing entry asks for the profile.
    void comboBoxSelectionDidChange(int entry);

    // Multicast mode (the recipient list itself belongs to sending).
    void setMulticast(bool on);
    bool multicast() const { return multicast_; }
    bool isMulticastBoxEnabled() const { return page_ == MessagePage; }

    void showAntispamPanel(bool show, bool temp);
    const KivAntispamPanel& antispamPanel() const { return antispam_; }

    // The Send button and command.
    void allowSend(bool allow);
    bool isSendAllowed() const { return sendAllowed_; }
    // Offline (true) or online (false): the controls that need the server.
    void disableControls(bool disable);
    bool areControlsEnabled() const { return controlsEnabled_; }

    // Replaces the input's text with plain text in black Helvetica 12.
    void setImWindowText(const QString& text);
    // Inserts the smiley's picture at the input's caret.
    void insertSmile(QTextCursor& caret, const KivSmile& smile);
    // The input changed (typed by the user).
    void textDidChange();

    // The web-mail compose page for the contact ("/cgi-bin/sentmsg?To=" and
    // the address, percent-encoded); empty for a contact without e-mail.
    QString webMailComposePath() const;

    // The contact's pages on the portal, reached through its click-counting
    // redirect: the prefix, the page's host and "/<domain name>/<user>".
    enum class WebPage { SocialNetwork, Blog, Photo, Video };
    QString webPageRedirectPath(WebPage page, const QString& pageHost) const;
    // "/<domain name>/<user>/zoom.html" on the social-network site.
    QString zoomPhotoPath() const;
    // The user's own photo album: "/<domain name>/<user>/_myphoto".
    static QString ownPhotosPath(const QString& domainName, const QString& user);

    // Sending (see KivMessageWindowContentSending.cpp). Without a connection
    // nothing is sent; typing notices go out through it as well.
    void setConnection(KivConnection* connection);
    // Sends what the shown page holds: a message (to the ticked recipients
    // while multicast is on) or an SMS.
    void buttonSendPressed();
    // Sends the message input; `recipients` empty: to the contact, with
    // delivery tracking. False when nothing went out (the input keeps it).
    bool sendText(const QStringList& recipients = {});
    bool sendSMS();
    // The multicast recipients in list order (the list's ticked contacts).
    void setMulticastRecipients(const QStringList& emails) { multicastRecipients_ = emails; }
    const QStringList& multicastRecipients() const { return multicastRecipients_; }
    // The server's report for the message sent with `number`.
    void messageDeliveryStatus(int number, const QString& email, int status) override;
    // Messages still waiting for their report (or for the wait to end).
    int waitingMessages() const { return int(sentMessages_.size()); }
    // A click on the conversation view's text at `position`. True when it was
    // one of the conversation's own resend links (which then sends again);
    // any other link is the caller's, opened only when isOpenableLink().
    bool clickedOnLink(int position);
    static bool isOpenableLink(const QUrl& url);

    // Wake-ups. The button needs an online contact in an ordinary group.
    void toggleBuzzButton(bool online, quint32 groupId);
    bool isBuzzButtonEnabled() const { return buzzEnabled_; }
    // Sends a wake-up unless one went out less than a minute ago; true when sent.
    bool buttonWakeupPressed(const QDateTime& now = QDateTime::currentDateTime());
    void receiveBuzz();
    // The wake-up mark: a wake-up waits to shake the window when it is in front.
    bool buzz() const { return buzz_; }
    // Clears the mark; true when it was set (the window shakes once).
    bool takeBuzz();

    // For tests and tuning: the typing indicator's time.
    void setTypingIndicatorTime(std::chrono::milliseconds time);

  signals:
    void statusLineChanged(const QString& text);
    void typingIndicatorChanged(bool shown);
    // A message arrived while the conversation was not in front: blink the tab.
    void attentionWanted();
    // The user is typing: tell the contact (at most once per interval).
    void writeNotifyWanted();
    void inputFormattingChanged();
    void pageChanged(int page);
    void sendAllowedChanged(bool allowed);
    void controlsEnabledChanged(bool enabled);
    void antispamPanelChanged();
    // Open the contact's profile (to edit its phone numbers).
    void showAnketaWanted();
    void inputFocusWanted();
    // An alert for the user (title 1000).
    void alertWanted(const QString& text);
    // The window should close this conversation (after sending, by option).
    void closeWanted();
    // Shake the window: a wake-up came or went while the conversation shows.
    void alarmWanted();
    // A wake-up came while the conversation was hidden: blink its tab.
    void wakeupBlinkWanted();
    void buzzButtonChanged(bool enabled);

  private:
    void appendEntry(int direction, const QString& caption, QTextDocument& body,
                     const QDateTime& date, const QColor& bgColor);
    void noticeWhenInBackground();
    void setStatusLine(const QString& text);
    void showTypingIndicator(bool shown);
    void saveFormattingSettings();
    QString smsCaption(int direction, const QString& phone) const;
    bool currentInputHasText() const;
    void showPhoneOnlyNotice();
    void appendServiceNotice(int caption, QTextDocument& body);
    void appendServiceNotice(int caption, const QString& text);
    void messageDeliveryTimedOut(KivMessage& message);
    void resend(int index);
    // Plain text of a message in the conversation's font, in black.
    static QTextCharFormat blackText();

    const KivContactData& contact_;
    KivHistory& history_;
    const KivSmilesSetController& smiles_;
    const KivLanguage& language_;
    KivSettings& accountData_;
    KivMessagesSettings options_;

    KivConversationDocument conversation_;
    KivSmileTextDocument input_;
    KivInputFormatting formatting_;
    KivSmsPage smsPage_;
    Page page_ = MessagePage;
    bool multicast_ = false;
    KivAntispamPanel antispam_;
    bool sendAllowed_ = false;
    bool controlsEnabled_ = false;
    bool connected_ = false;
    QString userNick_;
    QString statusLine_;
    bool typingShown_ = false;
    bool ignoreStyle_ = false;
    bool hidden_ = true;
    bool windowActive_ = false;
    // Single-shot timers of the main thread: they need no stopping when the
    // conversation goes, unlike sleeping worker threads.
    QTimer typingTimer_;
    QTimer writeNotifyTimer_;

    KivConnection* connection_ = nullptr;
    QMetaObject::Connection writeNotifyLink_;
    QStringList multicastRecipients_;
    // Numbers only grow, so a late report never marks a newer message.
    quint32 nextNumber_ = 0;
    std::vector<std::unique_ptr<KivMessage>> sentMessages_;
    std::vector<std::unique_ptr<QTextDocument>> arrayResend_;
    KivWakeupLimit wakeupLimit_;
    bool buzzEnabled_ = false;
    bool buzz_ = false;
};
