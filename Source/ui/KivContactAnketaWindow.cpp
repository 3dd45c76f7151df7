/*
 * Lays out the window once in the constructor and refills it from the controller whenever
 * contentChanged arrives. Typed phones go the other way: each edit is handed to the controller,
 * which returns the text the field may keep. Links and closing are also decided by the controller,
 * so it must outlive the window. The lists of phone widgets are filled in index order, and that
 * index is the phone number slot used in calls to the controller.
 */
#include "KivContactAnketaWindow.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "string_numbers.h"

KivContactAnketaWindow::KivContactAnketaWindow(KivContactAnketaWindowController& controller,
                                               KivTextLookup text, QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller), text_(std::move(text)) {
    setObjectName("anketa");
    setWindowTitle(text_(lng::kAnketaTitle));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    picture_ = new QLabel(this);
    picture_->setFixedSize(90, 120);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setAlignment(Qt::AlignCenter);
    top->addWidget(picture_, 0, Qt::AlignTop);
    facts_ = new QFormLayout;
    top->addLayout(facts_, 1);
    layout->addLayout(top);

    auto phoneBox = [this, layout](int title) {
        auto* box = new QGroupBox(text_(uint16_t(title)), this);
        auto* form = new QFormLayout(box);
        layout->addWidget(box);
        return form;
    };
    QFormLayout* profile = phoneBox(lng::kAnketaProfilePhones);
    QFormLayout* extra = phoneBox(lng::kAnketaExtraPhones);
    // Slots are 0 to 2 for the controller and the object names, while the captions read "1." to
    // "3.". showContent() relies on both lists having three entries.
    for (int i = 0; i < 3; ++i) {
        const QString caption = QStringLiteral("%1.").arg(i + 1);
        auto* shown = new QLabel(this);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        profile->addRow(caption, shown);
        profilePhones_.append(shown);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("extraPhone%1").arg(i));
        field->setEnabled(controller_.extraPhonesEditable());
        // textEdited fires for the user's typing but not for setText(), so writing the filtered
        // text back here, or filling the field in showContent(), does not call the controller
        // again. The comparison avoids a needless setText(), which would move the cursor to the
        // end.
        connect(field, &QLineEdit::textEdited, this, [this, i, field](const QString& typed) {
            const QString filtered = controller_.setExtraPhone(i, typed);
            if (filtered != typed) field->setText(filtered);
        });
        extra->addRow(caption, field);
        extraPhones_.append(field);
    }
    extra->addRow(new QLabel(text_(lng::kAnketaPhoneHint), this));

    auto* links = new QHBoxLayout;
    // The address is passed as a function and asked for at the click, so it reflects the contact
    // data of that moment rather than of construction.
    auto link = [this, links](const QString& title, std::function<QUrl()> url) {
        auto* button = new QPushButton(title, this);
        button->setFlat(true);
        connect(button, &QPushButton::clicked, this, [this, url] { controller_.open(url()); });
        links->addWidget(button);
    };
    link(text_(lng::kAnketaHelp), [this] { return controller_.helpUrl(); });
    links->addStretch();
    link(text_(lng::kSearchEmail), [this] { return controller_.emailUrl(); });
    link(text_(lng::kSearchZodiac), [this] { return controller_.horoscopeUrl(); });
    layout->addLayout(links);

    connect(&controller_, &KivContactAnketaWindowController::contentChanged, this,
            &KivContactAnketaWindow::showContent);
    // A field number outside the list falls back to the first phone field.
    connect(&controller_, &KivContactAnketaWindowController::focusField, this,
            [this](int field) { extraPhones_.value(field, extraPhones_[0])->setFocus(); });
    showContent();
}

// Called at the end of the constructor, when all widgets exist, and on each contentChanged. The
// fact rows are rebuilt every time: removeRow() deletes their labels too, so no pointer to one may
// be kept.
void KivContactAnketaWindow::showContent() {
    const KivContactData& data = controller_.contactData();
    // The picture is scaled to fit without distortion: a 180x180 image becomes 90x90, centred in
    // the 90x120 label.
    if (data.hasAvatarBig())
        picture_->setPixmap(
            QPixmap::fromImage(data.avatarBig())
                .scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    while (facts_->rowCount() > 0) facts_->removeRow(0);
    const QList<std::pair<int, QString>> rows{{lng::kSearchEmail, data.email()},
                                              {lng::kSearchNick, data.nick()},
                                              {lng::kSearchName, data.name()},
                                              {lng::kSearchSurname, data.surname()},
                                              {lng::kSearchSex, data.sexString(text_)},
                                              {lng::kResultsAge, data.ageString()},
                                              {lng::kSearchBirthday, data.birthdayString(text_)},
                                              {lng::kSearchZodiac, data.zodiacString(text_)},
                                              {lng::kAnketaHome, data.location()},
                                              {lng::kAnketaStatus, controller_.statusText()},
                                              {lng::kAnketaClient, controller_.clientText()}};
    for (const auto& [caption, value] : rows) {
        auto* label = new QLabel(value, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        facts_->addRow(text_(uint16_t(caption)), label);
    }
    const QStringList profile = controller_.profilePhones();
    // value(i) gives an empty string past the end of a shorter list, which clears the slots that
    // have no phone.
    for (int i = 0; i < 3; ++i) {
        profilePhones_[i]->setText(profile.value(i));
        extraPhones_[i]->setText(controller_.extraPhones().value(i));
    }
}

void KivContactAnketaWindow::closeEvent(QCloseEvent* event) {
    if (controller_.windowShouldClose())
        event->accept();
    else
        event->ignore();
}
