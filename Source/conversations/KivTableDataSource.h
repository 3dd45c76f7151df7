// A list of history rows for a table view (one column), and the pane that
// shows one row's full message. The history browser keeps three of these
// (all, received, sent) over the same row objects; the spam window keeps one.
// Every change updates the rows it touches. Main thread only.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

#include "KivDataSourceItem.h"

class QTextDocument;

class KivTableDataSource : public QAbstractTableModel {
    Q_OBJECT

  public:
    using Row = std::shared_ptr<KivDataSourceItem>;
    enum Roles {
        // The row's header (date and sender), its row text and its direction.
        HeaderRole = Qt::UserRole + 1,
        TextRole,
        DirectionRole,
        // The header and text as HTML.
        BriefMessageRole,
    };

    explicit KivTableDataSource(QObject* parent = nullptr);

    Row addDataRow(const QString& date, const QString& nick, const QString& rowText, bool outgoing,
                   const QTextDocumentFragment& fullMessage, unsigned int msgId,
                   const QColor& bgColor);
    // Appends this same row object (one row can sit in several lists).
    Row addDataRow(const Row& row);
    // Appends many rows in one insertion.
    void addDataRows(const QList<Row>& rows);
    // Removes the row at `index` and hands it out through `sourceItem` (when
    // given); its record number, or -1 for an index outside the rows.
    qint64 deleteRowWithIndex(int index, Row* sourceItem = nullptr);
    // Removes that row object when the list holds it.
    bool deleteRowWithObjectNoRelease(const KivDataSourceItem* row);
    void removeAllDataItems();

    // Direction 1 looks from `fromIndex` towards the last row, any other
    // value towards the first; the start row is looked at first. The index of
    // the first row whose full message contains `text`, or -1.
    int search(const QString& text, int fromIndex, Qt::CaseSensitivity options,
               int inDirection) const;

    QString briefMessageForIndex(int index) const;
    // "date sender".
    QString briefHeaderForIndex(int index) const;
    // "sender (date)".
    QString briefCopyHeaderForIndex(int index) const;
    QString briefTextForIndex(int index) const;
    // 0 for an index outside the rows.
    int directionForIndex(int index) const;

    // The pane for full messages (owned elsewhere).
    void setTextView(QTextDocument* textView) { textView_ = textView; }
    // Empties the pane; for an index inside the rows puts the row's full
    // message on its background colour, otherwise leaves it white.
    void showFullMessage(int index);

    const QList<Row>& rows() const { return rowsData_; }
    const Row& row(int index) const { return rowsData_.at(index); }
    // The index of the row with that record number, or -1.
    int indexOfItem(unsigned int itemId) const;

    // Rows are read in steps by whoever fills the list.
    void setFetcher(std::function<bool()> canFetch, std::function<void()> fetch);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  signals:
    // The pane now shows a message on this background (white for none).
    void fullMessageShown(const QColor& background);

  private:
    bool isInside(int index) const { return index >= 0 && index < rowsData_.size(); }

    QList<Row> rowsData_;
    QPointer<QTextDocument> textView_;
    std::function<bool()> canFetch_;
    std::function<void()> fetch_;
};
