// The answers of the search across every history, for a table view: contact,
// time and text with the matched word prefixes marked. Each change of the
// query asks the index again; the rows follow the newest answer.
// Main thread only.
#pragma once

#include <QAbstractTableModel>
#include <QList>

#include <functional>

#include "KivSearchHit.h"

class KivHistorySearchIndex;

class KivSearchResultsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ContactColumn = 0, TimeColumn = 1, TextColumn = 2, ColumnCount = 3 };
    enum Roles {
        // The text as HTML on one line, every part escaped and the matches in bold.
        HighlightedTextRole = Qt::UserRole + 1,
    };
    using DisplayName = std::function<QString(const QString& contact)>;

    explicit KivSearchResultsModel(KivHistorySearchIndex& index, QObject* parent = nullptr);

    // The name shown for a contact's address or phone (default: itself).
    void setDisplayName(DisplayName displayName) { displayName_ = std::move(displayName); }

    // The user typed: asks for the first results of `query` (none for an
    // empty one).
    void setQuery(const QString& query);
    const QString& query() const { return query_; }
    const QList<KivSearchHit>& hits() const { return hits_; }
    const KivSearchHit& hit(int row) const { return hits_.at(row); }

    static QString highlightedHtml(const KivSearchHit& hit);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  signals:
    // The rows now answer query().
    void resultsChanged();

  private:
    void replaceHits(const QList<KivSearchHit>& hits);

    KivHistorySearchIndex& index_;
    DisplayName displayName_;
    QString query_;
    int ticket_ = 0;
    QList<KivSearchHit> hits_;
};
