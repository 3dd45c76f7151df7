/*
 * Fills a table with the stored spam messages and turns button presses into alerts, hook calls and
 * deletions. readHistory copies the records into messages_, builds the rows of source_ from them
 * in reverse and selects the first row. The actions then start from selection_, a list of row
 * numbers, and go from row to message id and on to the record. Ids do not survive a deletion, so
 * both deleting paths end in a new readHistory. Unset hooks are tolerated: the history counts as
 * absent and the connection as down.
 */
#include "KivAntispamWindowController.h"

#include <QPointer>
#include "KivAlertPresenter.h"
#include "KivDataSourceItem.h"
#include "KivHistory.h"
#include "KivHistoryText.h"
#include "KivMainThread.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {
constexpr uint16_t kSmsSender = 661;
constexpr uint16_t kNotFoundTitle = 1000, kNotFoundText = 1044, kOk = 1;
constexpr uint16_t kConfirmTitle = 1020, kConfirmDelete = 1043, kYes = 6, kNo = 7;
constexpr uint16_t kAlreadyListed = 1011, kOpenConversation = 16, kClose = 4;
constexpr uint16_t kNotConnected = 1036;

// Callbacks compare answer.button with a position in this list, so the order of the labels
// matters: with {kYes, kNo} the delete alerts act on 0, and with {kClose, kOpenConversation} the
// contact alert acts on 1.
KivAlert makeAlert(KivAlert::Style style, const QString& title, const QString& text,
                   const QStringList& buttons) {
    KivAlert alert;
    alert.style = style;
    alert.title = title;
    alert.text = text;
    alert.buttons = buttons;
    return alert;
}
}  // namespace

KivAntispamWindowController::KivAntispamWindowController(const KivSmilesSetController& smiles,
                                                         KivAlertPresenter& alerts,
                                                         KivTextLookup text, Hooks hooks,
                                                         QObject* parent)
    : QObject(parent),
      smiles_(smiles),
      alerts_(alerts),
      text_(std::move(text)),
      hooks_(std::move(hooks)) {
    source_.setTextView(&pane_);
}

QString KivAntispamWindowController::senderFor(const KivHistoryMessage& message) const {
    if (!message.phone.isEmpty()) return text_(kSmsSender) + QStringLiteral(" +") + message.phone;
    return message.email;
}

void KivAntispamWindowController::readHistory(const QDate& today) {
    assertMainThread();
    source_.removeAllDataItems();
    KivHistory* history = hooks_.spamHistory ? hooks_.spamHistory() : nullptr;
    // Ids change when records are deleted, so the list is always read anew.
    messages_ = history ? history->readAllMessages() : QList<KivHistoryMessage>{};
    QList<KivTableDataSource::Row> rows;
    const KivSmilesSetController* smiles = &smiles_;
    // Walking backwards puts the last stored record in row 0. As records without content are
    // skipped too, a row number is no index into messages_: of records A, B and C with B empty,
    // row 0 is C and row 1 is A.
    for (auto it = messages_.crbegin(); it != messages_.crend(); ++it) {
        const KivHistoryMessage& message = *it;
        if (message.text.isEmpty() && !message.hasRtf()) continue;
        const QDateTime local = message.dateTime.toLocalTime();
        const QString date = local.toString(
            local.date() == today ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM.yyyy HH:mm"));
        // Each lambda keeps its own copy of the message, since messages_ is replaced at the next
        // read, but only a pointer to the smiley set, which has to outlive the rows.
        rows.append(std::make_shared<KivDataSourceItem>(
            date, senderFor(message), message.dir == 1, message.msgId, message.bgColor,
            [message, smiles] { return KivHistoryText::fullMessage(message, *smiles); },
            [message, smiles] { return KivHistoryText::rowText(message, *smiles); }));
    }
    source_.addDataRows(rows);
    selectFirstRow();
}

void KivAntispamWindowController::selectFirstRow() {
    const bool any = source_.rowCount() > 0;
    selection_ = any ? QList<int>{0} : QList<int>{};
    source_.showFullMessage(any ? 0 : -1);
    emit changed();
}

// Drops duplicates and row numbers outside the table, then sorts, so that first() and last() are
// the topmost and bottommost rows for search. With six rows, {5, 2, 2, 9} becomes {2, 5} and the
// pane shows row 2.
void KivAntispamWindowController::setSelection(const QList<int>& rows) {
    selection_.clear();
    for (int row : rows)
        if (row >= 0 && row < source_.rowCount() && !selection_.contains(row))
            selection_.append(row);
    std::sort(selection_.begin(), selection_.end());
    source_.showFullMessage(selection_.isEmpty() ? -1 : selection_.first());
    emit changed();
}

// Goes through the id because rows and messages_ are ordered differently. The pointer refers into
// messages_ and is invalid after the next readHistory.
const KivHistoryMessage* KivAntispamWindowController::messageForRow(int row) const {
    if (row < 0 || row >= source_.rowCount()) return nullptr;
    const unsigned int id = source_.row(row)->itemId();
    for (const KivHistoryMessage& message : messages_)
        if (message.msgId == id) return &message;
    return nullptr;
}

bool KivAntispamWindowController::singleSenderActionsEnabled() const {
    if (selection_.size() != 1) return false;
    const KivHistoryMessage* message = messageForRow(selection_.first());
    // A stored SMS has a phone and no address: nobody to add or look up.
    return message && !message->email.isEmpty();
}

// The search begins next to the selection and does not wrap. With ten rows and {3, 6} selected, up
// starts at row 2 and down at row 7; without a selection they start at 9 and 0.
void KivAntispamWindowController::search(const QString& text, int direction, bool caseSensitive) {
    const int rows = source_.rowCount();
    if (rows == 0 || text.isEmpty()) return;
    const bool up = direction == 1;
    int from = 0;
    if (selection_.isEmpty())
        from = up ? rows - 1 : 0;
    else
        from = up ? selection_.first() - 1 : selection_.last() + 1;
    // A start outside the table, such as -1 when going up from row 0, counts as not found. The
    // source has its own direction numbers, 0 for up and 1 for down.
    const int found =
        (from < 0 || from >= rows)
            ? -1
            : source_.search(text, from, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive,
                             up ? 0 : 1);
    if (found < 0) {
        alerts_.present(makeAlert(KivAlert::Style::informational, text_(kNotFoundTitle),
                                  text_(kNotFoundText), {text_(kOk)}),
                        [](const KivAlertAnswer&) {});
        return;
    }
    setSelection({found});
}

void KivAntispamWindowController::deleteSelected() {
    KivHistory* history = hooks_.spamHistory ? hooks_.spamHistory() : nullptr;
    if (!history || selection_.isEmpty()) return;
    QList<unsigned int> ids;
    // All ids are collected for a single call; deleting row by row would renumber the records
    // still waiting.
    for (int row : selection_) ids.append(source_.row(row)->itemId());
    history->deleteMessagesWithId(ids);
    // The remaining records are renumbered by the delete: read them again
    // so that rows and ids match the file.
    readHistory();
}

void KivAntispamWindowController::buttonDeletePressed(bool ask) {
    assertMainThread();
    if (selection_.isEmpty()) return;
    if (!ask) return deleteSelected();
    // The alert may be answered after this object is gone; the guarded pointer then reads null.
    QPointer<KivAntispamWindowController> self(this);
    alerts_.present(makeAlert(KivAlert::Style::warning, text_(kConfirmTitle), text_(kConfirmDelete),
                              {text_(kYes), text_(kNo)}),
                    [self](const KivAlertAnswer& answer) {
                        if (self && answer.button == 0) self->deleteSelected();
                    });
}

void KivAntispamWindowController::buttonDeleteAllPressed() {
    assertMainThread();
    if (source_.rowCount() == 0) return;
    QPointer<KivAntispamWindowController> self(this);
    alerts_.present(makeAlert(KivAlert::Style::warning, text_(kConfirmTitle), text_(kConfirmDelete),
                              {text_(kYes), text_(kNo)}),
                    [self](const KivAlertAnswer& answer) {
                        if (!self || answer.button != 0) return;
                        // The history is fetched again at the answer, since a different one, or
                        // none, may be open by then.
                        KivHistory* history =
                            self->hooks_.spamHistory ? self->hooks_.spamHistory() : nullptr;
                        if (history) history->clear();
                        self->readHistory();
                    });
}

QString KivAntispamWindowController::copyText() const {
    QString text;
    for (int row : selection_)
        text +=
            source_.briefCopyHeaderForIndex(row) + u'\n' + source_.briefTextForIndex(row) + u'\n';
    return text;
}

// Reporting comes before the delete, which rebuilds messages_ and with it the records that
// messageForRow points to.
void KivAntispamWindowController::buttonReportSpamPressed() {
    assertMainThread();
    if (selection_.isEmpty()) return;
    for (int row : selection_)
        if (const KivHistoryMessage* message = messageForRow(row); message && hooks_.reportSpam)
            hooks_.reportSpam(*message);
    deleteSelected();
}

// The contact list is checked before the connection, so the offer to open an existing conversation
// also appears offline.
void KivAntispamWindowController::buttonAddContactPressed() {
    assertMainThread();
    if (!singleSenderActionsEnabled()) return;
    const QString email = messageForRow(selection_.first())->email;
    if (hooks_.isInContactList && hooks_.isInContactList(email)) {
        // Copies of the hook and the address make the callback independent of this controller, so
        // it needs no QPointer.
        auto open = hooks_.showMessageWindow;
        alerts_.present(makeAlert(KivAlert::Style::informational, text_(kConfirmTitle),
                                  text_(kAlreadyListed), {text_(kClose), text_(kOpenConversation)}),
                        [open, email](const KivAlertAnswer& answer) {
                            if (answer.button == 1 && open) open(email);
                        });
        return;
    }
    if (!hooks_.connected || !hooks_.connected()) {
        alerts_.present(makeAlert(KivAlert::Style::warning, text_(kConfirmTitle),
                                  text_(kNotConnected), {text_(kOk)}),
                        [](const KivAlertAnswer&) {});
        return;
    }
    if (hooks_.addContact) hooks_.addContact(email);
}

void KivAntispamWindowController::buttonDetailsPressed() {
    assertMainThread();
    if (!singleSenderActionsEnabled()) return;
    // No null test is needed on the record: singleSenderActionsEnabled has just found it for the
    // same row.
    const QString email = messageForRow(selection_.first())->email;
    if (!hooks_.connected || !hooks_.connected()) {
        alerts_.present(makeAlert(KivAlert::Style::warning, text_(kConfirmTitle),
                                  text_(kNotConnected), {text_(kOk)}),
                        [](const KivAlertAnswer&) {});
        return;
    }
    if (hooks_.showAnketaWindow) hooks_.showAnketaWindow(email);
}
