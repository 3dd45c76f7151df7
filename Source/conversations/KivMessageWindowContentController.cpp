/*
 * Turns instant messages, SMS, reports and typing notices into entries of one contact's
 * conversation, and keeps the status line, the input's look and the send state up to date.
 * Received messages enter through showIncoming, which picks one of the two updateHistory
 * overloads; both build a body document, pass it to appendEntry and, if asked, write to the
 * history. The typing notice, the last-message time and the SMS page's warnings share the status
 * line, so the latest one replaces the others. The small private setters compare with the stored
 * state first, so views are signalled only on a real change.
 */
#include "KivMessageWindowContentController.h"

#include <QTextCursor>
#include <QUrl>

#include "KivCalendarFormat.h"
#include "KivContactData.h"
#include "KivHistory.h"
#include "KivIncomingMessage.h"
#include "KivLanguage.h"
#include "KivMainThread.h"
#include "KivMessage.h"
#include "KivRtfReader.h"
#include "KivSettings.h"
#include "KivTextTransforms.h"

namespace {

enum Text {
    kMonthBefore = 374,  // 375 January ... 386 December
    kLastMessageFormat = 657,
    kTyping = 659,
    kSmsOut = 660,
    kSmsIn = 661,
    kSmsReport = 662,
    kPhoneOnly = 655,
    kNotInList = 676,
    kNotAuthorized = 677,
};

// The default font is set along with the text's format because anything in a document without a
// font of its own falls back to it.
void insertPlain(QTextDocument& body, const QString& text, const QTextCharFormat& format) {
    body.setDefaultFont(format.font());
    QTextCursor(&body).insertText(text, format);
}

// The fragment brings its own formats; only runs that name no font take the base font set here.
void insertRich(QTextDocument& body, const QTextDocumentFragment& rich) {
    body.setDefaultFont(KivConversationDocument::baseFont());
    QTextCursor(&body).insertFragment(rich);
}

}  // namespace

QTextCharFormat KivMessageWindowContentController::blackText() {
    QTextCharFormat black;
    black.setFont(KivConversationDocument::baseFont());
    black.setForeground(QColor(Qt::black));
    return black;
}

KivMessageWindowContentController::KivMessageWindowContentController(
    const KivContactData& contact, KivHistory& history, const KivSmilesSetController& smiles,
    const KivLanguage& language, KivSettings& accountData, const KivMessagesSettings& options,
    QObject* parent)
    : QObject(parent),
      contact_(contact),
      history_(history),
      smiles_(smiles),
      language_(language),
      accountData_(accountData),
      options_(options),
      conversation_(smiles),
      input_(smiles),
      smsPage_(language) {
    assertMainThread();
    input_.setUndoRedoEnabled(true);
    typingTimer_.setSingleShot(true);
    typingTimer_.setInterval(kTypingIndicatorTime);
    // An invalid date sends setViewLastMessageInfo to the history for the time, so the typing line
    // gives way to the last message's time again.
    connect(&typingTimer_, &QTimer::timeout, this, [this] { setViewLastMessageInfo({}); });
    // Works as a gate for textDidChange: while it runs, no further writing notice goes out.
    writeNotifyTimer_.setSingleShot(true);
    writeNotifyTimer_.setInterval(kWriteNotifyInterval);
    conversation_.setAnimationEnabled(!hidden_);
    connect(&smsPage_, &KivSmsPage::warning, this,
            &KivMessageWindowContentController::setStatusLine);
    // This emits inputFormattingChanged before an outside listener can be connected, so views must
    // read the initial look through the getters.
    loadFormattingSettings();
    updateContactPhones();
    if (!hasEmail()) showPhoneOnlyNotice();
}

// Defined here because the header only declares KivMessage, and destroying the unique_ptr members
// needs the full type.
KivMessageWindowContentController::~KivMessageWindowContentController() = default;

void KivMessageWindowContentController::setHidden(bool hidden) {
    hidden_ = hidden;
    conversation_.setAnimationEnabled(!hidden);
}

QString KivMessageWindowContentController::title() const {
    return contact_.alias();
}

void KivMessageWindowContentController::setTypingIndicatorTime(std::chrono::milliseconds time) {
    typingTimer_.setInterval(time);
}

void KivMessageWindowContentController::updateHistory(const QString& text, const QTextDocument* rtf,
                                                      quint32 flags, int direction,
                                                      const QColor& bgColor, const QDateTime& date,
                                                      bool addToHistory) {
    assertMainThread();
    // A typing notice touches only the indicator and the status line and returns: nothing is
    // appended or stored.
    if (flags & kFlagTyping) {
        showTypingIndicator(true);
        setStatusLine(language_.string(kTyping));
        // Starting a running timer begins its interval again, so the line lasts the full time from
        // the newest notice, not from the first.
        typingTimer_.start();
        return;
    }
    KivSmileTextDocument body(smiles_);
    // The order decides: ignoring style wins over the RTF flag, so a rich incoming message is then
    // shown from its plain text in the user's own format. A set flag with a null `rtf` ends in
    // black plain text.
    if (direction == KivConversationDocument::Incoming && ignoreStyle_)
        insertPlain(body, text, formatting_.typingAttributes());
    else if ((flags & kFlagRtf) && rtf)
        insertRich(body, QTextDocumentFragment(rtf));
    else
        insertPlain(body, text, blackText());
    const QString caption = direction == KivConversationDocument::Outgoing   ? userNick_
                            : direction == KivConversationDocument::Incoming ? contact_.alias()
                                                                             : QString();
    appendEntry(direction, caption, body, date, bgColor);
    noticeWhenInBackground();
    // A received message ends the typing state; the line shows the moment of arrival, not the
    // message's own `date`.
    if (direction == KivConversationDocument::Incoming)
        setViewLastMessageInfo(QDateTime::currentDateTime());
    // The history gets the `text` and `rtf` passed in, not the body, so showing a message in the
    // user's own style does not strip the stored one.
    if (addToHistory)
        history_.addMessage(QString(), text, QString(), (flags & kFlagRtf) ? rtf : nullptr, flags,
                            bgColor, direction, date);
}

// Adds the plus sign itself, so `phone` comes without one. Both values go into a single arg()
// call, which replaces them in one pass: a "%2" inside the language string is not mistaken for the
// phone's place.
QString KivMessageWindowContentController::smsCaption(int direction, const QString& phone) const {
    const int caption = direction == KivConversationDocument::Outgoing ? kSmsOut : kSmsIn;
    return QStringLiteral("%1 +%2").arg(language_.string(caption), phone);
}

void KivMessageWindowContentController::updateHistory(const QString& text, const QString& phone,
                                                      quint32 flags, int direction,
                                                      bool addToHistory) {
    assertMainThread();
    QTextCharFormat format = blackText();
    format.setBackground(conversation_.background());
    QString caption;
    if (flags & kFlagSmsReport) {
        // Overwrites the caller's direction, since showIncoming passes 0 for reports as well. From
        // here on the report counts as a service notice: it neither recolours the view nor changes
        // the last-message time.
        direction = KivConversationDocument::Service;
        format.setForeground(KivConversationDocument::captionColor(direction));
        caption = language_.string(kSmsReport);
    } else if (direction == KivConversationDocument::Service) {
        caption = language_.string(kSmsReport);
    } else {
        caption = smsCaption(direction, phone);
    }
    KivSmileTextDocument body(smiles_);
    insertPlain(body, text, format);
    // The invalid colour makes appendEntry fall back to the user's own background.
    appendEntry(direction, caption, body, {}, {});
    noticeWhenInBackground();
    if (direction == KivConversationDocument::Incoming)
        setViewLastMessageInfo(QDateTime::currentDateTime());
    if (addToHistory)
        history_.addMessage(QString(), text, phone, nullptr, flags, QColor(), direction);
}

void KivMessageWindowContentController::showIncoming(const KivIncomingMessage& message,
                                                     bool store) {
    assertMainThread();
    // The first matching flag decides, so the order of these tests matters: 0x2800, a report and
    // an SMS at once, is treated as a report and not stored.
    if (message.flags & kFlagWakeup) {
        receiveBuzz();
        return;
    }
    if (message.flags & kFlagSmsReport) {
        updateHistory(message.text, message.phone, message.flags, 0, false);
        return;
    }
    if (message.flags & kFlagSms) {
        updateHistory(message.text, message.phone, message.flags, 0, store);
        return;
    }
    // The peer's RTF goes through the reader that keeps only text, formats
    // and safe links.
    std::unique_ptr<QTextDocument> rich;
    // `rich` stays null without the flag or with empty RTF, and is reset when the reader finds no
    // RTF; updateHistory then uses the plain text. On other reader results the document is kept as
    // filled.
    if ((message.flags & kFlagRtf) && !message.rtf.isEmpty()) {
        rich = std::make_unique<QTextDocument>();
        if (KivRtfReader().read(message.rtf, rich.get()) == KivRtfReadStatus::NotRtf) rich.reset();
    }
    updateHistory(message.text, rich.get(), message.flags, 0, message.background, message.date,
                  store && !(message.flags & kFlagTyping));
}

// Last step for new messages and for those loaded from the history, so both get the same colours
// and filtering. It changes `body` in place before handing it to the conversation.
void KivMessageWindowContentController::appendEntry(int direction, const QString& caption,
                                                    QTextDocument& body, const QDateTime& date,
                                                    const QColor& bgColor) {
    // The typing indicator's timer keeps running: a received message hides
    // the indicator at once, any other entry leaves it to run out.
    const QColor background =
        bgColor.isValid() && !ignoreStyle_ ? bgColor : formatting_.background();
    // An incoming entry recolours the whole view, so the newest one decides: its own colour if
    // valid and style is not ignored, else the user's background.
    if (direction == KivConversationDocument::Incoming) conversation_.setBackground(background);
    // Only the user's own text may hold pictures (smileys put in by hand);
    // anything else shows only characters, formats and safe links.
    if (direction != KivConversationDocument::Outgoing)
        KivTextTransforms::removeForeignContent(&body);
    conversation_.append(direction, caption, body, date, options_.msGraphicalSmiles);
}

void KivMessageWindowContentController::noticeWhenInBackground() {
    // A conversation that is shown still asks for attention while its window is not the active
    // one.
    if (hidden_ || !windowActive_) emit attentionWanted();
}

// Goes straight to appendEntry and not through updateHistory, which would raise attentionWanted
// for old messages and could write them to the history again.
void KivMessageWindowContentController::loadLastMessagesToHistoryWindow() {
    assertMainThread();
    if (!options_.msLoadHistoryInMessageWindow) return;
    for (const KivHistoryMessage& message :
         history_.readLastMessages(options_.msLoadHistoryMessagesCount)) {
        KivSmileTextDocument body(smiles_);
        if ((message.flags & kFlagRtf) && message.hasRtf())
            insertRich(body, message.rtf());
        else
            insertPlain(body, message.text, blackText());
        QString caption;
        if (message.flags & kFlagSms)
            caption = smsCaption(message.dir, message.phone);
        else
            caption =
                message.dir == KivConversationDocument::Incoming ? contact_.alias() : userNick_;
        appendEntry(message.dir, caption, body, message.dateTime, message.bgColor);
    }
    setViewLastMessageInfo({});
}

void KivMessageWindowContentController::setViewLastMessageInfo(const QDateTime& date) {
    assertMainThread();
    showTypingIndicator(false);
    const QDateTime when = date.isValid() ? date : history_.lastMessageTime();
    // No date given and none in the history: the line is cleared.
    if (!when.isValid()) {
        setStatusLine(QString());
        return;
    }
    // QDate counts months from 1, and `when` is valid here, so March gives 374 + 3 = 377, the
    // third month string.
    const QString month = language_.string(kMonthBefore + when.toLocalTime().date().month());
    QString format = language_.string(kLastMessageFormat);
    // The month name goes in before the calendar formatter reads the string, so its percent signs
    // are doubled to stay plain characters: "a%b" becomes "a%%b". The copy is needed because
    // replace() works in place and `month` is const.
    format.replace(QStringLiteral("%@"), QString(month).replace(u'%', QStringLiteral("%%")));
    setStatusLine(kivFormatCalendarDate(format, when));
}

void KivMessageWindowContentController::setStatusLine(const QString& text) {
    if (text == statusLine_) return;
    statusLine_ = text;
    emit statusLineChanged(text);
}

void KivMessageWindowContentController::showTypingIndicator(bool shown) {
    if (shown == typingShown_) return;
    typingShown_ = shown;
    emit typingIndicatorChanged(shown);
}

void KivMessageWindowContentController::loadFormattingSettings() {
    formatting_.load(accountData_);
    // Also replaces a colour that an incoming message had given the view.
    conversation_.setBackground(formatting_.background());
    emit inputFormattingChanged();
}

void KivMessageWindowContentController::saveFormattingSettings() {
    formatting_.save(accountData_);
    // save() leaves flushing to its caller, so each change of the look is written out here at
    // once.
    accountData_.flush();
    emit inputFormattingChanged();
}

void KivMessageWindowContentController::changeFont(const QFont& font) {
    assertMainThread();
    formatting_.setFont(font);
    saveFormattingSettings();
}

void KivMessageWindowContentController::changeFontColor(const QColor& color) {
    assertMainThread();
    // An invalid colour, as a cancelled QColorDialog returns, changes neither the look nor the
    // file.
    if (!color.isValid()) return;
    formatting_.setTextColor(color);
    saveFormattingSettings();
}

void KivMessageWindowContentController::changeBackgroundColor(const QColor& color) {
    assertMainThread();
    if (!color.isValid()) return;
    formatting_.setBackground(color);
    // Saving signals only the input's look, so the conversation view is recoloured here.
    conversation_.setBackground(color);
    saveFormattingSettings();
}

void KivMessageWindowContentController::setImWindowText(const QString& text) {
    assertMainThread();
    input_.clear();
    // The explicit format keeps the user's input font and colour out of this text.
    QTextCursor(&input_).insertText(text, blackText());
}

void KivMessageWindowContentController::insertSmile(QTextCursor& caret, const KivSmile& smile) {
    assertMainThread();
    // A caret belonging to another document is ignored, so the picture can land only in the
    // message input.
    if (caret.document() != &input_) return;
    KivTextTransforms::insertSmile(caret, smile);
    emit inputFocusWanted();
}

void KivMessageWindowContentController::textDidChange() {
    assertMainThread();
    allowSend(currentInputHasText() && connected_);
    // The send state above follows every change, but a notice goes out only while the gate is
    // open: typing at 0, 3 and 12 seconds announces at 0 and 12, as the interval is 10 seconds.
    if (!options_.msNotifyAboutWriting || input_.isEmpty() || writeNotifyTimer_.isActive()) return;
    writeNotifyTimer_.start();
    emit writeNotifyWanted();
}

namespace {

// Names from the server become single path segments ("." and ".." too).
QString segment(const QString& name) {
    // Percent-encoding normally leaves dots alone, so they are encoded only for these two names:
    // ".." becomes "%2E%2E", while "a.b" stays as it is. A slash is encoded in any name, "a/b"
    // giving "a%2Fb".
    const QByteArray dots = name == u"." || name == u".." ? "." : "";
    return QString::fromLatin1(QUrl::toPercentEncoding(name, {}, dots));
}

}  // namespace

// For a blog with host "h", domain name "d" and user "u" the result is "/cln4574/h/d/u". Video
// takes the last prefix, as would a page value added later without its own case.
QString KivMessageWindowContentController::webPageRedirectPath(WebPage page,
                                                               const QString& pageHost) const {
    if (!hasEmail()) return {};
    const char* prefix = page == WebPage::SocialNetwork ? "/cln4573/"
                         : page == WebPage::Blog        ? "/cln4574/"
                         : page == WebPage::Photo       ? "/cln4576/"
                                                        : "/cln4578/";
    return QLatin1String(prefix) + segment(pageHost) + u'/' + segment(contact_.domainName()) +
           u'/' + segment(contact_.user());
}

QString KivMessageWindowContentController::zoomPhotoPath() const {
    if (!hasEmail()) return {};
    return u'/' + segment(contact_.domainName()) + u'/' + segment(contact_.user()) +
           QStringLiteral("/zoom.html");
}

QString KivMessageWindowContentController::ownPhotosPath(const QString& domainName,
                                                         const QString& user) {
    return u'/' + segment(domainName) + u'/' + segment(user) + QStringLiteral("/_myphoto");
}

QString KivMessageWindowContentController::webMailComposePath() const {
    const QString email = contact_.email();
    // Only "@" is left readable. "a+b@c" becomes "a%2Bb@c", because a bare plus in a query is
    // commonly read as a space.
    if (email.isEmpty()) return {};
    // The address comes from the server: encoded, it cannot add query keys.
    return QStringLiteral("/cgi-bin/sentmsg?To=") +
           QString::fromLatin1(QUrl::toPercentEncoding(email, "@"));
}

bool KivMessageWindowContentController::hasEmail() const {
    return !contact_.email().isEmpty();
}

void KivMessageWindowContentController::smsTextDidChange() {
    assertMainThread();
    // The page handles the change first, so the send state is worked out from the text it leaves.
    smsPage_.textDidChange();
    allowSend(currentInputHasText() && connected_);
}

void KivMessageWindowContentController::showPhoneOnlyNotice() {
    setImWindowText(language_.string(kPhoneOnly));
}

void KivMessageWindowContentController::updateContactPhones() {
    assertMainThread();
    smsPage_.updateContactPhones(contact_.phonesAll());
}

void KivMessageWindowContentController::comboBoxSelectionDidChange(int entry) {
    assertMainThread();
    if (smsPage_.comboBoxSelectionDidChange(entry)) emit showAnketaWanted();
}

// Judges only the page being shown. The e-mail test matters because without an address the input
// holds the phone-only notice, which must not count as text to send.
bool KivMessageWindowContentController::currentInputHasText() const {
    if (page_ == SmsPage) return smsPage_.hasPhones() && !smsPage_.text().isEmpty();
    return hasEmail() && !input_.isEmpty();
}

void KivMessageWindowContentController::selectTextSmsTab(bool sms) {
    assertMainThread();
    // The request turns into one for the message page and is not dropped, so pageChanged still
    // goes out and a view can put its tab back.
    if (sms && multicast_) sms = false;
    page_ = sms ? SmsPage : MessagePage;
    if (sms) {
        showTypingIndicator(false);
        // Without e-mail the input holds the phone-only notice, which must not be copied into an
        // SMS; text already in the SMS input is kept.
        if (smsPage_.hasPhones() && hasEmail() && smsPage_.text().isEmpty())
            smsPage_.setText(input_.toPlainText());
    } else if (!hasEmail()) {
        showPhoneOnlyNotice();
    }
    // Must follow the change of `page_`, which currentInputHasText reads.
    allowSend(currentInputHasText() && connected_);
    emit pageChanged(page_);
}

void KivMessageWindowContentController::setMulticast(bool on) {
    assertMainThread();
    // The box is disabled on the SMS page.
    if (on && page_ == SmsPage) return;
    // Turning multicast off is accepted on either page; turning it on is refused on the SMS page,
    // matching the check in selectTextSmsTab.
    multicast_ = on;
}

void KivMessageWindowContentController::showAntispamPanel(bool show, bool temp) {
    assertMainThread();
    // Starting from a blank panel leaves no text or buttons of the previous state. `temp` then
    // chooses between adding or reporting a stranger and asking a listed contact for
    // authorization.
    antispam_ = KivAntispamPanel{};
    if (show) {
        antispam_.shown = true;
        antispam_.addContactVisible = temp;
        antispam_.spamVisible = temp;
        antispam_.requestAuthVisible = !temp;
        antispam_.text = language_.string(temp ? kNotInList : kNotAuthorized);
    }
    emit antispamPanelChanged();
}

void KivMessageWindowContentController::allowSend(bool allow) {
    if (allow == sendAllowed_) return;
    sendAllowed_ = allow;
    emit sendAllowedChanged(allow);
}

void KivMessageWindowContentController::disableControls(bool disable) {
    assertMainThread();
    connected_ = !disable;
    // Comes before the early return because sending also depends on the input, which may have
    // changed while the connection state did not. `connected_` is kept so that later typing
    // offline cannot enable sending.
    allowSend(!disable && currentInputHasText());
    if (controlsEnabled_ == !disable) return;
    controlsEnabled_ = !disable;
    emit controlsEnabledChanged(controlsEnabled_);
}
