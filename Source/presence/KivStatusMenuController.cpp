/*
 * Turns picks in the status and account menus into calls on the session, then mirrors the outcome
 * in the user's own record, the view and the stored account values. A pick goes through
 * statusForTag, then either goes offline, starts a sign-in or asks the session for the new status;
 * changeStatus follows as the local half and never contacts the server itself. Automatic away
 * keeps the earlier status aside and brings it back later. The view is optional, so it is checked
 * before each use, and so is each hook.
 */
#include "KivStatusMenuController.h"

#include "KivCustomStatuses.h"
#include "KivMainThread.h"
#include "KivTextFormat.h"

namespace {

constexpr int kOnline = 1;
constexpr int kAway = 2;
constexpr int kDoNotDisturb = 5;
constexpr int kFreeForChat = 6;
constexpr int kInvisible = 7;
constexpr int kOffline = 9;

// Text numbers.
constexpr uint16_t kTrayToolTip = 2020;
constexpr uint16_t kEmptyDescription = 277;
constexpr uint16_t kAlertTitle = 1000;
constexpr uint16_t kButtonYes = 1;
constexpr uint16_t kButtonNo = 2;
constexpr uint16_t kRemoveAccountQuestion = 1033;
// First of five consecutive texts, 271 to 275. The order of kAccountStatuses must match them,
// because accountMenus pairs the two by index.
constexpr uint16_t kFirstAccountStatusTitle = 271;

// The status submenu of each account: text 271 onwards, in this order.
constexpr int kAccountStatuses[] = {kOnline, kFreeForChat, kAway, kInvisible, kDoNotDisturb};

}  // namespace

// Session, record, data root and alert presenter are held by reference and must outlive the
// controller. Text lookup and hooks are owned here.
KivStatusMenuController::KivStatusMenuController(Session& session, KivContactData& personalData,
                                                 const KivDataRoot& root, KivAlertPresenter& alerts,
                                                 KivTextLookup text, Hooks hooks)
    : session_(session),
      personalData_(personalData),
      root_(root),
      alerts_(alerts),
      text_(std::move(text)),
      hooks_(std::move(hooks)) {}

// Attaching a view draws nothing. The fill methods have to be called afterwards, and null detaches
// the view again.
void KivStatusMenuController::setView(KivStatusMenuView* view) {
    view_ = view;
}

// Fixed tags become status numbers, for example 1012 gives 2. Any other number passes through
// unchanged, which lets custom statuses and the account submenus use the status number itself as
// the tag. The marker gives no value, so a caller must test the result before using it.
std::optional<int> KivStatusMenuController::statusForTag(int tag) {
    switch (tag) {
        case TagOnline:
            return kOnline;
        case TagFreeForChat:
            return kFreeForChat;
        case TagAway:
            return kAway;
        case TagInvisible:
            return kInvisible;
        case TagDoNotDisturb:
            return kDoNotDisturb;
        case TagOffline:
            return kOffline;
        case TagMarker:
            return std::nullopt;
        default:
            return tag;
    }
}

QString KivStatusMenuController::ownAccount() const {
    return personalData_.email();
}

QString KivStatusMenuController::titleForStatus(int status) const {
    return KivCustomStatuses(root_, ownAccount()).titleForStatus(status);
}

QList<KivStatusMenuItem> KivStatusMenuController::statusMenuItems() const {
    auto fixed = [this](int tag) {
        // Dereferencing without a test holds only because the lambda is called with fixed tags and
        // never with TagMarker.
        const int status = *statusForTag(tag);
        return KivStatusMenuItem{tag, session_.statusTitle(status),
                                 KivContactData::statusImage(status), true};
    };
    // Do-not-disturb comes before invisible here, while the account submenus have them the other
    // way round because of their text numbers.
    QList<KivStatusMenuItem> items{fixed(TagOnline), fixed(TagFreeForChat), fixed(TagAway),
                                   fixed(TagDoNotDisturb), fixed(TagInvisible)};
    items.append({TagMarker, {}, {}, true});
    // Inactive custom statuses are left out. If none is active, the two markers end up next to
    // each other.
    for (const KivStatusContainer& custom : KivCustomStatuses(root_, ownAccount()).readStatuses())
        if (custom.active) items.append({custom.status, custom.title, custom.image, true});
    items.append({TagMarker, {}, {}, true});
    items.append(fixed(TagOffline));
    return items;
}

void KivStatusMenuController::fillStatusMenu() {
    if (view_) view_->setStatusMenu(statusMenuItems());
}

void KivStatusMenuController::fillStatusTrayMenu() {
    if (view_) view_->setTrayStatusMenu(statusMenuItems());
}

void KivStatusMenuController::changeStatusMenuItemPressed(const KivStatusMenuItem& item) {
    assertMainThread();
    const std::optional<int> status = statusForTag(item.tag);
    if (!status) return;
    // Offline has to be handled before the connection test; otherwise picking it while
    // disconnected would start a sign-in.
    if (*status == kOffline) {
        goToOffline();
        return;
    }
    if (!session_.connected()) {
        loginWithAccountMenuItemPressed(&item);
        return;
    }
    // On a refused change the record, the view and the stored values all stay as they were.
    if (session_.changeStatus(*status, item.title, {}) != 0) return;
    // The title must be in the record first, because changeStatus reads the stored title back for
    // a status that is not user-defined.
    personalData_.setStatus(*status, item.title);
    changeStatus(*status, true);
}

// Updates the record, button, tray icon and, on request, the stored values. Callers that need the
// server to know must have told the session already. A user-defined status takes its title from
// the custom statuses of the account; any other keeps the title already in the record.
void KivStatusMenuController::changeStatus(int status, bool store) {
    assertMainThread();
    const QString customTitle =
        KivContactData::isUserStatus(status) ? titleForStatus(status) : QString();
    personalData_.setStatus(status, KivContactData::isUserStatus(status)
                                        ? customTitle
                                        : personalData_.storedStatusTitle());
    const QString shown = personalData_.statusTitle(text_);
    if (view_) {
        view_->showStatus(KivContactData::statusImageAligned(status), shown);
        view_->showTrayStatus(KivContactData::statusImage(status),
                              KivTextFormat::fill(text_(kTrayToolTip), {shown}));
    }
    // Offline is not stored even when asked for, so the last status kept for the account remains
    // one to sign in with.
    if (store && status != kOffline && hooks_.storeAccountValue && !ownAccount().isEmpty()) {
        hooks_.storeAccountValue(ownAccount(), QStringLiteral("lastStatus"),
                                 QString::number(status));
        hooks_.storeAccountValue(ownAccount(), QStringLiteral("lastStatusTitle"), shown);
    }
}

// Switches to away and back, with autoaway_ marking which half is due, so repeated calls with the
// same argument do nothing. From online, going away saves 1 and sends 2; coming back sends 1
// again.
void KivStatusMenuController::goToAway(bool away) {
    assertMainThread();
    const int current = personalData_.status();
    // Automatic away needs a session: while offline or signing in it would
    // start a sign-in of its own.
    if (current == kInvisible || current == kOffline || !session_.connected()) return;
    if (away && !autoaway_) {
        // A negative result leaves the flag unchanged, so the next call with the same argument
        // tries again.
        if (session_.changeStatus(kAway, session_.statusTitle(kAway), {}) < 0) return;
        // Saved before changeStatus overwrites the status in the record.
        oldStatus_ = current;
        oldStatusTitle_ = personalData_.storedStatusTitle();
        // Not stored, so that an automatic away does not replace the status the user chose.
        changeStatus(kAway, false);
        autoaway_ = true;
    } else if (!away && autoaway_) {
        if (session_.changeStatus(oldStatus_, oldStatusTitle_, {}) < 0) return;
        // The saved title goes back first, since changeStatus takes a base status's title from the
        // record.
        personalData_.setStatusTitle(oldStatusTitle_);
        changeStatus(oldStatus_, false);
        oldStatusTitle_.clear();
        autoaway_ = false;
    }
}

void KivStatusMenuController::detachAndShowOffline() {
    if (hooks_.detachContactList) hooks_.detachContactList();
    session_.disconnect();
    changeStatus(kOffline, false);
}

// Ends the session and then brings the window in line. The contactsOffline hook runs before the
// list is detached.
void KivStatusMenuController::goToOffline() {
    assertMainThread();
    session_.disconnect();
    if (view_) {
        view_->closeSessionWindows();
        view_->setStatusButtonEnabled(true);
    }
    changeStatus(kOffline, false);
    if (hooks_.contactsOffline) hooks_.contactsOffline();
    if (hooks_.detachContactList) hooks_.detachContactList();
    if (view_) {
        view_->setSessionMenusEnabled(false);
        view_->setMainWindowTitle(hooks_.applicationName);
    }
}

void KivStatusMenuController::changeStatusTitle(const QString& title) {
    assertMainThread();
    const int current = personalData_.status();
    if (session_.changeStatus(current, title, {}) != 0) return;
    personalData_.setStatusTitle(title);
    if (view_) view_->showStatus(KivContactData::statusImageAligned(current), title);
}

// The field shows the new text before the session is asked, so it appears even if the change
// fails; the record and the stored value follow only on success. An empty text displays the
// placeholder, but the empty text itself is sent and stored, which clears the description.
void KivStatusMenuController::changeStatusDescription(const QString& text, bool store) {
    assertMainThread();
    if (view_) {
        if (text.isEmpty())
            view_->showStatusDescription(text_(kEmptyDescription), true);
        else
            view_->showStatusDescription(text, false);
    }
    const int current = personalData_.status();
    if (session_.changeStatus(current, titleForStatus(current), text) != 0) return;
    personalData_.setStatusDescription(text);
    if (store && hooks_.storeAccountValue && !ownAccount().isEmpty())
        hooks_.storeAccountValue(ownAccount(), QStringLiteral("statusDescription"), text);
}

void KivStatusMenuController::onEndStatusEditing(const QString& text) {
    changeStatusDescription(text, true);
}

QList<KivAccountMenuEntry> KivStatusMenuController::accountMenus() const {
    QList<KivAccountMenuEntry> out;
    const QStringList accounts = hooks_.accounts ? hooks_.accounts() : QStringList();
    for (const QString& account : accounts) {
        // An account counts as signed in only while the session is connected; the address in the
        // record alone is not enough.
        KivAccountMenuEntry entry{account, session_.connected() && account == ownAccount(), {}};
        for (int i = 0; i < int(std::size(kAccountStatuses)); ++i) {
            const int status = kAccountStatuses[i];
            // The tag here is the plain status number, not one of the fixed menu tags. For i = 3
            // the entry gets status 7 and text 274.
            entry.statuses.append({status, text_(uint16_t(kFirstAccountStatusTitle + i)),
                                   KivContactData::statusImage(status), true});
        }
        out.append(entry);
    }
    return out;
}

void KivStatusMenuController::fillAccounts() {
    if (view_) view_->setAccountMenus(accountMenus());
}

// Hands the sign-in hook one of three requests: null for the stored status, an account with a
// status, or a status alone. The entry is a local object, so the hook must not keep the pointer
// after it returns.
void KivStatusMenuController::loginWithAccountMenuItemPressed(const KivStatusMenuItem* item,
                                                              const QString& account) {
    assertMainThread();
    if (hooks_.signIn) {
        if (item == nullptr) {
            hooks_.signIn(nullptr);
        } else if (!account.isEmpty()) {
            const KivSignInMenuItem entry{
                KivSignInMenuItem::Kind::accountStatus, account, item->tag, {}};
            hooks_.signIn(&entry);
        } else {
            // This item may come from the status menu, so its tag is translated: 1014 becomes 5. A
            // marker, which has no status, falls back to online.
            const KivSignInMenuItem entry{KivSignInMenuItem::Kind::status,
                                          {},
                                          statusForTag(item->tag).value_or(kOnline),
                                          item->title};
            hooks_.signIn(&entry);
        }
    }
    // A fresh sign-in drops any pending return from automatic away, so the status saved earlier is
    // not restored over the new one.
    autoaway_ = false;
}

void KivStatusMenuController::removeAccountMenuItemPressed(const QString& account) {
    assertMainThread();
    KivAlert alert;
    alert.style = KivAlert::Style::warning;
    alert.title = text_(kAlertTitle);
    alert.text =
        text_(kRemoveAccountQuestion) + QStringLiteral(" \"") + account + QStringLiteral("\"?");
    alert.buttons = {text_(kButtonYes), text_(kButtonNo)};
    // The account is captured by value, so the callback does not depend on the caller's string
    // still existing when the answer comes.
    alerts_.present(alert, [this, account](const KivAlertAnswer& answer) {
        // Buttons are numbered in the order given above, so 0 is the yes button.
        if (answer.button != 0) return;
        // Compared when the answer arrives, and done before the menus are refilled so that their
        // signed-in mark reflects the ended session.
        if (account == ownAccount()) detachAndShowOffline();
        fillAccounts();
    });
}

void KivStatusMenuController::addNewAccountMenuItemPressed(const KivStatusMenuItem* item) {
    assertMainThread();
    detachAndShowOffline();
    if (hooks_.showNewAccount) hooks_.showNewAccount(item);
}

void KivStatusMenuController::loginCompleted(const QString& account, int status) {
    assertMainThread();
    // The address comes first: changeStatus looks up custom titles and stores values under this
    // account. The empty title then keeps one from an earlier session from being shown.
    personalData_.setEmail(account);
    personalData_.setStatus(status, QString());
    changeStatus(status, true);
    if (view_) view_->setSessionMenusEnabled(true);
}

void KivStatusMenuController::editStatusMenuItemPressed() {
    if (view_) view_->openStatusEditor();
}

void KivStatusMenuController::setStatusButtonEnabled(bool enabled) {
    if (view_) view_->setStatusButtonEnabled(enabled);
}
