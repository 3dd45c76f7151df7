// The history browser of one contact: the contact's whole history in three
// lists (all, received, sent) over the same rows, the message pane, search
// in the shown list, delete, delete all, copy, send and save as HTML.
//
// The history is read in steps, newest first (or oldest first), as the
// window scrolls; whatever needs every row reads the rest first. After a
// delete the rows are read again, since the file renumbers its records.
// Main thread only.
#pragma once

#include <QDate>
#include <QObject>

#include <array>

#include "KivHistoryMessage.h"
#include "KivOptionRecords.h"
#include "KivSmileTextDocument.h"
#include "KivTableDataSource.h"

class KivAlertPresenter;
class KivContactData;
class KivHistory;
class KivHistoryWindowView;
class KivLanguage;
class KivSmilesSetController;

class KivHistoryWindowController : public QObject {
    Q_OBJECT

  public:
    enum List { AllMessages = 0, ReceivedMessages = 1, SentMessages = 2 };
    // How many records one step reads.
    static constexpr int kReadStep = 500;

    // Fills the lists from `history` at once. `userNick` names the sender of
    // sent messages.
    KivHistoryWindowController(const KivContactData& contact, KivHistory& history,
                               const QString& userNick, const KivMessagesSettings& options,
                               const KivLanguage& language, const KivSmilesSetController& smiles,
                               KivAlertPresenter& alerts, QObject* parent = nullptr);
    ~KivHistoryWindowController() override;

    void setView(KivHistoryWindowView* view);

    // "name (address) history"; "phone" in place of the address for a
    // contact without one.
    const QString& title() const { return title_; }
    const QString& contactEmail() const { return email_; }
    KivTableDataSource& dataSource(List list) { return *lists_[list]; }
    KivTableDataSource& shownDataSource() { return *lists_[shown_]; }
    List shownList() const { return shown_; }
    QTextDocument* messagePane() { return &pane_; }
    const QList<int>& selectedRows() const { return selection_; }
    bool buttonsEnabled() const { return buttonsEnabled_; }
    // True while older (or newer) records wait to be read.
    bool hasUnreadRecords() const { return nextRecord_ != endRecord_; }

    // Reads the history again from the start.
    void readHistory();
    // Reads every record still unread.
    void readAll();

    // The user picked a list (the tabs), or selected rows in the shown list.
    void setShownList(List list);
    void setSelection(const QList<int>& rows);
    // Shows the list of all messages with the message stored under that
    // record number selected (reading further as needed). False when it is
    // not there.
    bool selectMessage(unsigned int msgId);

    // Search in the shown list; not found shows an alert.
    bool search(const QString& text, bool down, bool caseSensitive);
    // Delete asks first; the rows go from every list and the file.
    void deletePressed();
    void deleteAllPressed();
    // The selected rows as text on the clipboard.
    void copyPressed();
    // The selected rows as text, for the contact's message window.
    QString selectedRowsText() const;
    void sendPressed();
    void savePressed();
    void saveAllPressed();
    // The window was closed.
    void windowClosed();

    // Proposed export file name: the display name with ".html" in the home
    // directory.
    QString proposedSavePath() const;
    // "Today" for the date texts; the current date unless a test sets it.
    void setToday(const QDate& today) { today_ = today; }

    // Deletes and saves without asking (the answers of the alerts and the
    // save panel).
    void deleteSelectedRows();
    void deleteAllRows();
    bool saveRows(const QString& path, bool all);

  signals:
    // Open the contact's message window with this text to send, with the
    // multiple-recipient panel shown.
    void sendTextWanted(const QString& text);
    // The whole history was cleared: the message window's line about the
    // last message must be refreshed.
    void historyCleared();
    void closed();

  private:
    void readStep();
    KivTableDataSource::Row makeRow(const KivHistoryMessage& message) const;
    QString senderFor(const KivHistoryMessage& message) const;
    QString dateText(const QDateTime& date) const;
    void selectFirstRow();
    void updateButtons();
    void confirm(std::function<void()> action);
    QList<KivTableDataSource::Row> selectedRowObjects() const;

    KivHistory& history_;
    const KivLanguage& language_;
    const KivSmilesSetController& smiles_;
    KivAlertPresenter& alerts_;
    KivMessagesSettings options_;
    QString displayName_;
    QString email_;
    QString userNick_;
    QString title_;
    QDate today_;
    KivHistoryWindowView* view_ = nullptr;

    std::array<KivTableDataSource*, 3> lists_{};
    List shown_ = AllMessages;
    QList<int> selection_;
    KivSmileTextDocument pane_;
    bool buttonsEnabled_ = false;
    // Records still to read: from nextRecord_ towards endRecord_ (downwards
    // when newest first).
    int nextRecord_ = 0;
    int endRecord_ = 0;
};
