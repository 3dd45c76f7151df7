/*
 * Passes typed queries to the index and shows the answers as table rows. Each search returns a
 * ticket, kept in ticket_; an answer arriving through resultsReady is shown only if it carries
 * that ticket, so late answers to earlier queries are dropped. A changed or newly ready index
 * repeats the current query, and replaceHits() exchanges all rows at once.
 */
#include "KivSearchResultsModel.h"

#include "KivHistorySearchIndex.h"
#include "KivMainThread.h"

KivSearchResultsModel::KivSearchResultsModel(KivHistorySearchIndex& index, QObject* parent)
    : QAbstractTableModel(parent), index_(index) {
    connect(&index_, &KivHistorySearchIndex::resultsReady, this,
            [this](int ticket, const QList<KivSearchHit>& hits) {
                if (ticket == ticket_) replaceHits(hits);
            });
    // A changed index may change the answer: ask again.
    connect(&index_, &KivHistorySearchIndex::indexChanged, this, [this] {
        if (!query_.trimmed().isEmpty()) ticket_ = index_.search(query_);
    });
    connect(&index_, &KivHistorySearchIndex::indexReady, this, [this](bool ok) {
        if (ok && !query_.trimmed().isEmpty()) ticket_ = index_.search(query_);
    });
}

void KivSearchResultsModel::setQuery(const QString& query) {
    assertMainThread();
    query_ = query;
    if (query.trimmed().isEmpty()) {
        // Forgets the search under way, so that its answer cannot refill the emptied list.
        ticket_ = 0;
        replaceHits({});
        return;
    }
    ticket_ = index_.search(query);
}

// Each half is skipped when it has no rows, because a range from 0 to -1 is not valid for the
// begin calls. The signal goes out even if the list was and stays empty.
void KivSearchResultsModel::replaceHits(const QList<KivSearchHit>& hits) {
    if (!hits_.isEmpty()) {
        beginRemoveRows({}, 0, int(hits_.size()) - 1);
        hits_.clear();
        endRemoveRows();
    }
    if (!hits.isEmpty()) {
        beginInsertRows({}, 0, int(hits.size()) - 1);
        hits_ = hits;
        endInsertRows();
    }
    emit resultsChanged();
}

// Escapes piece by piece, because the ranges count characters of the raw text. For "new cat" with
// the range (4, 2) it writes "new ", then "ca" in bold, then "t".
QString KivSearchResultsModel::highlightedHtml(const KivSearchHit& hit) {
    QString html;
    int at = 0;
    for (const auto& [start, length] : hit.highlights) {
        // A range that overlaps the one before is left out, or its text would appear twice.
        if (start < at) continue;
        html += hit.text.mid(at, start - at).toHtmlEscaped();
        html += QStringLiteral("<b>") + hit.text.mid(start, length).toHtmlEscaped() +
                QStringLiteral("</b>");
        at = start + length;
    }
    html += hit.text.mid(at).toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return html;
}

int KivSearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(hits_.size());
}

int KivSearchResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KivSearchResultsModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the current hits, since a view may still ask with an older index.
    if (!index.isValid() || index.row() >= hits_.size()) return {};
    const KivSearchHit& hit = hits_[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case ContactColumn:
                return displayName_ ? displayName_(hit.contact) : hit.contact;
            case TimeColumn:
                return hit.time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            case TextColumn:
                return QString(hit.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
    }
    if (role == HighlightedTextRole && index.column() == TextColumn) return highlightedHtml(hit);
    if (role == Qt::ToolTipRole && index.column() == ContactColumn) return hit.contact;
    return {};
}
