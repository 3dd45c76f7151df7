// The quick filter of the contact list's search field: the contacts whose
// display name, e-mail address or phone numbers contain the typed text, in
// status order, with the match shown in bold; the selection moves by the
// keyboard while the focus stays in the field, and the chosen contact's
// conversation is asked for.
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

class KivContactListController;
class KivContactViewController;

class KivQuickFilter : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role {
        NickHtmlRole = Qt::UserRole + 1,  // the alias, the match in bold (escaped HTML)
        AddressHtmlRole,                  // "(address)" or "(phone)", likewise
        EmailRole,
        StatusImageRole,
        HasPhoneRole,
        RowHtmlRole,  // the name line and the address line together
    };

    explicit KivQuickFilter(KivContactListController& list, QObject* parent = nullptr);

    // The text a contact is matched on besides its alias: its e-mail, or
    // for a contact without one all its phone numbers joined with ",".
    static QString addressText(const KivContactViewController& contact);
    // Case-insensitive plain substring test on the alias, else the address.
    static bool matches(const KivContactViewController& contact, const QString& lowerPattern);
    // `text` as HTML with every case-insensitive occurrence of the pattern
    // in bold; the text is never read as markup.
    static QString boldHighlight(const QString& text, const QString& lowerPattern);

    // Rebuilds the rows for the field's text. Signed out or with an empty
    // text the filter is closed and shows nothing. Selects row 0.
    void search(const QString& text);
    bool isOpen() const { return open_; }
    void close();

    int selectedRow() const { return selected_; }
    void selectRow(int row);
    void selectFirst() { selectRow(0); }
    void selectLast() { selectRow(rowCount() - 1); }
    void selectNext();
    void selectPrev();
    // Opens the selected contact's conversation: the message page, or the
    // SMS page for a contact without an e-mail. Nothing without a selection.
    void openSelected();
    const KivContactViewController* contactAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  signals:
    void openChanged(bool open);
    void selectionChanged(int row, const QString& email);
    // page 0: messages, 1: SMS. `contactKey` is the e-mail, or the first
    // phone number for a phone-only contact.
    void conversationRequested(const QString& contactKey, int page);

  private:
    KivContactListController& list_;
    std::vector<KivContactViewController*> rows_;
    QString pattern_;
    int selected_ = -1;
    bool open_ = false;
};
