/*
 * Drives the mail panel: updates change the account's record or the mail count and then the view,
 * and button presses become addresses handed to the browser hook. The view and the hooks may be
 * absent and are tested before use, but text_ is called without a test and must be valid.
 * mailCount_ remembers the last count, so that updateMessagesCount() announces only a rise from
 * zero. The spam history is opened on demand for the account of the moment.
 */
#include "KivPersonalBlogController.h"

#include "KivMainThread.h"
#include "KivTextFormat.h"

namespace {

// Text numbers.
constexpr uint16_t kNoMail = 327;
constexpr uint16_t kLetterOne = 328;
constexpr uint16_t kLetterFew = 329;
constexpr uint16_t kLetterMany = 330;
constexpr uint16_t kNoNick = 311;
constexpr uint16_t kNewLetterFormat = 2015;

const QString kMailPicture = QStringLiteral("mail");
const QString kNoPhoto = QStringLiteral("no_photo_small");

}  // namespace

KivPersonalBlogController::KivPersonalBlogController(KivContactData& personalData,
                                                     const KivDataRoot& root, KivServiceLinks links,
                                                     KivTextLookup text, Hooks hooks)
    : personalData_(personalData),
      root_(root),
      links_(std::move(links)),
      text_(std::move(text)),
      hooks_(std::move(hooks)) {}

KivPersonalBlogController::~KivPersonalBlogController() = default;

void KivPersonalBlogController::setView(KivPersonalBlogView* view) {
    view_ = view;
}

QString KivPersonalBlogController::messagesCountText(unsigned n) const {
    if (n == 0) return text_(kNoMail);
    // Chooses among three plural forms by the last two digits. 21 gives d = 1 and text 328, 22
    // gives 2 and text 329, while 11 and 112 give 11 and 12 and so text 330. n % 20 equals m % 20
    // because 100 is a multiple of 20.
    const unsigned m = n % 100;
    const unsigned d = m > 20 ? n % 10 : n % 20;
    const uint16_t form = d == 1 ? kLetterOne : (d >= 2 && d <= 4) ? kLetterFew : kLetterMany;
    return QString::number(n) + QLatin1Char(' ') + text_(form);
}

void KivPersonalBlogController::updateMessagesCount(unsigned n) {
    assertMainThread();
    const QString text = messagesCountText(n);
    if (view_) view_->setMailButtonTitle(text);
    const bool announce = hooks_.popupLetter && hooks_.popupLetter();
    // Going from 0 to 3 letters is announced; going from 3 to 5 only changes the button. The
    // option governs the sound and the notice together.
    if (announce && mailCount_ == 0 && n != 0) {
        if (hooks_.playSoundForEvent) hooks_.playSoundForEvent(kNewMailSound);
        if (hooks_.showNotice)
            hooks_.showNotice(kNoticeMail, personalData_.email(), text, kMailPicture);
    }
    // Stored last, because the test above needs the previous count.
    mailCount_ = n;
}

void KivPersonalBlogController::newMailFrom(const QString& from, const QString& subject,
                                            unsigned total) {
    assertMainThread();
    if (hooks_.playSoundForEvent) hooks_.playSoundForEvent(kNewMailSound);
    if (hooks_.showNotice)
        hooks_.showNotice(kNoticeLetter, personalData_.email(),
                          KivTextFormat::fill(text_(kNewLetterFormat), {from, subject}), kMailPicture);
    updateMessagesCount(total);
}

void KivPersonalBlogController::setOwnEmail(const QString& email) {
    assertMainThread();
    // The record is changed first: the empty picture name below tells the view to show the own
    // record's avatar.
    personalData_.setEmail(email);
    if (view_) {
        view_->showOwnPicture({});
        view_->setPanelTitle(email);
    }
}

void KivPersonalBlogController::setOwnNickName(const QString& nick) {
    assertMainThread();
    personalData_.setNick(nick);
    // The placeholder is for display only; the record keeps the empty nick.
    if (view_) view_->setNickName(nick.isEmpty() ? text_(kNoNick) : nick);
}

void KivPersonalBlogController::reset() {
    assertMainThread();
    personalData_.reset();
    // With the count back at zero, the next count above zero can be announced again.
    mailCount_ = 0;
    if (view_) {
        view_->showOwnPicture(kNoPhoto);
        view_->setNickName(text_(kNoNick));
        view_->setMailButtonTitle(text_(kNoMail));
    }
}

KivHistory* KivPersonalBlogController::spamHistory() {
    const QString account = personalData_.email();
    if (account.isEmpty()) return nullptr;
    // Each account has its own; a newly signed-in account opens its own.
    if (!spamHistory_ || spamAccount_ != account) {
        // Assigning the new object destroys the history of the previous account, so a pointer
        // returned earlier must not be used after the account changes.
        spamHistory_ = std::make_unique<KivHistory>(root_, KivHistory::spamFile(account));
        spamAccount_ = account;
    }
    // The controller keeps ownership. A history that is not open stays in place, so further calls
    // for the same account return null without constructing another.
    return spamHistory_->isOpen() ? spamHistory_.get() : nullptr;
}

void KivPersonalBlogController::buttonCheckMailPressed() {
    openServicePage(KivServiceLinks::Entry::webmail);
}

void KivPersonalBlogController::openServicePage(KivServiceLinks::Entry entry) {
    if (hooks_.openUrlInBrowser)
        hooks_.openUrlInBrowser(
            links_.address(entry, personalData_.user(), personalData_.domainName()));
}

QString KivPersonalBlogController::ownPictureAddress() const {
    return links_.ownPictureAddress(personalData_.user(), personalData_.domainName());
}

void KivPersonalBlogController::ownPicturePressed() {
    if (hooks_.openUrlInBrowser) hooks_.openUrlInBrowser(ownPictureAddress());
}
