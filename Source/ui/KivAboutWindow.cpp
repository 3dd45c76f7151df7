/*
 * Builds a fixed column of labels and one closing button, entirely in the constructor. Texts come
 * from the lookup passed in, which is used only during construction, so a later language change
 * needs a new window.
 */
#include "KivAboutWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "KivAppIcon.h"
#include "KivTextFormat.h"
#include "string_numbers.h"

KivAboutWindow::KivAboutWindow(KivTextLookup text, const QString& version, const QString& build,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName("aboutWindow");
    setWindowTitle(text(lng::kAboutTitle));
    auto* logo = new QLabel(this);
    logo->setPixmap(KivAppIcon::icon().pixmap(64, 64));
    logo->setAlignment(Qt::AlignCenter);
    // The label holds only a picture, so a screen reader needs the name given separately.
    logo->setAccessibleName(text(lng::kMainWindowTitle));
    auto* name = new QLabel(text(lng::kMainWindowTitle), this);
    QFont big = name->font();
    // Scales the label's own font, so a 10-point default gives 16 points and larger system fonts
    // stay in proportion.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    auto* versionLine =
        new QLabel(KivTextFormat::fill(text(lng::kAboutVersionFormat), {version, build}), this);
    versionLine->setAlignment(Qt::AlignCenter);
    versionLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* description = new QLabel(text(lng::kAboutDescription), this);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    auto* credits = new QLabel(text(lng::kAboutCopyright), this);
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignCenter);
    credits->setForegroundRole(QPalette::PlaceholderText);
    auto* buttons = new QDialogButtonBox(this);
    // The accept role makes the box emit accepted(), which is what closes the dialog.
    QPushButton* close = buttons->addButton(text(lng::kButtonClose), QDialogButtonBox::AcceptRole);
    close->setAccessibleName(text(lng::kButtonClose));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo);
    layout->addWidget(name);
    layout->addWidget(versionLine);
    layout->addWidget(description);
    layout->addWidget(credits);
    layout->addWidget(buttons);
    // Measured in characters so the width follows the font: at an average of 7 pixels it is 336.
    setMinimumWidth(fontMetrics().averageCharWidth() * 48);
}
