/*
 * Reads one contact's history in steps into three row lists and carries out what the user does
 * with the rows. The constructor reads the first step; later steps come from the lists' fetchers
 * or from methods that need more rows, and they move nextRecord_ towards endRecord_. The selection
 * holds row indexes of the shown list, so changing the list or reading the history again resets it
 * to the first row. A view is optional and is told of selection and button changes. Deleting and
 * saving from the window first go through a question, whose answer arrives in a callback.
 */
#include "KivHistoryWindowController.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

#include "KivAlertPresenter.h"
#include "KivContactData.h"
#include "KivHistory.h"
#include "KivHistoryHtmlExport.h"
#include "KivHistoryText.h"
#include "KivHistoryWindowView.h"
#include "KivLanguage.h"
#include "KivMainThread.h"
#include "KivSmilesSetController.h"
#include "string_numbers.h"

namespace {

// The SMS senders as the conversation names them.
constexpr int kSmsSentText = 660;
constexpr int kSmsReceivedText = 661;

}  // namespace

KivHistoryWindowController::KivHistoryWindowController(const KivContactData& contact,
                                                       KivHistory& history, const QString& userNick,
                                                       const KivMessagesSettings& options,
                                                       const KivLanguage& language,
                                                       const KivSmilesSetController& smiles,
                                                       KivAlertPresenter& alerts, QObject* parent)
    : QObject(parent),
      history_(history),
      language_(language),
      smiles_(smiles),
      alerts_(alerts),
      options_(options),
      displayName_(contact.alias()),
      email_(contact.email()),
      userNick_(userNick),
      today_(QDate::currentDate()),
      pane_(smiles) {
    const QString address = email_.isEmpty() ? QStringLiteral("phone") : email_;
    // The three-argument arg() fills the places in one pass, so a display name that itself
    // contains "%2" is left as it is.
    title_ = QStringLiteral("%1 (%2) %3")
                 .arg(displayName_, address, language_.string(lng::kHistoryTitle));
    for (auto& list : lists_) {
        list = new KivTableDataSource(this);
        // Each list can ask for more rows, but a step feeds the three of them together, so they
        // share one reading position.
        list->setFetcher([this] { return hasUnreadRecords(); }, [this] { readStep(); });
    }
    // The pane must be attached before readHistory(), which ends by showing the first row's
    // message.
    lists_[shown_]->setTextView(&pane_);
    readHistory();
}

KivHistoryWindowController::~KivHistoryWindowController() = default;

void KivHistoryWindowController::setView(KivHistoryWindowView* view) {
    view_ = view;
    // The lists were filled before any view existed, so a new view is given the present state
    // here. Null detaches the view.
    if (view_) {
        view_->setButtonsEnabled(buttonsEnabled_);
        view_->selectRows(selection_, selection_.isEmpty() ? -1 : selection_.first());
    }
}

void KivHistoryWindowController::readHistory() {
    assertMainThread();
    for (KivTableDataSource* list : lists_) list->removeAllDataItems();
    // The range is fixed here: records appended later are not read until the next readHistory().
    // With 1200 records, newest first starts at 1200 and ends at 0, oldest first the other way
    // round.
    const int count = history_.recordCount();
    nextRecord_ = options_.msShowLastMessagesFirst ? count : 0;
    endRecord_ = options_.msShowLastMessagesFirst ? 0 : count;
    readStep();
    selectFirstRow();
}

// Ends because each step brings nextRecord_ up to kReadStep records closer to endRecord_ and never
// past it.
void KivHistoryWindowController::readAll() {
    while (hasUnreadRecords()) readStep();
}

void KivHistoryWindowController::readStep() {
    assertMainThread();
    if (!hasUnreadRecords()) return;
    QList<KivHistoryMessage> messages;
    // The order of the two positions tells the direction. Newest first with 1200 records reads 700
    // to 1199, then 200 to 699, then 0 to 199.
    if (nextRecord_ > endRecord_) {
        const int from = std::max(endRecord_, nextRecord_ - kReadStep);
        messages = history_.readMessages(from, nextRecord_ - from);
        // readMessages() is asked for a block from its lowest record upwards; the rows must run
        // from newest to oldest.
        std::reverse(messages.begin(), messages.end());
        nextRecord_ = from;
    } else {
        const int count = std::min(kReadStep, endRecord_ - nextRecord_);
        messages = history_.readMessages(nextRecord_, count);
        nextRecord_ += count;
    }
    QList<KivTableDataSource::Row> all, received, sent;
    all.reserve(messages.size());
    for (const KivHistoryMessage& message : std::as_const(messages)) {
        KivTableDataSource::Row row = makeRow(message);
        // The same row object goes into the full list and into one of the other two, so a message
        // is not built twice.
        all.append(row);
        (message.dir == 1 ? sent : received).append(row);
    }
    lists_[AllMessages]->addDataRows(all);
    lists_[ReceivedMessages]->addDataRows(received);
    lists_[SentMessages]->addDataRows(sent);
    updateButtons();
}

KivTableDataSource::Row KivHistoryWindowController::makeRow(
    const KivHistoryMessage& message) const {
    // The functions below may run long after this call. They hold a copy of the message, since the
    // list it comes from ends with readStep(), and a plain pointer to the smileys, which must
    // therefore outlive the rows.
    const KivSmilesSetController* smiles = &smiles_;
    return std::make_shared<KivDataSourceItem>(
        dateText(message.dateTime), senderFor(message), message.dir == 1, message.msgId,
        message.bgColor,
        [message, smiles] { return KivHistoryText::fullMessage(message, *smiles); },
        [message, smiles] { return KivHistoryText::rowText(message, *smiles); });
}

QString KivHistoryWindowController::senderFor(const KivHistoryMessage& message) const {
    // An SMS is named by its direction and phone number, not by the nick or the contact's name.
    if (message.flags & KivHistory::kFlagSms) {
        const int text = message.dir == 1 ? kSmsSentText : kSmsReceivedText;
        return language_.string(text) + QStringLiteral(" +") + message.phone;
    }
    return message.dir == 1 ? userNick_ : displayName_;
}

QString KivHistoryWindowController::dateText(const QDateTime& date) const {
    // Converted before the comparison, because the day may differ: 23:30 UTC on the 4th is 01:30
    // on the 5th at UTC+2, and shows as "01:30" when today is the 5th.
    const QDateTime local = date.toLocalTime();
    return local.toString(local.date() == today_ ? QStringLiteral("HH:mm")
                                                 : QStringLiteral("dd.MM.yyyy HH:mm"));
}

void KivHistoryWindowController::setShownList(List list) {
    assertMainThread();
    // The old list lets go of the pane first, so that only the shown list writes to it.
    lists_[shown_]->setTextView(nullptr);
    shown_ = list;
    lists_[shown_]->setTextView(&pane_);
    selectFirstRow();
}

// Keeps selection_ sorted, without duplicates and within the shown list; search() relies on this
// when it takes first() and last() as the outer rows. With ten rows, {5, 2, 5, -1} becomes {2, 5}
// and the pane shows row 2. The view is not told, so callers that change the selection from code
// call selectRows() themselves.
void KivHistoryWindowController::setSelection(const QList<int>& rows) {
    assertMainThread();
    selection_.clear();
    for (int row : rows)
        if (row >= 0 && row < shownDataSource().rowCount()) selection_.append(row);
    std::sort(selection_.begin(), selection_.end());
    selection_.erase(std::unique(selection_.begin(), selection_.end()), selection_.end());
    shownDataSource().showFullMessage(selection_.isEmpty() ? -1 : selection_.first());
}

void KivHistoryWindowController::selectFirstRow() {
    const bool any = shownDataSource().rowCount() > 0;
    selection_ = any ? QList<int>{0} : QList<int>{};
    shownDataSource().showFullMessage(any ? 0 : -1);
    if (view_) view_->selectRows(selection_, any ? 0 : -1);
    updateButtons();
}

bool KivHistoryWindowController::selectMessage(unsigned int msgId) {
    assertMainThread();
    // The other two lists hold only one direction each, so the message might be missing from them.
    if (shown_ != AllMessages) setShownList(AllMessages);
    int index = lists_[AllMessages]->indexOfItem(msgId);
    // Reads no further than needed: of 1200 records, newest first, record 100 arrives with the
    // third step.
    while (index < 0 && hasUnreadRecords()) {
        readStep();
        index = lists_[AllMessages]->indexOfItem(msgId);
    }
    if (index < 0) return false;
    setSelection({index});
    if (view_) view_->selectRows(selection_, index);
    return true;
}

void KivHistoryWindowController::updateButtons() {
    // Follows the shown list: the buttons can be off for an empty received list while the full
    // list has rows.
    const bool enabled = shownDataSource().rowCount() > 0;
    if (enabled == buttonsEnabled_) return;
    buttonsEnabled_ = enabled;
    if (view_) view_->setButtonsEnabled(enabled);
}

bool KivHistoryWindowController::search(const QString& text, bool down, bool caseSensitive) {
    assertMainThread();
    // A match may lie in records not read yet.
    readAll();
    KivTableDataSource& list = shownDataSource();
    int start;
    // Starts beside the selection so that a repeated search moves on: with rows 3 and 7 selected,
    // down starts at 8 and up at 2. Without a selection it starts at the first or last row.
    if (down)
        start = selection_.isEmpty() ? 0 : selection_.last() + 1;
    else
        start = selection_.isEmpty() ? list.rowCount() - 1 : selection_.first() - 1;
    const int found =
        text.isEmpty()
            ? -1
            : list.search(text, start, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive,
                          down ? 1 : 0);
    // An empty search text ends here too. The selection stays as it was.
    if (found < 0) {
        KivAlert alert;
        alert.style = KivAlert::Style::informational;
        alert.title = language_.string(lng::kAlertTitle);
        alert.text = language_.string(lng::kHistoryNotFound);
        alert.buttons = {language_.string(lng::kButtonOk)};
        alerts_.present(alert, [](const KivAlertAnswer&) {});
        return false;
    }
    setSelection({found});
    if (view_) view_->selectRows(selection_, found);
    return true;
}

void KivHistoryWindowController::confirm(std::function<void()> action) {
    KivAlert alert;
    alert.style = KivAlert::Style::warning;
    alert.title = language_.string(lng::kHistoryDeleteTitle);
    alert.text = language_.string(lng::kHistoryDeleteQuestion);
    alert.buttons = {language_.string(lng::kButtonYes), language_.string(lng::kButtonNo)};
    // The answer may come after this controller is gone. The actions capture a bare this, so they
    // may run only while the pointer is still set. Button 0 is Yes, the first in the list above.
    QPointer<KivHistoryWindowController> self(this);
    alerts_.present(alert, [self, action = std::move(action)](const KivAlertAnswer& answer) {
        if (self && answer.button == 0) action();
    });
}

void KivHistoryWindowController::deletePressed() {
    if (selection_.isEmpty()) return;
    confirm([this] { deleteSelectedRows(); });
}

void KivHistoryWindowController::deleteAllPressed() {
    confirm([this] { deleteAllRows(); });
}

void KivHistoryWindowController::deleteSelectedRows() {
    assertMainThread();
    const QList<KivTableDataSource::Row> rows = selectedRowObjects();
    if (rows.isEmpty()) return;
    // The ids are taken before the delete, while they still name the right records.
    QList<unsigned int> ids;
    for (const KivTableDataSource::Row& row : rows) ids.append(row->itemId());
    const int shownBefore = lists_[AllMessages]->rowCount();
    history_.deleteMessagesWithId(ids);
    // The file renumbered its records: read it again, as far as it was read.
    readHistory();
    // readHistory() has read only one step. If 1000 of 1200 rows were loaded and 3 are deleted,
    // this goes on until at least 997 are back, so the list does not shrink to 500.
    while (hasUnreadRecords() && lists_[AllMessages]->rowCount() < shownBefore - ids.size())
        readStep();
    selectFirstRow();
}

void KivHistoryWindowController::deleteAllRows() {
    assertMainThread();
    for (KivTableDataSource* list : lists_) list->removeAllDataItems();
    // Equal positions mean nothing is left to read, so a list that asks for more rows gets none
    // from the cleared file.
    nextRecord_ = endRecord_ = 0;
    history_.clear();
    selectFirstRow();
    // Sent last, so that receivers find the history already cleared.
    emit historyCleared();
}

QList<KivTableDataSource::Row> KivHistoryWindowController::selectedRowObjects() const {
    QList<KivTableDataSource::Row> rows;
    for (int index : selection_) rows.append(lists_[shown_]->row(index));
    return rows;
}

QString KivHistoryWindowController::selectedRowsText() const {
    QString text;
    // Each row gives a header line and then its text, in list order because selection_ is sorted.
    for (int index : selection_)
        text += lists_[shown_]->briefCopyHeaderForIndex(index) + QLatin1Char('\n') +
                lists_[shown_]->briefTextForIndex(index) + QLatin1Char('\n');
    return text;
}

void KivHistoryWindowController::copyPressed() {
    if (selection_.isEmpty()) return;
    QGuiApplication::clipboard()->setText(selectedRowsText());
}

void KivHistoryWindowController::sendPressed() {
    if (!selection_.isEmpty()) emit sendTextWanted(selectedRowsText());
}

QString KivHistoryWindowController::proposedSavePath() const {
    return QDir::homePath() + QLatin1Char('/') + KivHistoryHtmlExport::safeFileName(displayName_) +
           QStringLiteral(".html");
}

void KivHistoryWindowController::savePressed() {
    if (!view_ || selection_.isEmpty()) return;
    QPointer<KivHistoryWindowController> self(this);
    view_->askSaveFileName(language_.string(lng::kHistorySaveTitle), proposedSavePath(),
                           [self](const QString& path) {
                               // An empty path means the user cancelled.
                               if (self && !path.isEmpty()) self->saveRows(path, false);
                           });
}

void KivHistoryWindowController::saveAllPressed() {
    if (!view_) return;
    QPointer<KivHistoryWindowController> self(this);
    view_->askSaveFileName(language_.string(lng::kHistorySaveTitle), proposedSavePath(),
                           [self](const QString& path) {
                               if (self && !path.isEmpty()) self->saveRows(path, true);
                           });
}

bool KivHistoryWindowController::saveRows(const QString& path, bool all) {
    assertMainThread();
    if (all) readAll();
    // "All" means the shown list: with the received messages shown, only those are written.
    const QList<KivTableDataSource::Row> rows =
        all ? shownDataSource().rows() : selectedRowObjects();
    if (KivHistoryHtmlExport::write(path, rows)) return true;
    KivAlert alert;
    alert.style = KivAlert::Style::critical;
    alert.title = language_.string(lng::kAlertTitle);
    alert.text = language_.string(lng::kHistoryWriteFailed);
    alert.buttons = {language_.string(lng::kButtonOk)};
    alerts_.present(alert, [](const KivAlertAnswer&) {});
    return false;
}

void KivHistoryWindowController::windowClosed() {
    emit closed();
}
