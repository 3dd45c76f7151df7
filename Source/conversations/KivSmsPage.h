// The SMS page of a conversation: the contact's phone numbers to choose from,
// the plain-text SMS input, the transliteration box and the counter of
// characters left. A text that no longer fits is cut back to the limit with
// a warning for a few seconds.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>

#include <chrono>

class KivLanguage;

class KivSmsPage : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kWarningTime{3000};

    explicit KivSmsPage(const KivLanguage& language, QObject* parent = nullptr);

    // Fills the phone list: "+number" per phone, or one "no phone" entry, then
    // the entry that opens the numbers for editing; entry 0 is selected.
    void updateContactPhones(const QStringList& phones);
    const QStringList& phoneEntries() const { return entries_; }
    int selectedEntry() const { return selected_; }
    // The number of the selected entry; empty without phones.
    QString selectedPhone() const;
    bool hasPhones() const { return !phones_.isEmpty(); }
    // Chooses an entry; true when it was the editing entry (the contact's
    // profile should open), which leaves entry 0 selected again.
    bool comboBoxSelectionDidChange(int entry);

    QTextDocument* input() { return &input_; }
    QString text() const { return input_.toPlainText(); }
    void setText(const QString& text);
    bool isEditable() const { return editable_; }
    bool isTransliterationEnabled() const { return transliterationEnabled_; }
    bool transliterate() const { return transliterate_; }
    void setTransliterate(bool on);

    // Counts the text against its limit and cuts a text that went over.
    void textDidChange();
    const QString& counterText() const { return counter_; }
    // The counter's text for `remaining` characters (plural forms 649-651).
    QString counterFor(int remaining) const;

  signals:
    void phonesChanged();
    void counterChanged(const QString& text);
    // The status line's text: the limit warning, or empty when it is over.
    void warning(const QString& text);

  private:
    void setCounter(int remaining);

    const KivLanguage& language_;
    QStringList phones_;
    QStringList entries_;
    int selected_ = 0;
    QTextDocument input_;
    bool editable_ = false;
    bool transliterationEnabled_ = false;
    bool transliterate_ = false;
    bool cutting_ = false;
    QString counter_;
    QTimer warningTimer_;
};
