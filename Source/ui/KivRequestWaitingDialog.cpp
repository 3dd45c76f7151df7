/*
 * Shows a text over a progress bar with one button that rejects the dialog; it tracks no operation
 * itself.
 */
#include "KivRequestWaitingDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

KivRequestWaitingDialog::KivRequestWaitingDialog(const QString& title, const QString& text,
                                                 const QString& closeText, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    auto* busy = new QProgressBar(this);
    // A minimum and maximum of 0 make the bar show activity without a percentage, as no progress
    // is known here.
    busy->setRange(0, 0);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(closeText, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text, this));
    layout->addWidget(busy);
    layout->addWidget(buttons);
}
