// Told of every change to a history file made through its KivHistory, on the
// thread that made it (the main thread). The search index follows the files
// through this.
#pragma once

#include <QString>

class KivHistory;
class KivHistoryMessage;

class KivHistoryObserver {
  public:
    virtual ~KivHistoryObserver() = default;
    // One message was appended; its msgId is its record number.
    virtual void historyAppended(const KivHistory& history, const KivHistoryMessage& message) = 0;
    // Records were removed, renumbered or merged in: the file must be read again.
    virtual void historyRewritten(const KivHistory& history) = 0;
};
