// The demo accounts that answer: "echo" repeats what it receives, "rich"
// answers in rich text with smileys, "moody" goes away and comes back.
#include "rich_text.h"
#include "service.h"
#include "text_codec.h"
#include "wire.h"

namespace devserver {

using namespace wire;

namespace {

// From the high end the bytes read blue E6, green F5, red FF.
constexpr uint32_t kRichBackground = 0x00E6F5FF;  // light yellow, red in the low byte
constexpr const char* kSmiley = "<SMILE>id=200 alt=':Ангелочек:'</SMILE>";

OutMessage text_message(const std::string& utf8, uint32_t flags = 0) {
    OutMessage m;
    m.flags = flags;
    m.text_item = utf8_to_utf16le(utf8);
    return m;
}

OutMessage rich_message(const std::string& utf8) {
    OutMessage m = text_message(utf8, ZOLM_MSG_RTF);
    // The plain text stays in text_item beside the packed form. If packing yields nothing, the RTF
    // flag is cleared again and the message goes out as plain text.
    m.rtf_item = pack_rich_text({rtf_document(utf8), kRichBackground});
    if (m.rtf_item.empty()) m.flags &= ~ZOLM_MSG_RTF;
    return m;
}

}  // namespace

void Service::start_bots(Clock::time_point now) {
    now_ = now;
    for (const auto& [key, account] : world_.accounts)
        if (account.bot == "moody") {
            // The timer runs after this loop has ended, so the lambda takes its own copy of the
            // name instead of a reference to the map key.
            std::string bot = key;
            after(std::chrono::milliseconds(world_.settings.moody_period_ms),
                  [this, bot] { moody_turn(bot); });
        }
}

// Flips the account between away and online, then schedules itself again, so one call from
// start_bots keeps the cycle going. The next status depends on the present one: if a control
// command has set dnd, the next turn makes it away.
void Service::moody_turn(const std::string& bot) {
    Account* moody = world_.find(bot);
    Presence p;
    parse_status_name(moody->presence.status == ZOLM_STATUS_AWAY ? "online" : "away", p);
    if (p.status == ZOLM_STATUS_AWAY) p.title = "Out for a walk";
    set_presence(*moody, p);
    after(std::chrono::milliseconds(world_.settings.moody_period_ms),
          [this, bot] { moody_turn(bot); });
}

// Sends a typing notice at once and the real answer after reply_delay_ms.
void Service::bot_received(Account& bot, const std::string& from, const OutMessage& message) {
    const Account* sender = world_.find(from);
    if (!sender || !sender->bot.empty()) return;  // bots never talk to each other
    if (message.flags & (ZOLM_MSG_TYPING | ZOLM_MSG_AUTHORIZE)) return;
    std::string me = bot.login;
    std::string to = sender->login;
    auto delay = std::chrono::milliseconds(world_.settings.reply_delay_ms);
    deliver(me, to, text_message(" ", ZOLM_MSG_TYPING), nullptr);

    OutMessage reply;
    if (bot.bot == "echo") {
        reply = message;
        // The echo reuses the received bytes, so the flags that tell how to read them, RTF and
        // CP1251, must stay with them. Flags outside this mask are dropped.
        reply.flags &= ZOLM_MSG_RTF | ZOLM_MSG_WAKEUP | ZOLM_MSG_CP1251;
    } else if (bot.bot == "rich") {
        std::string said = utf16le_to_utf8(message.text_item);
        reply =
            rich_message(std::string("Nice to hear from you ") + kSmiley + " You said: " + said);
    } else {
        bool away = bot.presence.status == ZOLM_STATUS_AWAY;
        reply = text_message(away ? "(auto-reply) I am out for a walk, back soon."
                                  : "I am here. Wait a little and I will be away again.");
    }
    // Everything is captured by value, since the references passed in need not outlive this call.
    // The answer of "moody" is therefore chosen now, not when it is delivered.
    after(delay, [this, me, to, reply] { deliver(me, to, reply, nullptr); });
}

}  // namespace devserver
