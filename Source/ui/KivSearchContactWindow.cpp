/*
 * Copies search criteria between a form and its controller. showInfo() fills the widgets from the
 * controller's record and collect() writes them back, so collect() has to run before the
 * controller acts on a search, a new country or a closing window. The choice boxes carry numeric
 * tags as item data, and these tags rather than the texts go into the record. filling_ marks a
 * refill in progress, so that it is not taken for a user's choice.
 */
#include "KivSearchContactWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

#include "string_numbers.h"

namespace {

// A tag missing from the list selects the first item; in an empty box nothing gets selected.
void selectTag(QComboBox* box, int tag) {
    const int index = box->findData(tag);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

// An empty box has no current data, which reads as 0.
int tagOf(const QComboBox* box) {
    return box->currentData().toInt();
}

}  // namespace

KivSearchContactWindow::KivSearchContactWindow(KivSearchContactWindowController& controller,
                                               KivTextLookup text, QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller), text_(std::move(text)) {
    setObjectName("searchContact");
    setWindowTitle(text_(lng::kSearchTitle));
    auto* outer = new QVBoxLayout(this);
    // The controls sit in a widget of their own, so the controller can disable them together while
    // the window stays usable.
    form_ = new QWidget(this);
    auto* layout = new QVBoxLayout(form_);
    layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(form_);

    byEmail_ = new QRadioButton(text_(lng::kSearchByEmail), form_);
    email_ = new QLineEdit(form_);
    email_->setObjectName("email");
    email_->setPlaceholderText(text_(lng::kSearchEmail));
    auto* emailRow = new QHBoxLayout;
    emailRow->addWidget(byEmail_);
    emailRow->addWidget(email_, 1);
    layout->addLayout(emailRow);

    // Radio buttons exclude each other within one parent: byEmail_ and byDetails_ in form_,
    // byBirthday_ and byZodiac_ in details. Moving one to another parent would break its pair.
    byDetails_ = new QRadioButton(text_(lng::kSearchByDetails), form_);
    layout->addWidget(byDetails_);
    auto* details = new QGroupBox(form_);
    auto* grid = new QFormLayout(details);
    nick_ = new QLineEdit(details);
    nick_->setObjectName("nick");
    name_ = new QLineEdit(details);
    surname_ = new QLineEdit(details);
    for (QLineEdit* field : {nick_, name_, surname_}) field->setMaxLength(24);
    grid->addRow(text_(lng::kSearchNick), nick_);
    grid->addRow(text_(lng::kSearchName), name_);
    grid->addRow(text_(lng::kSearchSurname), surname_);
    sex_ = choices(KivSearchLists::sexes(), "sex");
    grid->addRow(text_(lng::kSearchSex), sex_);
    ageFrom_ = new QLineEdit(details);
    ageTo_ = new QLineEdit(details);
    auto* ages = new QHBoxLayout;
    for (QLineEdit* age : {ageFrom_, ageTo_}) {
        age->setMaxLength(2);
        age->setFixedWidth(48);
        // textEdited is not emitted by setText(), so correcting the field here cannot call this
        // handler again.
        connect(age, &QLineEdit::textEdited, this, [age](const QString& typed) {
            const QString digits = pureInteger(typed, 2);
            if (digits != typed) age->setText(digits);
        });
    }
    ages->addWidget(ageFrom_);
    ages->addWidget(new QLabel(text_(lng::kSearchAgeTo), details));
    ages->addWidget(ageTo_);
    ages->addStretch();
    grid->addRow(text_(lng::kSearchAgeFrom), ages);

    byBirthday_ = new QRadioButton(text_(lng::kSearchBirthday), details);
    day_ = choices(KivSearchLists::days(), "day");
    month_ = choices(KivSearchLists::months(), "month");
    auto* birthday = new QHBoxLayout;
    birthday->addWidget(day_);
    birthday->addWidget(month_, 1);
    grid->addRow(byBirthday_, birthday);
    byZodiac_ = new QRadioButton(text_(lng::kSearchZodiac), details);
    zodiac_ = choices(KivSearchLists::zodiacs(), "zodiac");
    grid->addRow(byZodiac_, zodiac_);
    country_ = choices(KivSearchLists::countries(), "country");
    grid->addRow(text_(lng::kSearchCountry), country_);
    // Filled later by fillRegions(), because its items depend on the country.
    region_ = new QComboBox(details);
    region_->setObjectName("region");
    grid->addRow(text_(lng::kSearchRegion), region_);
    layout->addWidget(details);

    onlineOnly_ = new QCheckBox(text_(lng::kSearchOnlineOnly), form_);
    showPhoto_ = new QCheckBox(text_(lng::kSearchShowPhoto), form_);
    remember_ = new QCheckBox(text_(lng::kSearchRemember), form_);
    onlineOnly_->setObjectName("onlineOnly");
    for (QCheckBox* box : {onlineOnly_, showPhoto_, remember_}) layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(text_(lng::kSearchHowTo), form_);
    help->setFlat(true);
    search_ = new QPushButton(text_(lng::kSearchButton), form_);
    search_->setObjectName("search");
    search_->setDefault(true);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(search_);
    layout->addLayout(buttons);

    // One button of each pair is enough, as switching to either one toggles its partner too.
    connect(byEmail_, &QRadioButton::toggled, this, &KivSearchContactWindow::updateChoices);
    connect(byBirthday_, &QRadioButton::toggled, this, &KivSearchContactWindow::updateChoices);
    connect(country_, &QComboBox::currentIndexChanged, this, [this] {
        // Filling the form also changes the country; going on here would make collect() store
        // fields that are not filled yet.
        if (filling_) return;
        // The typed fields go over first, or the next showInfo() would put older values on top of
        // them.
        collect();
        controller_.popupCountrySelected(tagOf(country_));
    });
    connect(search_, &QPushButton::clicked, this, [this] {
        collect();
        controller_.searchButtonPressed();
    });
    connect(email_, &QLineEdit::returnPressed, search_, &QPushButton::click);
    connect(help, &QPushButton::clicked, &controller_,
            &KivSearchContactWindowController::linkPressed);
    connect(&controller_, &KivSearchContactWindowController::infoChanged, this,
            &KivSearchContactWindow::showInfo);
    connect(&controller_, &KivSearchContactWindowController::disabledChanged, form_,
            &QWidget::setDisabled);
    connect(&controller_, &KivSearchContactWindowController::showRequested, this, [this] {
        show();
        raise();
        activateWindow();
    });
    connect(&controller_, &KivSearchContactWindowController::closeRequested, this, &QWidget::hide);
    // The signals report later changes only, so the starting state is fetched here.
    form_->setDisabled(controller_.disabled());
    showInfo();
}

QString KivSearchContactWindow::choiceText(const KivSearchChoice& choice) const {
    // With a text id of 0 the tag itself is the label: tag 15 shows as 15, while a tag 15 whose
    // looked-up text is empty shows as #15.
    if (choice.text == 0) return QString::number(choice.tag);
    const QString shown = text_(uint16_t(choice.text));
    // A name the language file does not have yet shows its number.
    return shown.isEmpty() ? QStringLiteral("#%1").arg(choice.tag) : shown;
}

QComboBox* KivSearchContactWindow::choices(const QList<KivSearchChoice>& list,
                                           const QString& name) {
    // The layout the box is added to later gives it its final parent.
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    for (const KivSearchChoice& choice : list) box->addItem(choiceText(choice), choice.tag);
    return box;
}

void KivSearchContactWindow::fillRegions() {
    region_->clear();
    for (const KivSearchChoice& choice : controller_.regions())
        region_->addItem(choiceText(choice), choice.tag);
    region_->setEnabled(region_->count() > 0 && byDetails_->isChecked());
    // The region is selected after the refill, since clear() drops the earlier selection.
    selectTag(region_, controller_.info().region);
}

void KivSearchContactWindow::showInfo() {
    filling_ = true;
    const KivSearchInfo& info = controller_.info();
    byEmail_->setChecked(info.searchByEmail);
    byDetails_->setChecked(!info.searchByEmail);
    email_->setText(info.email);
    nick_->setText(info.nick);
    name_->setText(info.name);
    surname_->setText(info.surname);
    selectTag(sex_, info.gender);
    selectTag(country_, info.country);
    selectTag(day_, info.birthday);
    selectTag(month_, info.birthmonth);
    selectTag(zodiac_, info.zodiac);
    byZodiac_->setChecked(info.searchZodiac);
    byBirthday_->setChecked(!info.searchZodiac);
    // toInt() gives 0 for empty or non-numeric text, so such an age shows as an empty field, as
    // does 0 itself; 25 shows as 25.
    ageFrom_->setText(info.ageFrom.toInt() > 0 ? info.ageFrom : QString());
    ageTo_->setText(info.ageTo.toInt() > 0 ? info.ageTo : QString());
    onlineOnly_->setChecked(info.onlineOnly);
    showPhoto_->setChecked(info.showPhoto);
    remember_->setChecked(info.storeResults);
    fillRegions();
    // Runs after fillRegions(), as it looks at the number of regions. The call is explicit because
    // toggled is not emitted when a button already had the wanted state.
    updateChoices();
    filling_ = false;
}

void KivSearchContactWindow::collect() {
    // Starting from a copy keeps any record fields that have no widget here.
    KivSearchInfo info = controller_.info();
    info.searchByEmail = byEmail_->isChecked();
    info.searchZodiac = byZodiac_->isChecked();
    info.email = email_->text();
    info.nick = nick_->text();
    info.name = name_->text();
    info.surname = surname_->text();
    // The cast to int8_t requires tags from -128 to 127; the country and region are stored without
    // it.
    info.gender = int8_t(tagOf(sex_));
    info.country = tagOf(country_);
    info.region = region_->count() > 0 ? tagOf(region_) : 0;
    info.birthday = int8_t(tagOf(day_));
    info.birthmonth = int8_t(tagOf(month_));
    info.zodiac = int8_t(tagOf(zodiac_));
    info.ageFrom = ageFrom_->text();
    info.ageTo = ageTo_->text();
    info.onlineOnly = onlineOnly_->isChecked();
    info.showPhoto = showPhoto_->isChecked();
    info.storeResults = remember_->isChecked();
    controller_.setInfo(info);
}

void KivSearchContactWindow::updateChoices() {
    const bool details = byDetails_->isChecked();
    email_->setEnabled(!details);
    for (QWidget* w : std::initializer_list<QWidget*>{nick_, name_, surname_, sex_, ageFrom_,
                                                      ageTo_, byBirthday_, byZodiac_, country_})
        w->setEnabled(details);
    // Day and month need two conditions: a search by details, and birthday rather than zodiac
    // within it.
    day_->setEnabled(details && byBirthday_->isChecked());
    month_->setEnabled(details && byBirthday_->isChecked());
    zodiac_->setEnabled(details && byZodiac_->isChecked());
    region_->setEnabled(details && region_->count() > 0);
}

void KivSearchContactWindow::closeEvent(QCloseEvent* event) {
    // The controller is told last, so it already has the final fields. A closeRequested signal
    // only hides the window and does not pass through here.
    collect();
    controller_.windowWillClose();
    event->accept();
}
