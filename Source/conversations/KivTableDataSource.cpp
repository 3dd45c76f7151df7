/*
 * Keeps a list of shared rows and tells attached views about each change by bracketing it with the
 * model's begin and end calls. The adding methods all end in addDataRows, and removal by object
 * goes through deleteRowWithIndex. Lookups outside the list give an empty value, 0 or -1.
 * showFullMessage copies one row into the pane, while a view asks for more rows through
 * canFetchMore and fetchMore, which hand over to the callbacks given to setFetcher.
 */
#include "KivTableDataSource.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include "KivMainThread.h"

KivTableDataSource::KivTableDataSource(QObject* parent) : QAbstractTableModel(parent) {}

KivTableDataSource::Row KivTableDataSource::addDataRow(const QString& date, const QString& nick,
                                                       const QString& rowText, bool outgoing,
                                                       const QTextDocumentFragment& fullMessage,
                                                       unsigned int msgId, const QColor& bgColor) {
    return addDataRow(std::make_shared<KivDataSourceItem>(date, nick, rowText, outgoing,
                                                          fullMessage, msgId, bgColor));
}

KivTableDataSource::Row KivTableDataSource::addDataRow(const Row& row) {
    addDataRows({row});
    return row;
}

void KivTableDataSource::addDataRows(const QList<Row>& rows) {
    assertMainThread();
    if (rows.isEmpty()) return;
    const int first = int(rowsData_.size());
    // The last index is inclusive: with 10 rows present and 3 new ones the range is 10 to 12. An
    // empty list has to return earlier, as its range would end before it starts.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    rowsData_.append(rows);
    endInsertRows();
}

// The wide signed result keeps -1 apart from any unsigned record number.
qint64 KivTableDataSource::deleteRowWithIndex(int index, Row* sourceItem) {
    assertMainThread();
    if (!isInside(index)) return -1;
    beginRemoveRows({}, index, index);
    // The local pointer keeps the row alive after the list lets go of it, so its number can still
    // be read when this list was the last owner.
    Row removed = rowsData_.takeAt(index);
    endRemoveRows();
    if (sourceItem) *sourceItem = removed;
    return removed->itemId();
}

// Matches by address, not by record number, and returns right after the removal, so the shifted
// indexes are not walked.
bool KivTableDataSource::deleteRowWithObjectNoRelease(const KivDataSourceItem* row) {
    for (int i = 0; i < rowsData_.size(); ++i)
        if (rowsData_[i].get() == row) return deleteRowWithIndex(i) >= 0;
    return false;
}

void KivTableDataSource::removeAllDataItems() {
    assertMainThread();
    if (rowsData_.isEmpty()) return;
    beginRemoveRows({}, 0, int(rowsData_.size()) - 1);
    rowsData_.clear();
    endRemoveRows();
}

// With five rows, a start at 2 and direction 0, rows 2, 1 and 0 are tried. To go on after a hit,
// pass the next index in that direction; past either end the result is -1. An empty `text` matches
// the start row.
int KivTableDataSource::search(const QString& text, int fromIndex, Qt::CaseSensitivity options,
                               int inDirection) const {
    if (!isInside(fromIndex)) return -1;
    const int step = inDirection == 1 ? 1 : -1;
    for (int i = fromIndex; isInside(i); i += step)
        if (rowsData_[i]->fullMessage().toPlainText().contains(text, options)) return i;
    return -1;
}

QString KivTableDataSource::briefMessageForIndex(int index) const {
    return isInside(index) ? rowsData_[index]->briefMessagePlain() : QString();
}

QString KivTableDataSource::briefHeaderForIndex(int index) const {
    return isInside(index) ? rowsData_[index]->briefHeader() : QString();
}

QString KivTableDataSource::briefCopyHeaderForIndex(int index) const {
    if (!isInside(index)) return {};
    const Row& row = rowsData_[index];
    return row->briefHeaderNick() + QStringLiteral(" (") + row->briefHeaderDate() +
           QLatin1Char(')');
}

QString KivTableDataSource::briefTextForIndex(int index) const {
    return isInside(index) ? rowsData_[index]->briefText() : QString();
}

int KivTableDataSource::directionForIndex(int index) const {
    return isInside(index) ? rowsData_[index]->direction() : 0;
}

void KivTableDataSource::showFullMessage(int index) {
    assertMainThread();
    // The guarded pointer turns null when the document is destroyed elsewhere.
    if (!textView_) return;
    textView_->clear();
    QColor background(Qt::white);
    if (isInside(index)) {
        const Row& row = rowsData_[index];
        if (row->bgColor().isValid()) background = row->bgColor();
        QTextCursor(textView_).insertFragment(row->fullMessage());
    }
    // Only the background of the existing frame format changes, so its other properties stay.
    QTextFrameFormat frame = textView_->rootFrame()->frameFormat();
    frame.setBackground(background);
    textView_->rootFrame()->setFrameFormat(frame);
    emit fullMessageShown(background);
}

int KivTableDataSource::indexOfItem(unsigned int itemId) const {
    for (int i = 0; i < rowsData_.size(); ++i)
        if (rowsData_[i]->itemId() == itemId) return i;
    return -1;
}

void KivTableDataSource::setFetcher(std::function<bool()> canFetch, std::function<void()> fetch) {
    canFetch_ = std::move(canFetch);
    fetch_ = std::move(fetch);
}

// A valid parent is itself a row, and rows have no children.
int KivTableDataSource::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rowsData_.size());
}

int KivTableDataSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant KivTableDataSource::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !isInside(index.row())) return {};
    const Row& row = rowsData_[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return row->briefMessagePlain();
        case HeaderRole:
            return row->briefHeader();
        case TextRole:
            return row->briefText();
        case DirectionRole:
            return row->direction();
        case BriefMessageRole:
            return row->briefMessage();
        default:
            return {};
    }
}

// Calling an empty std::function throws, so it is tested first; without a fetcher there is nothing
// more to read.
bool KivTableDataSource::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && canFetch_ && canFetch_();
}

void KivTableDataSource::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid() && fetch_) fetch_();
}
