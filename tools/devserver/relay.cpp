// Messages between accounts, delivery reports, stored messages, SMS, mail
// notices and web-session tickets.
#include <random>

#include "service.h"
#include "text_codec.h"
#include "wire.h"

namespace devserver {

using namespace wire;

namespace {

// Bound on receipts awaited at once; the oldest are forgotten past it.
constexpr size_t kMaxPendingReceipts = 100000;

// Accepts 5 to 20 digits after an optional plus sign: "+12345" leaves 5 digits and passes, "+1234"
// leaves 4 and fails, as does an empty string.
bool plausible_phone(const std::string& phone) {
    size_t start = !phone.empty() && phone[0] == '+' ? 1 : 0;
    size_t digits = phone.size() - start;
    return digits >= 5 && digits <= 20 &&
           phone.find_first_not_of("0123456789", start) == std::string::npos;
}

}  // namespace

void Service::on_message(int session, const Frame& frame) {
    auto request = parse_message(frame.body);
    Account* sender = account_of(session);
    if (!request || request->recipients.empty()) {
        log_.event(session, who(session), "malformed message packet ignored");
        return;
    }
    // Recipients are handled one by one under the same request seq, so a single request can bring
    // both delivered and rejected reports.
    for (const std::string& to : request->recipients) {
        OutMessage message;
        message.flags = request->flags;
        message.text_item = request->flags & ZOLM_MSG_AUTHORIZE
                                ? auth_blob(sender->nickname, request->text_utf16)
                                : request->text_utf16;
        message.rtf_item = request->rtf_item;
        // Keeps the sender's seq, because the delivered report must name the request and may be
        // sent much later, from on_receipt().
        PendingReceipt receipt{who(session), frame.seq, (request->flags & ZOLM_MSG_TYPING) != 0};
        if (!deliver(sender->login, to, std::move(message), &receipt))
            send(session, message_status(frame.seq, MESSAGE_REJECTED_NOUSER));
    }
}

// Tries a bot, then a live session, then storage. False means only that the address is unknown; a
// null receipt means that nobody is waiting for a report.
bool Service::deliver(const std::string& from, const std::string& to, OutMessage message,
                      const PendingReceipt* receipt) {
    Account* target = world_.find(to);
    if (!target) return false;
    message.msg_id = next_msg_id_++;
    message.from = from;
    auto report_now = [&] {
        if (receipt) report_delivered(*receipt);
    };
    if (!target->bot.empty()) {
        // Reported first, so the report goes out ahead of whatever the bot sends in answer.
        report_now();
        bot_received(*target, from, message);
        return true;
    }
    std::string key = ascii_lower(target->login);
    if (int session = session_of(key); session >= 0) {
        // With a receipt expected, the report waits for on_receipt(), which looks it up by
        // recipient key and msg_id. A message flagged as needing none is reported at once, since
        // nothing would trigger the report later.
        if (receipt && !(message.flags & ZOLM_MSG_NO_RECEIPT)) {
            if (receipts_.size() >= kMaxPendingReceipts) receipts_.erase(receipts_.begin());
            receipts_[{key, message.msg_id}] = *receipt;
        } else {
            report_now();
        }
        send(session, message_ack(next_seq(session), message));
        return true;
    }
    // A typing notice for an absent account is dropped without a report, yet counts as handled, so
    // the sender gets no rejection.
    if (message.flags & ZOLM_MSG_TYPING) return true;
    // The two stores live differently: start_session() empties pending_auth once sent, while
    // offline entries stay until the client deletes them by uidl.
    if (message.flags & ZOLM_MSG_AUTHORIZE) {
        target->pending_auth.emplace_back(from, message.text_item);
    } else {
        StoredOffline stored;
        stored.uidl = world_.take_uidl();
        stored.message = {from, mail_date_now(), message.flags, message.text_item,
                          message.flags & ZOLM_MSG_RTF ? message.rtf_item : std::string()};
        target->offline.push_back(std::move(stored));
    }
    report_now();
    return true;
}

void Service::on_receipt(int session, const Frame& frame) {
    auto receipt = parse_receipt(frame.body);
    if (!receipt) return;
    // The key includes the confirming session's own account, so a client can confirm only messages
    // sent to it. Erasing the entry afterwards makes a repeated receipt do nothing.
    auto it = receipts_.find({who(session), receipt->msg_id});
    if (it == receipts_.end()) return;
    report_delivered(it->second);
    receipts_.erase(it);
}

void Service::report_delivered(const PendingReceipt& receipt) {
    Account* sender = world_.find(receipt.sender);
    // Counts down one per non-typing report, whether or not the sender is signed in: with 2 set,
    // the next two reports vanish and the third is sent.
    if (sender && !receipt.typing && sender->withheld_reports > 0) {
        --sender->withheld_reports;
        return;
    }
    if (int session = session_of(receipt.sender); session >= 0)
        send(session, message_status(receipt.seq, MESSAGE_DELIVERED));
}

void Service::on_delete_offline(int session, const Frame& frame) {
    auto uidl = parse_delete_offline(frame.body);
    Account* account = account_of(session);
    if (!uidl) return;
    // No answer is sent, and an unknown uidl leaves the list as it was.
    std::erase_if(account->offline, [&](const StoredOffline& m) { return m.uidl == *uidl; });
}

void Service::on_sms(int session, const Frame& frame) {
    auto request = parse_sms(frame.body);
    if (!request) return;
    bool accepted = plausible_phone(request->phone);
    log_.event(session, who(session), accepted ? "SMS accepted" : "SMS refused: bad number");
    send(session, sms_ack(frame.seq, accepted ? 1 : 0));
}

void Service::on_webs_session(int session, const Frame& frame) {
    std::random_device random;
    std::string ticket;
    // Four 32-bit words at 8 hex digits each make a 32-character ticket.
    for (int i = 0; i < 4; ++i) {
        uint32_t word = random();
        ticket += hex_encode(std::string(reinterpret_cast<const char*>(&word), sizeof word));
    }
    send(session, webs_session_ack(frame.seq, 1, ticket));
}

void Service::new_mail(Account& account, const std::string& from, const std::string& subject) {
    // Counted even when the account is signed out; start_session() then shows the new total at the
    // next sign-in.
    ++account.unread_mail;
    int session = session_of(ascii_lower(account.login));
    if (session < 0) return;
    // The qualifier is needed because this member function hides the packet builder of the same
    // name.
    send(session, devserver::new_mail(next_seq(session), account.unread_mail, from, subject,
                                      world_.take_uidl()));
    send(session, mailbox_status(next_seq(session), account.unread_mail));
}

}  // namespace devserver
