// The spam history window's logic: the stored messages of strangers, newest
// first, with search, copy, delete, delete all, reporting to the service,
// adding a sender and opening a sender's profile. The widgets live in kivui;
// they show `dataSource()` and report the selection and the buttons.
#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QTextDocument>

#include <functional>

#include "KivHistoryMessage.h"
#include "KivTableDataSource.h"
#include "KivTextLookup.h"

class KivAlertPresenter;
class KivHistory;
class KivSmilesSetController;

class KivAntispamWindowController : public QObject {
    Q_OBJECT

  public:
    struct Hooks {
        // The account's spam history; null when none is open.
        std::function<KivHistory*()> spamHistory;
        std::function<bool()> connected;
        std::function<void(const KivHistoryMessage& message)> reportSpam;
        // The listed contact with this address: open its conversation; false
        // when there is none.
        std::function<bool(const QString& email)> isInContactList;
        std::function<void(const QString& email)> showMessageWindow;
        // A new contact for the address that asks for authorization.
        std::function<void(const QString& email)> addContact;
        std::function<void(const QString& email)> showAnketaWindow;
    };

    KivAntispamWindowController(const KivSmilesSetController& smiles, KivAlertPresenter& alerts,
                                KivTextLookup text, Hooks hooks, QObject* parent = nullptr);

    KivTableDataSource& dataSource() { return source_; }
    // The selected row's full message.
    QTextDocument* messagePane() { return &pane_; }
    const QList<int>& selection() const { return selection_; }
    bool buttonsEnabled() const { return source_.rowCount() > 0; }
    // Add contact and Details need exactly one received e-mail message.
    bool singleSenderActionsEnabled() const;

    // Empties the table and reads the whole spam history again.
    void readHistory(const QDate& today = QDate::currentDate());
    void setSelection(const QList<int>& rows);
    // Direction 1 up, 2 down; the found row becomes the selection, or an
    // alert says nothing was found.
    void search(const QString& text, int direction, bool caseSensitive);
    // `ask`: confirm first (the button); reporting deletes without asking.
    void buttonDeletePressed(bool ask = true);
    void buttonDeleteAllPressed();
    // The selected rows as text for the clipboard, in table order.
    QString copyText() const;
    void buttonReportSpamPressed();
    void buttonAddContactPressed();
    void buttonDetailsPressed();

  Q_SIGNALS:
    // The table changed (rows, selection or buttons).
    void changed();

  private:
    const KivHistoryMessage* messageForRow(int row) const;
    void deleteSelected();
    void selectFirstRow();
    QString senderFor(const KivHistoryMessage& message) const;

    const KivSmilesSetController& smiles_;
    KivAlertPresenter& alerts_;
    KivTextLookup text_;
    Hooks hooks_;
    QTextDocument pane_;
    KivTableDataSource source_;
    QList<KivHistoryMessage> messages_;
    QList<int> selection_;
};
