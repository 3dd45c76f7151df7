/*
 * Asks for one name and hands the raw text on through nameChosen, staying open until the caller
 * closes it or the user cancels.
 */
#include "KivNameDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KivNameDialog::KivNameDialog(const QString& title, const QString& prompt, int maxLength,
                             const QString& okText, const QString& cancelText, QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(this)), reason_(new QLabel(this)) {
    setWindowTitle(title);
    setModal(true);
    // The limit holds for typed text and also for what setName() puts in.
    field_->setMaxLength(maxLength);
    field_->setMinimumWidth(280);
    reason_->setWordWrap(true);
    reason_->hide();
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // OK does not call accept(), so the dialog outlasts a name that is turned down and the user
    // can correct it.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { emit nameChosen(name()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    if (!prompt.isEmpty()) layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(field_);
    layout->addWidget(reason_);
    layout->addWidget(buttons);
}

void KivNameDialog::setName(const QString& text) {
    field_->setText(text);
    field_->selectAll();
    // A reason left from an earlier name would not fit the new one.
    reason_->hide();
}

QString KivNameDialog::name() const {
    return field_->text();
}

void KivNameDialog::refuse(const QString& reason) {
    reason_->setText(reason);
    reason_->show();
    field_->setFocus();
}
