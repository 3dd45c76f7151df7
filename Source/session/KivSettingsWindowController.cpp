/*
 * Moves option records between a settings window and the live options, one record per page.
 * Opening copies the live records into the view; leaving a page or closing reads pages back
 * through apply, which hands a record on only when it differs from the live one. A refusal or a
 * failed write ends in report, which brings the page concerned to the front and returns false, so
 * that the caller stops there. currentPage_ links these steps: it must name the page the view
 * shows, because pageChanged applies that page.
 */
#include "KivSettingsWindowController.h"

#include "KivLanguage.h"
#include "KivMainThread.h"
#include "KivSettingsView.h"

namespace {

// Stores `page` through `set` when it differs from `live`.
template <typename Record, typename Setter>
bool applyIfChanged(const Record& page, const Record& live, Setter set) {
    // Equal records end the || early, so the setter is not called and the data file is not
    // rewritten; otherwise the setter's own answer is the result.
    return page == live || set(page);
}

}  // namespace

// Keeps references only, so the settings, the language and the view must outlive this object.
KivSettingsWindowController::KivSettingsWindowController(KivSettingsController& settings,
                                                         const KivLanguage& language,
                                                         KivSettingsView& view)
    : settings_(settings), language_(language), view_(view) {}

void KivSettingsWindowController::refresh() {
    view_.setCommonPage(settings_.getCommonSettings());
    view_.setConnectionPage(settings_.getConnectionSettings());
    view_.setMessagesPage(settings_.getMessagesSettings());
    view_.setContactsPage(settings_.getContactsSettings());
    view_.setNotificationsPage(settings_.getNotificationsSettings());
    view_.setAntispamPage(settings_.getAntispamSettings());
    view_.setLanguagePage(settings_.getLanguageSettings());
}

void KivSettingsWindowController::open() {
    assertMainThread();
    refresh();
    // Set before showPage, so that a view answering the switch with pageChanged meets its own
    // identifier there and applies nothing.
    currentPage_ = settings_.currentTab();
    view_.showPage(currentPage_);
}

bool KivSettingsWindowController::report(KivSettingsRefusal refusal, const QString& identifier) {
    if (refusal == KivSettingsRefusal::None) return true;
    currentPage_ = identifier;
    view_.showPage(identifier);
    // Each refusal's value is the number of its language string, so the cast alone picks the text;
    // None has returned before this.
    view_.showProblem(language_.string(static_cast<int>(refusal)));
    return false;
}

bool KivSettingsWindowController::apply(const QString& identifier) {
    const QStringList& pages = KivSettingsController::pageIdentifiers();
    bool stored = true;
    // The case numbers are positions in pageIdentifiers, so the two orders must change together.
    // An identifier not in the list gives -1 and takes the default, which counts as applied.
    switch (pages.indexOf(identifier)) {
        case 0:
            stored = applyIfChanged(
                view_.commonPage(), settings_.getCommonSettings(),
                [this](const auto& page) { return settings_.setCommonSettings(page); });
            break;
        // Does not use applyIfChanged because this setter returns a refusal instead of a bool, and
        // report needs the exact reason to pick its text.
        case 1: {
            KivConnectionSettings page = view_.connectionPage();
            if (page == settings_.getConnectionSettings()) return true;
            return report(settings_.setConnectionSettings(page), identifier);
        }
        case 2:
            stored = applyIfChanged(
                view_.messagesPage(), settings_.getMessagesSettings(),
                [this](const auto& page) { return settings_.setMessagesSettings(page); });
            break;
        case 3:
            stored = applyIfChanged(
                view_.contactsPage(), settings_.getContactsSettings(),
                [this](const auto& page) { return settings_.setContactsSettings(page); });
            break;
        case 4:
            stored = applyIfChanged(
                view_.notificationsPage(), settings_.getNotificationsSettings(),
                [this](const auto& page) { return settings_.setNotificationsSettings(page); });
            break;
        case 5:
            stored = applyIfChanged(
                view_.antispamPage(), settings_.getAntispamSettings(),
                [this](const auto& page) { return settings_.setAntispamSettings(page); });
            break;
        case 6:
            stored = applyIfChanged(
                view_.languagePage(), settings_.getLanguageSettings(),
                [this](const auto& page) { return settings_.setLanguageSettings(page); });
            break;
        default:
            return true;
    }
    return report(stored ? KivSettingsRefusal::None : KivSettingsRefusal::NotStored, identifier);
}

bool KivSettingsWindowController::pageChanged(const QString& identifier) {
    assertMainThread();
    if (identifier == currentPage_) return true;
    // currentPage_ moves on only after the page left has been taken.
    if (!apply(currentPage_)) return false;
    currentPage_ = identifier;
    return true;
}

bool KivSettingsWindowController::close() {
    assertMainThread();
    const QString shown = currentPage_;
    // Stops at the first page that fails: when the connection page is refused, the common page
    // before it has already been applied and the messages page after it has not been read.
    for (const QString& page : KivSettingsController::pageIdentifiers())
        if (!apply(page)) return false;
    currentPage_ = shown;
    return settings_.setCurrentTab(shown) || report(KivSettingsRefusal::NotStored, shown);
}
