/*
 * Edits a copy of the custom statuses in memory: the row setters change rows_, and saveStatuses()
 * writes them out. The file is that of whichever account the personal data names at the time of
 * the call. Loaded rows reach the screen through fillStatuses(), which does nothing until a view
 * is set. The save button also carries the edit over to the status menu when the current status
 * was one of the stored rows.
 */
#include "KivEditStatusWindowController.h"

#include "KivContactData.h"
#include "KivMainThread.h"
#include "KivStatusMenuController.h"

namespace {

constexpr int kOnline = 1;

}  // namespace

KivEditStatusWindowController::KivEditStatusWindowController(const KivDataRoot& root,
                                                             KivContactData& personalData,
                                                             KivStatusMenuController& statusMenu)
    : root_(root), personalData_(personalData), statusMenu_(statusMenu) {
    // No view is set yet, so this only loads the rows; setView() shows them later.
    readStatuses();
}

void KivEditStatusWindowController::setView(KivEditStatusView* view) {
    view_ = view;
    fillStatuses();
}

const QList<int>& KivEditStatusWindowController::pictureStatuses() {
    static const QList<int> statuses = {14, 27, 28, 16, 19, 56, 31, 35, 33, 36, 32, 13,
                                        18, 15, 30, 29, 26, 17, 24, 25, 37, 60, 61, 55,
                                        21, 22, 20, 23, 57, 62, 38, 39, 41, 42, 43, 44,
                                        45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 58, 59};
    return statuses;
}

QString KivEditStatusWindowController::account() const {
    return personalData_.email();
}

void KivEditStatusWindowController::readStatuses() {
    rows_ = KivCustomStatuses(root_, account()).readStatuses();
    fillStatuses();
}

void KivEditStatusWindowController::fillStatuses() {
    if (view_) view_->showRows(rows_);
}

bool KivEditStatusWindowController::saveStatuses() {
    return KivCustomStatuses(root_, account()).saveStatuses(rows_);
}

void KivEditStatusWindowController::setRowActive(int row, bool active) {
    if (validRow(row)) rows_[size_t(row)].active = active;
}

QString KivEditStatusWindowController::setRowTitle(int row, const QString& title) {
    if (!validRow(row)) return {};
    rows_[size_t(row)].title = title.left(KivStatusContainer::kMaxTitleLength);
    return rows_[size_t(row)].title;
}

void KivEditStatusWindowController::setRowPicture(int row, int status) {
    // Only numbers from the picker's list are taken, and number and picture are then set together,
    // so an edit cannot leave a row with the picture of another status.
    if (!validRow(row) || !pictureStatuses().contains(status)) return;
    rows_[size_t(row)].status = status;
    rows_[size_t(row)].image = KivContactData::statusImage(status);
}

void KivEditStatusWindowController::saveButtonPressed() {
    assertMainThread();
    // Where the current status stands among the custom statuses, as stored.
    const int current = personalData_.status();
    // Must be read before saveStatuses() replaces the file: the current status is still the old
    // number, which the edited rows may no longer contain. If the second row was stored as 26 and
    // now holds 30, a current status of 26 gives position 1, and rows_[1] then supplies 30 for the
    // switch.
    const KivCustomStatusList stored = KivCustomStatuses(root_, account()).readStatuses();
    int position = -1;
    for (int i = 0; i < int(stored.size()); ++i)
        if (stored[size_t(i)].status == current) {
            position = i;
            break;
        }
    saveStatuses();
    if (view_) view_->closeWindow();
    if (position < 0) return;
    const KivStatusContainer& edited = rows_[size_t(position)];
    if (edited.active) {
        statusMenu_.changeStatus(edited.status, true);
        statusMenu_.changeStatusTitle(edited.title);
    } else {
        // The custom status in use was switched off, so the user goes back to plain online, as if
        // that menu item had been chosen.
        statusMenu_.changeStatusMenuItemPressed(
            {KivStatusMenuController::TagOnline, statusMenu_.statusTitle(kOnline), {}, true});
    }
}
