/*
 * Turns typed text into a list of matching contacts and exposes it as a Qt list model. A search
 * lower-cases the text, collects the matches from the contact list, sorts them, swaps them in
 * under a model reset and selects the first row; the stored pattern is used again when a view asks
 * for highlighted text. Rows are borrowed pointers to the list's contacts, so a change of the
 * list's registered view closes the filter. Selection moves and the open state are reported by
 * signals.
 */
#include "KivQuickFilter.h"

#include <algorithm>

#include "KivContactListController.h"
#include "KivContactViewController.h"
#include "KivMainThread.h"

KivQuickFilter::KivQuickFilter(KivContactListController& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {
    // A new list or signing out leaves no contact to point at.
    connect(&list_, &KivContactListController::registeredViewChanged, this, [this] { close(); });
}

QString KivQuickFilter::addressText(const KivContactViewController& contact) {
    const QString email = contact.data().email();
    return email.isEmpty() ? contact.data().phonesAll().join(',') : email;
}

bool KivQuickFilter::matches(const KivContactViewController& contact, const QString& lowerPattern) {
    if (contact.data().isIgnored()) return false;
    return contact.data().alias().contains(lowerPattern, Qt::CaseInsensitive) ||
           addressText(contact).contains(lowerPattern, Qt::CaseInsensitive);
}

QString KivQuickFilter::boldHighlight(const QString& text, const QString& lowerPattern) {
    // An empty pattern is found without moving forward, so the loop below would never end.
    if (lowerPattern.isEmpty()) return text.toHtmlEscaped();
    QString html;
    qsizetype from = 0;
    const QString lower = text.toLower();
    // Lower-casing can change a text's length; the highlight then falls back
    // to the plain text rather than cut characters apart.
    if (lower.size() != text.size()) return text.toHtmlEscaped();
    // Each piece is escaped after it is cut, so a pattern such as "amp" cannot match inside an
    // escaped "&". For "Hannah" and "an", the match at 1 adds "H" and a bold "an", `from` becomes
    // 3, and the tail "nah" is added after the loop.
    for (qsizetype at = lower.indexOf(lowerPattern); at >= 0;
         at = lower.indexOf(lowerPattern, from)) {
        html += text.mid(from, at - from).toHtmlEscaped();
        html += QStringLiteral("<b>") + text.mid(at, lowerPattern.size()).toHtmlEscaped() +
                QStringLiteral("</b>");
        from = at + lowerPattern.size();
    }
    return html + text.mid(from).toHtmlEscaped();
}

void KivQuickFilter::close() {
    beginResetModel();
    rows_.clear();
    selected_ = -1;
    endResetModel();
    if (open_) {
        open_ = false;
        emit openChanged(false);
    }
}

void KivQuickFilter::search(const QString& text) {
    assertMainThread();
    pattern_ = text.toLower();
    if (pattern_.isEmpty() || list_.registeredView() != KivContactListController::kSignedIn) {
        close();
        return;
    }
    // Only the matches are put in status order: the same rows as ordering
    // the whole list first, at a fraction of the comparisons.
    std::vector<KivContactViewController*> matches;
    // The class name is needed because the local vector hides the function of the same name.
    for (KivContactViewController* contact : list_.contacts())
        if (KivQuickFilter::matches(*contact, pattern_)) matches.push_back(contact);
    std::stable_sort(matches.begin(), matches.end(), [](auto* a, auto* b) {
        return KivContactViewController::compareStatus(*a, *b);
    });
    beginResetModel();
    rows_ = std::move(matches);
    // Without this, selectRow(0) could see row 0 as already selected and stay silent, though
    // another contact may now be there.
    selected_ = -1;
    endResetModel();
    if (!open_) {
        open_ = true;
        emit openChanged(true);
    }
    // With no matches this does nothing: the filter stays open with no rows and no selection.
    selectRow(0);
}

const KivContactViewController* KivQuickFilter::contactAt(int row) const {
    return row >= 0 && row < rowCount() ? rows_[size_t(row)] : nullptr;
}

void KivQuickFilter::selectRow(int row) {
    // This also absorbs the -1 that selectLast() passes for an empty list.
    if (row < 0 || row >= rowCount() || row == selected_) return;
    selected_ = row;
    emit selectionChanged(row, rows_[size_t(row)]->data().email());
}

// Stops at the last row instead of wrapping round; without a selection it starts at row 0.
void KivQuickFilter::selectNext() {
    if (selected_ < 0)
        selectRow(0);
    else if (selected_ + 1 < rowCount())
        selectRow(selected_ + 1);
}

void KivQuickFilter::selectPrev() {
    if (selected_ < 0)
        selectRow(0);
    else if (selected_ > 0)
        selectRow(selected_ - 1);
}

void KivQuickFilter::openSelected() {
    const KivContactViewController* contact = contactAt(selected_);
    if (!contact) return;
    const QString email = contact->data().email();
    if (!email.isEmpty())
        emit conversationRequested(email, 0);
    else
        emit conversationRequested(contact->data().phonesAll().value(0), 1);
}

int KivQuickFilter::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant KivQuickFilter::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, for which contactAt() gives null.
    const KivContactViewController* contact = contactAt(index.row());
    if (!contact || index.parent().isValid()) return {};
    const KivContactData& record = contact->data();
    switch (role) {
        case Qt::DisplayRole:
            return record.alias();
        case NickHtmlRole:
            return boldHighlight(record.alias(), pattern_);
        case AddressHtmlRole:
            return QStringLiteral("(%1)").arg(boldHighlight(
                record.email().isEmpty() ? QStringLiteral("phone") : record.email(), pattern_));
        case EmailRole:
            return record.email();
        case StatusImageRole:
            return KivContactData::statusImage(contact->displayStatus());
        case HasPhoneRole:
            return !record.phonesAll().isEmpty();
        case RowHtmlRole:
            return data(index, NickHtmlRole).toString() + QStringLiteral(" <small>") +
                   data(index, AddressHtmlRole).toString() + QStringLiteral("</small>");
        default:
            return {};
    }
}
