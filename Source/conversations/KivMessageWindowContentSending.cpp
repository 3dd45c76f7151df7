// The outgoing side of a conversation: messages, multicasts and SMS through
// the connection facade, the wait for each message's delivery report with
// its not-delivered notice and resend link, and wake-ups both ways.
#include <QTextBlock>

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>
#include <algorithm>

#include "KivConnection.h"
#include "KivContactData.h"
#include "KivHistory.h"
#include "KivLanguage.h"
#include "KivMainThread.h"
#include "KivMessage.h"
#include "KivMessageWindowContentController.h"
#include "KivRtfWriter.h"
#include "KivTextTransforms.h"

namespace {

enum Text {
    kAlertTooLong = 1032,
    kAlertNoRecipient = 1045,
    kWakeupCaption = 663,
    kWakeupSent = 664,
    kWakeupReceived = 665,
    kWakeupRefused = 666,
    kDeliveryCaption = 667,
    kNotDeliveredFormat = 673,
    kResendLink = 674,
};

constexpr quint32 kPhoneGroup = 103;
constexpr quint32 kLastOrdinaryGroup = 999;

// Marks the conversation's own resend links; its value is the index of the
// text to send again. A peer's link can never carry it.
constexpr int kResendProperty = QTextFormat::UserProperty + 17;

// Turns a delivery status into the id of its explanation, 0x8003 into 669 for instance. Zero means
// there is nothing to explain, and messageDeliveryStatus then shows no notice.
int refusalText(int status) {
    switch (status) {
        case 0x8001:
            return 668;
        case 0x8003:
            return 669;
        case 0x8004:
            return 670;
        case 0x8005:
            return 671;
        case 0x8007:
            return 672;
        default:
            return 0;
    }
}

QTextCharFormat serviceFormat() {
    QTextCharFormat format;
    format.setFont(KivConversationDocument::baseFont());
    format.setForeground(KivConversationDocument::captionColor(KivConversationDocument::Service));
    return format;
}

// The anchor properties are set to off and empty instead of being left out, because a merge can
// add or change properties but not take them away. Fonts and colours of the text stay as they are.
void removeLinks(QTextDocument& message) {
    QTextCursor all(&message);
    all.select(QTextCursor::Document);
    QTextCharFormat noLink;
    noLink.setAnchor(false);
    noLink.setAnchorHref(QString());
    all.mergeCharFormat(noLink);
}

// The characters of the run with `property` equal to `value` in `document`.
std::pair<int, int> runWith(const QTextDocument& document, int property, int value) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // intProperty gives 0 for a property that is missing, so without the hasProperty test
            // ordinary text would pass for the link with index 0.
            if (fragment.charFormat().hasProperty(property) &&
                fragment.charFormat().intProperty(property) == value)
                return {fragment.position(), fragment.length()};
        }
    return {-1, 0};
}

}  // namespace

void KivMessageWindowContentController::setConnection(KivConnection* connection) {
    assertMainThread();
    connection_ = connection;
    // The previous link goes first, or each further call would add one more writeNotify per
    // signal. With a null connection nothing is linked again, which the lambda relies on: it does
    // not test connection_ itself.
    disconnect(writeNotifyLink_);
    if (connection_)
        writeNotifyLink_ = connect(this, &KivMessageWindowContentController::writeNotifyWanted,
                                   this, [this] { connection_->writeNotify(contact_.email()); });
}

void KivMessageWindowContentController::buttonSendPressed() {
    assertMainThread();
    if (!connection_ || !connection_->connected()) return;
    if (multicast_ && multicastRecipients_.isEmpty()) {
        emit alertWanted(language_.string(kAlertNoRecipient));
        return;
    }
    // sendText takes an empty list to mean the contact itself. The check above keeps a multicast
    // without recipients from getting here and going out as a message to the contact.
    const bool sent = page_ == MessagePage
                          ? sendText(multicast_ ? multicastRecipients_ : QStringList())
                          : sendSMS();
    allowSend(currentInputHasText() && connected_);
    // Emitted last, since the window answers by taking this conversation out.
    if (sent && options_.msCloseWindowAfterMessageSent) emit closeWanted();
}

// Works on a copy of the input and clears the input only once the connection has accepted the
// message, so a text that failed to go out stays for another try. With `recipients` the addresses
// are joined by commas into one multicast; without them the message goes to the contact.
bool KivMessageWindowContentController::sendText(const QStringList& recipients) {
    assertMainThread();
    if (!connection_ || input_.isEmpty()) return false;
    // characterCount includes the document's closing paragraph separator: "hello" counts as 6, and
    // 5 is compared with the limit. A text of exactly kMaxMessageLength still passes.
    if (input_.characterCount() - 1 > kMaxMessageLength) {
        emit alertWanted(language_.string(kAlertTooLong));
        return false;
    }
    std::unique_ptr<QTextDocument> message(input_.clone());
    QTextCursor end(message.get());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\n"));
    if (KivTextTransforms::smileCount(*message) > 0)
        KivTextTransforms::replaceSmiles(message.get(), true, 0, smiles_);
    // Done before the RTF is written and before the copies are made, so the peer, the
    // conversation, the history and a later resend all get the text without anchors.
    removeLinks(*message);

    const QByteArray rtf = KivRtfWriter::write(*message);
    const QColor background = formatting_.background();
    const bool several = !recipients.isEmpty();
    // Taken before the outcome is known, so a failed attempt uses up its number and the next one
    // gets another. messageDeliveryStatus finds the message by it; the cast to int there and back
    // keeps the value.
    const quint32 number = nextNumber_++;
    const int result = connection_->sendMessage(message->toPlainText(),
                                                several ? recipients.join(u',') : contact_.email(),
                                                rtf, background, several, this, int(number));
    if (result < 0) return false;

    const QDateTime now = QDateTime::currentDateTime();
    // Only a message to the single contact is waited for, one ping period long. A multicast has no
    // entry here and so gets no not-delivered notice.
    if (!several) {
        const auto wait = std::chrono::seconds(connection_->pingPeriod());
        sentMessages_.push_back(std::make_unique<KivMessage>(
            *message, now, number, wait, [this](KivMessage& m) { messageDeliveryTimedOut(m); }));
    }
    // The conversation gets its own copy to work on, so the history receives the text as it was
    // sent.
    std::unique_ptr<QTextDocument> shown(message->clone());
    appendEntry(KivConversationDocument::Outgoing, userNick_, *shown, now, background);
    if (background.isValid()) conversation_.setBackground(background);
    history_.addMessage(QString(), QString(), QString(), message.get(), kFlagRtf, background,
                        KivConversationDocument::Outgoing);
    input_.clear();
    return true;
}

bool KivMessageWindowContentController::sendSMS() {
    assertMainThread();
    QString text = smsPage_.text();
    if (!connection_ || text.isEmpty() || !smsPage_.hasPhones()) return false;
    // Replaces the text itself, so the history keeps what was really sent. The phone number goes
    // to the connection with a leading plus and to the history without it.
    if (smsPage_.transliterate()) text = KivTextTransforms::transliteratedString(text);
    const QString phone = smsPage_.selectedPhone();
    if (connection_->sendSMS(text, u'+' + phone, this) < 0) return false;
    updateHistory(text, phone, kFlagSms, KivConversationDocument::Outgoing, true);
    smsPage_.setText(QString());
    return true;
}

// A report only marks the waiting message; the entry leaves sentMessages_ in
// messageDeliveryTimedOut. The refusal notice does not depend on finding an entry, so a number
// that is not in the list can still lead to one.
void KivMessageWindowContentController::messageDeliveryStatus(int number, const QString&,
                                                              int status) {
    assertMainThread();
    for (const auto& message : sentMessages_)
        if (message->number() == quint32(number)) {
            message->report();
            break;
        }
    if (const int text = refusalText(status))
        appendServiceNotice(kDeliveryCaption, language_.string(text));
}

void KivMessageWindowContentController::messageDeliveryTimedOut(KivMessage& message) {
    const auto it = std::find_if(sentMessages_.begin(), sentMessages_.end(),
                                 [&](const auto& m) { return m.get() == &message; });
    if (it == sentMessages_.end()) return;
    // `message` refers to the object owned by the list. Moving the ownership out before the erase
    // keeps it alive to the end of this function, where its text and date are still needed.
    const std::unique_ptr<KivMessage> ended = std::move(*it);
    sentMessages_.erase(it);
    // Messages with a report end here without a notice; they were kept in the list until now.
    if (!ended->unreported()) return;

    KivSmileTextDocument body(smiles_);
    QTextCursor cursor(&body);
    const QTextCharFormat green = serviceFormat();
    QString notice = language_.string(kNotDeliveredFormat);
    notice.replace(QStringLiteral("%@"), ended->date());
    cursor.insertText(notice + u'\n', green);
    std::unique_ptr<QTextDocument> text(ended->string().clone());
    KivTextTransforms::replaceTagWithSmiles(text.get(), true, smiles_);
    // Sending appended a newline, and exactly one is put back below: "hi" and its newline become
    // "hi", then "hi" and one newline, so the resend link starts on the next line without a gap.
    QString plain = text->toPlainText();
    while (plain.endsWith(u'\n')) plain.chop(1);
    cursor.insertText(plain + u'\n', blackText());
    QTextCharFormat link = green;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("#resend"));
    link.setFontUnderline(true);
    // The size before the copy is added below is the index that copy will get: the first link
    // carries 0, the second 1. The two steps must keep this order.
    link.setProperty(kResendProperty, int(arrayResend_.size()));
    cursor.insertText(language_.string(kResendLink), link);
    // A copy, because `ended` is destroyed on return. Links hold indices into this array, so its
    // entries must keep their places.
    arrayResend_.emplace_back(ended->string().clone());
    appendServiceNotice(kDeliveryCaption, body);
}

// Returns true when the click belonged to a resend link, and false to leave it to the caller. For
// a link on characters 10 to 14, a click at 10 is found by probe 11, and a click at 15, just
// behind the link, by the second probe, 15.
bool KivMessageWindowContentController::clickedOnLink(int position) {
    assertMainThread();
    QTextCursor at(conversation_.document());
    const int last = conversation_.document()->characterCount() - 1;
    // A cursor reports the character before it: try the one at the position,
    // then the one before.
    for (int probe : {position + 1, position}) {
        at.setPosition(std::clamp(probe, 0, last));
        const QTextCharFormat format = at.charFormat();
        if (!format.hasProperty(kResendProperty)) continue;
        const int index = format.intProperty(kResendProperty);
        // A mark without a stored text still counts as handled, but nothing is sent.
        if (index < 0 || index >= int(arrayResend_.size())) return true;
        resend(index);
        return true;
    }
    return false;
}

void KivMessageWindowContentController::resend(int index) {
    // Found by its mark, not a stored position: pictures turned into text
    // before it may have moved it.
    const auto [start, length] = runWith(*conversation_.document(), kResendProperty, index);
    if (start < 0) return;
    QTextCursor run(conversation_.document());
    run.setPosition(start);
    run.setPosition(start + length, QTextCursor::KeepAnchor);
    // The cursor stands at the end of the selection, so this is the format of the link's last
    // character. It is changed and set as a whole, because a merge could not remove the resend
    // mark. Without the mark clickedOnLink passes the run by, so each link works once.
    QTextCharFormat used = run.charFormat();
    used.setAnchor(false);
    used.setAnchorHref(QString());
    used.clearProperty(kResendProperty);
    used.setForeground(QColor(Qt::gray));
    used.setFontUnderline(true);
    run.setCharFormat(used);

    // The stored text takes the place of whatever was being typed. If it cannot be sent now, it
    // stays in the input.
    input_.clear();
    QTextCursor(&input_).insertFragment(QTextDocumentFragment(arrayResend_[index].get()));
    KivTextTransforms::replaceTagWithSmiles(&input_, !options_.msGraphicalSmiles, smiles_);
    // The stored text ends with the newline sending appended.
    QTextCursor last(&input_);
    last.movePosition(QTextCursor::End);
    // sendText appends a newline of its own, so keeping this one would make the text a line longer
    // with every resend.
    last.deletePreviousChar();
    // buttonSendPressed chooses between message and SMS by the current page, so the tab is
    // switched first.
    selectTextSmsTab(false);
    buttonSendPressed();
}

// Works by a list of allowed schemes: anything else, such as "file" or a link without a scheme, is
// refused.
bool KivMessageWindowContentController::isOpenableLink(const QUrl& url) {
    static const QStringList schemes{"http", "https", "ftp", "mailto"};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

void KivMessageWindowContentController::appendServiceNotice(int caption, const QString& text) {
    KivSmileTextDocument body(smiles_);
    QTextCursor(&body).insertText(text, serviceFormat());
    appendServiceNotice(caption, body);
}

void KivMessageWindowContentController::appendServiceNotice(int caption, QTextDocument& body) {
    conversation_.append(KivConversationDocument::Service, language_.string(caption), body, {},
                         false);
}

void KivMessageWindowContentController::toggleBuzzButton(bool online, quint32 groupId) {
    // Group 103 is shut out by name and groups from 1000 up by the limit; 999 still passes. The
    // signal below goes out only when the result changes.
    const bool enabled = online && groupId != kPhoneGroup && groupId <= kLastOrdinaryGroup;
    if (enabled == buzzEnabled_) return;
    buzzEnabled_ = enabled;
    emit buzzButtonChanged(enabled);
}

bool KivMessageWindowContentController::buttonWakeupPressed(const QDateTime& now) {
    assertMainThread();
    // The limit is asked only when there is a connection, so a press without one does not reach
    // it. Both cases show the same refusal.
    if (!connection_ || !wakeupLimit_.tryAt(now)) {
        appendServiceNotice(kWakeupCaption, language_.string(kWakeupRefused));
        return false;
    }
    connection_->wakeup(contact_.email());
    appendServiceNotice(kWakeupCaption, language_.string(kWakeupSent));
    // Must be set before the signal: the window's alarmActivate takes this mark and does not shake
    // without it.
    buzz_ = true;
    emit alarmWanted();
    return true;
}

void KivMessageWindowContentController::receiveBuzz() {
    assertMainThread();
    appendServiceNotice(kWakeupCaption, language_.string(kWakeupReceived));
    // In a hidden conversation the mark stays set while its tab blinks, and the shake follows when
    // the tab is selected.
    buzz_ = true;
    if (hidden_)
        emit wakeupBlinkWanted();
    else
        emit alarmWanted();
}

// Reading clears the mark, so several wake-ups that arrive before it is taken give one shake.
bool KivMessageWindowContentController::takeBuzz() {
    const bool was = buzz_;
    buzz_ = false;
    return was;
}
