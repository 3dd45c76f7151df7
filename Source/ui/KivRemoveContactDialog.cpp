/*
 * Asks whether to remove a contact; the dialog result tells Yes from No, and the check box is read
 * separately through deleteHistory().
 */
#include "KivRemoveContactDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KivRemoveContactDialog::KivRemoveContactDialog(const QString& title, const QString& text,
                                               const QString& historyText, const QString& yesText,
                                               const QString& noText, QWidget* parent)
    : QDialog(parent), history_(new QCheckBox(historyText, this)) {
    setWindowTitle(title);
    setModal(true);
    auto* label = new QLabel(this);
    // The text names the contact: shown as it is, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* yes = buttons->addButton(yesText, QDialogButtonBox::AcceptRole);
    buttons->addButton(noText, QDialogButtonBox::RejectRole);
    // Return answers Yes; the history box starts unticked, so deleting the history takes a
    // separate step.
    yes->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(history_);
    layout->addWidget(buttons);
}

// Tells the state of the box whatever the answer was, so the caller must look at the dialog result
// first.
bool KivRemoveContactDialog::deleteHistory() const {
    return history_->isChecked();
}
