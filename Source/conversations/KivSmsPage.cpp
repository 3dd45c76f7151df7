/*
 * Keeps the phone entries, the usability of the input and the counter in step. updateContactPhones
 * resets all three for a contact. setText and setTransliterate then end in textDidChange, which
 * counts the text, cuts it and warns. Nothing here listens to the input document, so whoever edits
 * it through input() has to call textDidChange as well.
 */
#include "KivSmsPage.h"

#include "KivLanguage.h"
#include "KivTextTransforms.h"

namespace {

enum Text {
    kOneLeft = 649,
    kFewLeft = 650,
    kManyLeft = 651,
    kLimitReached = 652,
    kNoPhone = 653,
    kEditNumbers = 654,
    kNoPhoneForSms = 656,
};

}  // namespace

KivSmsPage::KivSmsPage(const KivLanguage& language, QObject* parent)
    : QObject(parent), language_(language) {
    input_.setUndoRedoEnabled(false);
    warningTimer_.setSingleShot(true);
    warningTimer_.setInterval(kWarningTime);
    connect(&warningTimer_, &QTimer::timeout, this, [this] { emit warning(QString()); });
}

QString KivSmsPage::counterFor(int remaining) const {
    const int n = std::max(remaining, 0);
    // Picks the plural form from the last digits, with 11 to 19 kept whole so that they take the
    // "many" form: 21 gives 1 (one), 22 gives 2 (few), 112 gives 12 (many) and 0 gives 0 (many).
    const int m = n % 100 > 20 ? n % 10 : n % 20;
    const int format = m == 1 ? kOneLeft : (m >= 2 && m <= 4) ? kFewLeft : kManyLeft;
    return language_.format(format, {QString::number(n)});
}

void KivSmsPage::setCounter(int remaining) {
    const QString text = counterFor(remaining);
    if (text == counter_) return;
    counter_ = text;
    emit counterChanged(text);
}

void KivSmsPage::updateContactPhones(const QStringList& phones) {
    phones_ = phones;
    entries_.clear();
    if (phones.isEmpty()) {
        entries_.append(language_.string(kNoPhone));
        input_.setPlainText(language_.string(kNoPhoneForSms));
        editable_ = false;
        transliterationEnabled_ = false;
        setCounter(0);
    } else {
        for (const QString& phone : phones) entries_.append(u'+' + phone);
        input_.clear();
        editable_ = true;
        transliterationEnabled_ = true;
        setCounter(140);
    }
    entries_.append(language_.string(kEditNumbers));
    selected_ = 0;
    emit phonesChanged();
}

QString KivSmsPage::selectedPhone() const {
    // Phone i is entry i, because the editing entry comes last. value() covers the case without
    // phones, where index 0 does not exist.
    return phones_.value(selected_);
}

bool KivSmsPage::comboBoxSelectionDidChange(int entry) {
    if (entry < 0 || entry >= entries_.size()) return false;
    if (entries_[entry] == language_.string(kEditNumbers)) {
        selected_ = 0;
        return true;
    }
    selected_ = entry;
    return false;
}

void KivSmsPage::setText(const QString& text) {
    input_.setPlainText(text);
    textDidChange();
}

void KivSmsPage::setTransliterate(bool on) {
    // Without phones the box cannot be switched on.
    transliterate_ = on && transliterationEnabled_;
    textDidChange();
}

void KivSmsPage::textDidChange() {
    if (!editable_ || cutting_) return;
    QString text = input_.toPlainText();
    const int limit = KivTextTransforms::smsLimit(text, transliterate_);
    const int remaining = limit - KivTextTransforms::getSmsLength(text, transliterate_);
    // A text that fills the limit exactly is not cut, but it takes the warning path below.
    if (remaining > 0) {
        warningTimer_.stop();
        setCounter(remaining);
        emit warning(QString());
        return;
    }
    // Both length and limit depend on the text, so both are computed again after each removed
    // character.
    while (!text.isEmpty() && KivTextTransforms::getSmsLength(text, transliterate_) >
                                  KivTextTransforms::smsLimit(text, transliterate_))
        text.chop(1);
    if (text != input_.toPlainText()) {
        // Replacing the text signals a change; the flag makes a textDidChange call triggered by it
        // return at once.
        cutting_ = true;
        input_.setPlainText(text);
        cutting_ = false;
    }
    setCounter(0);
    emit warning(language_.string(kLimitReached));
    // Starting a running timer restarts it, so the warning lasts its full time after the latest
    // edit at the limit.
    warningTimer_.start();
}
