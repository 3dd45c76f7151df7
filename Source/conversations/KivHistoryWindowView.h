// What the history browser's controller asks of its window.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class KivHistoryWindowView {
  public:
    virtual ~KivHistoryWindowView() = default;
    // Mirrors the controller's selection in the shown list and brings `row`
    // into view (-1: nothing selected).
    virtual void selectRows(const QList<int>& rows, int scrollTo) = 0;
    // The buttons that act on rows (delete, copy, send, save).
    virtual void setButtonsEnabled(bool enabled) = 0;
    // The save panel: `done` gets the chosen path, or an empty one when the
    // user cancelled.
    virtual void askSaveFileName(const QString& title, const QString& proposedPath,
                                 std::function<void(const QString&)> done) = 0;
};
