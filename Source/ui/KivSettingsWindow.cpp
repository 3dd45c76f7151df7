/*
 * Builds a window with one tab for each of seven settings records and ties its controls to record
 * fields. PageBuilder creates the widgets, while PageControls keeps two functions per control, one
 * filling it from a record and one taking its value back. Pages holds a PageControls for each
 * record, and the window's page setters and getters are thin ways into it. The controller gets the
 * window at construction and decides whether a page may be left or the window closed. Tabs are
 * found by their position in pageIdentifiers(), so both must keep the same order.
 */
#include "KivSettingsWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

#include "KivAppIcon.h"
#include "string_numbers.h"

namespace {

// The controls of one page and the record fields they show.
template <typename Record>
class PageControls {
  public:
    // The two lambdas hold the widget pointer and the member pointer by value, so the box must
    // live as long as this object is used. The overloads of add() pick the conversion from the
    // types of widget and field.
    void add(QCheckBox* box, bool Record::*field) {
        bind([=](const Record& r) { box->setChecked(r.*field); },
             [=](Record& r) { r.*field = box->isChecked(); });
    }
    // QSpinBox limits a value to its range, so with 1 to 1000 a stored 0 shows as 1 and is read
    // back as 1. Number must be able to hold the whole range, or the cast would change the value.
    template <typename Number>
    void add(QSpinBox* spin, Number Record::*field) {
        bind([=](const Record& r) { spin->setValue(r.*field); },
             [=](Record& r) { r.*field = static_cast<Number>(spin->value()); });
    }
    void add(QLineEdit* edit, QString Record::*field) {
        bind([=](const Record& r) { edit->setText(r.*field); },
             [=](Record& r) { r.*field = edit->text(); });
    }
    // A choice by item data; a stored value the list lacks shows its last item.
    void add(QComboBox* combo, int Record::*field) {
        bind(
            [=](const Record& r) {
                // findData() gives -1 for an unknown value: with items 0, 1 and 2 a stored 7
                // selects the item for 2, and read() then returns 2 in place of 7.
                int index = combo->findData(r.*field);
                combo->setCurrentIndex(index >= 0 ? index : combo->count() - 1);
            },
            [=](Record& r) { r.*field = combo->currentData().toInt(); });
    }

    // Runs in the order of the add() calls, which matters where one control changes another when
    // it is set.
    void show(const Record& record) const {
        for (const auto& fill : fills_) fill(record);
    }
    // Begins with a new Record, so a field without a control comes back as construction leaves it,
    // not as show() received it. A new field therefore needs its own add() to survive the trip
    // through the window.
    Record read() const {
        Record record;
        for (const auto& take : takes_) take(record);
        return record;
    }

  private:
    void bind(std::function<void(const Record&)> fill, std::function<void(Record&)> take) {
        fills_.push_back(std::move(fill));
        takes_.push_back(std::move(take));
    }

    std::vector<std::function<void(const Record&)>> fills_;
    std::vector<std::function<void(Record&)>> takes_;
};

// Lays out one page and names its controls after their record fields, so a
// test (or an accessibility tool) finds them.
class PageBuilder {
  public:
    // Adds the tab at once, so the order in which builders are created fixes the tab indexes. The
    // page belongs to the tab widget and outlives the builder, which is needed only while rows are
    // added.
    PageBuilder(QTabWidget* tabs, const QString& identifier, const QString& title)
        : page_(new QWidget(tabs)) {
        page_->setObjectName(identifier);
        form_ = new QFormLayout(page_);
        tabs->addTab(page_, title);
    }

    QCheckBox* check(const char* name, const QString& text) {
        auto* box = new QCheckBox(text, page_);
        box->setObjectName(QLatin1String(name));
        form_->addRow(box);
        return box;
    }
    // A check box with the number it switches on beside it.
    std::pair<QCheckBox*, QSpinBox*> checkedNumber(const char* checkName, const char* numberName,
                                                   const QString& text, int minimum, int maximum) {
        auto* box = new QCheckBox(text, page_);
        box->setObjectName(QLatin1String(checkName));
        auto* spin = new QSpinBox(page_);
        spin->setObjectName(QLatin1String(numberName));
        spin->setRange(minimum, maximum);
        // The row's label is the check box, so the number has no label of its own to be announced
        // by.
        spin->setAccessibleName(text);
        // toggled is emitted only on a change; a box that is never ticked sends nothing, which is
        // why the number is disabled by hand as well.
        QObject::connect(box, &QCheckBox::toggled, spin, &QWidget::setEnabled);
        spin->setEnabled(false);
        form_->addRow(box, spin);
        return {box, spin};
    }
    QSpinBox* number(const char* name, const QString& label, int minimum, int maximum) {
        auto* spin = new QSpinBox(page_);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(minimum, maximum);
        spin->setAccessibleName(label);
        form_->addRow(label, spin);
        return spin;
    }
    QLineEdit* text(const char* name, const QString& label) {
        auto* edit = new QLineEdit(page_);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(label);
        form_->addRow(label, edit);
        return edit;
    }
    QComboBox* choice(const char* name, const QString& label,
                      const std::vector<std::pair<QString, int>>& items) {
        auto* combo = new QComboBox(page_);
        combo->setObjectName(QLatin1String(name));
        combo->setAccessibleName(label);
        // The value travels as item data, which PageControls looks up; position matters only for
        // the last item, which stands in for unknown values.
        for (const auto& [itemText, value] : items) combo->addItem(itemText, value);
        form_->addRow(label, combo);
        return combo;
    }
    void note(const QString& text) {
        auto* label = new QLabel(text, page_);
        label->setWordWrap(true);
        form_->addRow(label);
    }

  private:
    QWidget* page_;
    QFormLayout* form_;
};

}  // namespace

// The widgets themselves are owned by the tab widget; this holds only the functions that point to
// them.
struct KivSettingsWindow::Pages {
    PageControls<KivCommonSettings> common;
    PageControls<KivConnectionSettings> connection;
    PageControls<KivMessagesSettings> messages;
    PageControls<KivContactsSettings> contacts;
    PageControls<KivNotificationsSettings> notifications;
    PageControls<KivAntispamSettings> antispam;
    PageControls<KivLanguageSettings> language;

    void build(QTabWidget* tabs, const KivTextLookup& text);
};

// Each block makes one page, in the order of ids, which needs at least seven entries. A control
// reaches the record only through add(): the builder's name string just sets the object name, and
// nothing checks that it matches the field.
void KivSettingsWindow::Pages::build(QTabWidget* tabs, const KivTextLookup& text) {
    const QStringList& ids = KivSettingsController::pageIdentifiers();
    {
        using R = KivCommonSettings;
        PageBuilder page(tabs, ids[0], text(lng::kSettingsPageCommon));
        // Box and number are bound to two separate fields, so the number is kept while the box is
        // off.
        auto [awayIdle, idleTime] =
            page.checkedNumber("awayWhenIdle", "idleTime", text(lng::kSettingsAwayIdle), 0, 65535);
        common.add(awayIdle, &R::awayWhenIdle);
        common.add(idleTime, &R::idleTime);
        common.add(page.check("awayWhenLock", text(lng::kSettingsAwayLock)), &R::awayWhenLock);
        common.add(page.check("awayWhenScreenSaver", text(lng::kSettingsAwaySaver)),
                   &R::awayWhenScreenSaver);
        common.add(page.check("autoStart", text(lng::kSettingsAutostart)), &R::autoStart);
        common.add(page.check("notifyAboutClient", text(lng::kSettingsSendInfo)),
                   &R::notifyAboutClient);
    }
    {
        using R = KivConnectionSettings;
        PageBuilder page(tabs, ids[1], text(lng::kSettingsPageConnection));
        // The stored value is the KivProxy constant, not the position, so reordering the items
        // changes only which one an unknown value shows.
        connection.add(page.choice("connProxy", text(lng::kSettingsProxy),
                                   {{text(lng::kSettingsProxyNone), KivProxyNone},
                                    {text(lng::kSettingsProxySocks4), KivProxySocks4},
                                    {text(lng::kSettingsProxySocks5), KivProxySocks5},
                                    {text(lng::kSettingsProxyHttp), KivProxyHttp},
                                    {text(lng::kSettingsProxyHttps), KivProxyHttps}}),
                       &R::connProxy);
        connection.add(page.text("connServer", text(lng::kSettingsProxyHost)), &R::connServer);
        connection.add(page.number("connPort", text(lng::kSettingsProxyPort), 0, 65535),
                       &R::connPort);
        connection.add(page.check("connAuth", text(lng::kSettingsProxyAuth)), &R::connAuth);
        connection.add(page.text("connUsername", text(lng::kSettingsProxyUser)), &R::connUsername);
        QLineEdit* password = page.text("connPassword", text(lng::kSettingsProxyPassword));
        // Only the display is masked; text() still returns what was typed, so the page reads the
        // password like its other text fields.
        password->setEchoMode(QLineEdit::Password);
        connection.add(password, &R::connPassword);
        page.note(text(lng::kSettingsConnectionNote));
    }
    {
        using R = KivMessagesSettings;
        PageBuilder page(tabs, ids[2], text(lng::kSettingsPageMessages));
        messages.add(page.check("msTabsInMessageWindow", text(lng::kSettingsTabs)),
                     &R::msTabsInMessageWindow);
        messages.add(page.check("msLoadHistoryInMessageWindow", text(lng::kSettingsLoadHistory)),
                     &R::msLoadHistoryInMessageWindow);
        messages.add(
            page.number("msLoadHistoryMessagesCount", text(lng::kSettingsHistoryCount), 1, 1000),
            &R::msLoadHistoryMessagesCount);
        messages.add(page.check("msSaveMessagesInArchive", text(lng::kSettingsSaveHistory)),
                     &R::msSaveMessagesInArchive);
        messages.add(page.check("msShowLastMessagesFirst", text(lng::kSettingsNewestFirst)),
                     &R::msShowLastMessagesFirst);
        messages.add(page.check("msNotifyAboutWriting", text(lng::kSettingsNotifyTyping)),
                     &R::msNotifyAboutWriting);
        messages.add(page.check("msOpenWindowOnMessage", text(lng::kSettingsOpenOnMessage)),
                     &R::msOpenWindowOnMessage);
        // The four boxes for sending keys are independent here; ticking one does not untick
        // another.
        messages.add(page.check("msUseEnterToSend", text(lng::kSettingsEnterSends)),
                     &R::msUseEnterToSend);
        messages.add(page.check("msUseEnterEnterToSend", text(lng::kSettingsEnterEnterSends)),
                     &R::msUseEnterEnterToSend);
        messages.add(page.check("msUseCommandEnterToSend", text(lng::kSettingsCtrlEnterSends)),
                     &R::msUseCommandEnterToSend);
        messages.add(page.check("msUseCommandSToSend", text(lng::kSettingsAltSSends)),
                     &R::msUseCommandSToSend);
        messages.add(
            page.check("msCloseWindowAfterMessageSent", text(lng::kSettingsCloseAfterSend)),
            &R::msCloseWindowAfterMessageSent);
        messages.add(page.check("msGraphicalSmiles", text(lng::kSettingsGraphicalSmiles)),
                     &R::msGraphicalSmiles);
    }
    {
        using R = KivContactsSettings;
        PageBuilder page(tabs, ids[3], text(lng::kSettingsPageContacts));
        contacts.add(page.check("csStayOnTop", text(lng::kSettingsStayOnTop)), &R::csStayOnTop);
        contacts.add(page.check("csOnlineContactsOnly", text(lng::kSettingsOnlineOnly)),
                     &R::csOnlineContactsOnly);
        contacts.add(page.check("csNoPhoto", text(lng::kSettingsNoPhoto)), &R::csNoPhoto);
        contacts.add(page.check("csSortByGroups", text(lng::kSettingsByGroups)),
                     &R::csSortByGroups);
        // Sorting by name and by status exclude each other; neither is allowed.
        QCheckBox* alphabetical =
            page.check("csSortAlphabetically", text(lng::kSettingsAlphabetical));
        QCheckBox* byStatus = page.check("csSortByStatus", text(lng::kSettingsByStatus));
        // Ticking one box unticks the other, whose own handler then gets false and does nothing,
        // so the two cannot call each other endlessly.
        QObject::connect(alphabetical, &QCheckBox::toggled, byStatus, [byStatus](bool on) {
            if (on) byStatus->setChecked(false);
        });
        QObject::connect(byStatus, &QCheckBox::toggled, alphabetical, [alphabetical](bool on) {
            if (on) alphabetical->setChecked(false);
        });
        // show() sets these in this order: a record with both fields true ticks the first, then
        // the second, which unticks the first, so sorting by status wins.
        contacts.add(alphabetical, &R::csSortAlphabetically);
        contacts.add(byStatus, &R::csSortByStatus);
        contacts.add(page.check("csStickyWindow", text(lng::kSettingsSticky)), &R::csStickyWindow);
    }
    {
        using R = KivNotificationsSettings;
        PageBuilder page(tabs, ids[4], text(lng::kSettingsPageNotices));
        notifications.add(page.choice("soundScheme", text(lng::kSettingsSounds),
                                      {{text(lng::kSettingsSoundsNone), 0},
                                       {text(lng::kSettingsSoundsBuiltIn), 1},
                                       {text(lng::kSettingsSoundsFiles), 2}}),
                          &R::soundScheme);
        notifications.add(page.text("pathNewMail", text(lng::kSettingsSoundMail)), &R::pathNewMail);
        notifications.add(page.text("pathIncomingAuthRequest", text(lng::kSettingsSoundAuth)),
                          &R::pathIncomingAuthRequest);
        notifications.add(page.text("pathIncomingMessage", text(lng::kSettingsSoundMessage)),
                          &R::pathIncomingMessage);
        notifications.add(page.text("pathOutgoing", text(lng::kSettingsSoundOutgoing)),
                          &R::pathOutgoing);
        notifications.add(page.text("pathBuzz", text(lng::kSettingsSoundBuzz)), &R::pathBuzz);
        notifications.add(page.check("notifyBirthday", text(lng::kSettingsBirthday)),
                          &R::notifyBirthday);
        notifications.add(
            page.check("notifyBirthdayEveryConnect", text(lng::kSettingsBirthdayConnect)),
            &R::notifyBirthdayEveryConnect);
        // The interval runs from 1 to 168 hours, a week.
        auto [everyHours, hours] =
            page.checkedNumber("notifyBirthdayEveryHours", "notifyBirthdayHours",
                               text(lng::kSettingsBirthdayHours), 1, 24 * 7);
        notifications.add(everyHours, &R::notifyBirthdayEveryHours);
        notifications.add(hours, &R::notifyBirthdayHours);
        notifications.add(
            page.number("notifyBirthdayDays", text(lng::kSettingsBirthdayDays), 1, 366),
            &R::notifyBirthdayDays);
        notifications.add(page.check("popupStatus", text(lng::kSettingsPopupStatus)),
                          &R::popupStatus);
        notifications.add(page.check("popupMessage", text(lng::kSettingsPopupMessage)),
                          &R::popupMessage);
        notifications.add(page.check("popupLetter", text(lng::kSettingsPopupLetter)),
                          &R::popupLetter);
    }
    {
        PageBuilder page(tabs, ids[5], text(lng::kSettingsPageAntispam));
        antispam.add(page.choice("antispamType", text(lng::kAntispamQuestion),
                                 {{text(lng::kSettingsAntispamIgnore), 0},
                                  {text(lng::kSettingsAntispamAsk), 1},
                                  {text(lng::kSettingsAntispamOpen), 2}}),
                     &KivAntispamSettings::type);
    }
    {
        PageBuilder page(tabs, ids[6], text(lng::kSettingsPageLanguage));
        // The numbers are what the record stores, so an existing language must keep its number
        // whatever its place in the list.
        language.add(page.choice("lngLanguage", text(lng::kSettingsLanguage),
                                 {{text(lng::kLanguageRussian), 0},
                                  {text(lng::kLanguageEnglish), 1},
                                  {text(lng::kLanguageUkrainian), 2},
                                  {text(lng::kLanguageUzbek), 3},
                                  {text(lng::kLanguageKazakh), 4}}),
                     &KivLanguageSettings::lngLanguage);
        page.note(text(lng::kSettingsLanguageNote));
    }
}

// The controller receives *this before the tabs and the problem label exist. Its constructor may
// keep the reference, but must not call back into the window yet.
KivSettingsWindow::KivSettingsWindow(KivSettingsController& settings, const KivLanguage& language,
                                     KivTextLookup text, QWidget* parent)
    : QWidget(parent, Qt::Window),
      text_(std::move(text)),
      pages_(std::make_unique<Pages>()),
      controller_(settings, language, *this) {
    setObjectName("settingsWindow");
    setWindowTitle(text_(lng::kSettingsTitle));
    setWindowIcon(KivAppIcon::icon());
    tabs_ = new QTabWidget(this);
    // Comes before currentChanged is connected: adding the first tab emits that signal, and
    // tabChosen() would then report a page change nobody made.
    pages_->build(tabs_, text_);
    problem_ = new QLabel(this);
    problem_->setObjectName("problem");
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00020"));
    problem_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(text_(lng::kButtonClose));
    // The button takes the same way as the window frame, through closeEvent(), so the controller
    // can refuse here too.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    connect(tabs_, &QTabWidget::currentChanged, this, &KivSettingsWindow::tabChosen);
    // A page that already holds a password is left alone; otherwise the whole page is refilled,
    // not just the password field.
    connect(&settings, &KivSettingsController::connectionSettingsChanged, this,
            [this](const KivConnectionSettings& live) {
                // The saved proxy password arrives after the window may be open.
                if (connectionPage().connPassword.isEmpty()) setConnectionPage(live);
            });
}

// Defined here, after Pages, because destroying the pages needs the full type.
KivSettingsWindow::~KivSettingsWindow() = default;

// Also serves a window that is already open, which is then brought to the front. open() runs
// first, so anything it fills in is there when the window appears.
void KivSettingsWindow::showWindow() {
    controller_.open();
    show();
    raise();
    activateWindow();
}

void KivSettingsWindow::tabChosen(int index) {
    // showPage() moves the tab itself, and the controller must not hear of that as a user's
    // choice.
    if (showingPage_) return;
    const QStringList& ids = KivSettingsController::pageIdentifiers();
    if (index < 0 || index >= ids.size()) return;
    // If the controller refuses the change, the problem text stays in view.
    if (controller_.pageChanged(ids[index])) problem_->hide();
}

void KivSettingsWindow::showPage(const QString& identifier) {
    int index = static_cast<int>(KivSettingsController::pageIdentifiers().indexOf(identifier));
    // An identifier that is not in the list gives -1 and leaves the window as it is.
    if (index < 0) return;
    // setCurrentIndex() emits currentChanged before it returns, so the flag covers just this call.
    // It is cleared here and not in tabChosen(), as no signal comes when the tab was already
    // current.
    showingPage_ = true;
    tabs_->setCurrentIndex(index);
    showingPage_ = false;
}

// The text stays until the controller accepts a page change or the window closes.
void KivSettingsWindow::showProblem(const QString& text) {
    problem_->setText(text);
    problem_->show();
}

void KivSettingsWindow::closeEvent(QCloseEvent* event) {
    // On a refusal the window and any problem text stay; the text is cleared only when closing
    // goes ahead, so it is gone the next time.
    if (!controller_.close()) {
        event->ignore();
        return;
    }
    problem_->hide();
    event->accept();
}

// Changing a box emits toggled as a click would, so the idle time is enabled or disabled to match.
void KivSettingsWindow::setCommonPage(const KivCommonSettings& s) {
    pages_->common.show(s);
}
// Called from the connectionSettingsChanged handler as well, so it may run while the window is
// open.
void KivSettingsWindow::setConnectionPage(const KivConnectionSettings& s) {
    pages_->connection.show(s);
}
void KivSettingsWindow::setMessagesPage(const KivMessagesSettings& s) {
    pages_->messages.show(s);
}
void KivSettingsWindow::setContactsPage(const KivContactsSettings& s) {
    pages_->contacts.show(s);
}
void KivSettingsWindow::setNotificationsPage(const KivNotificationsSettings& s) {
    pages_->notifications.show(s);
}
void KivSettingsWindow::setAntispamPage(const KivAntispamSettings& s) {
    pages_->antispam.show(s);
}
void KivSettingsWindow::setLanguagePage(const KivLanguageSettings& s) {
    pages_->language.show(s);
}

// Reads the widgets anew on each call, so the record holds whatever is on the page at that moment.
KivCommonSettings KivSettingsWindow::commonPage() const {
    return pages_->common.read();
}
KivConnectionSettings KivSettingsWindow::connectionPage() const {
    return pages_->connection.read();
}
KivMessagesSettings KivSettingsWindow::messagesPage() const {
    return pages_->messages.read();
}
KivContactsSettings KivSettingsWindow::contactsPage() const {
    return pages_->contacts.read();
}
// The hours are returned even when their box is off, since a disabled number keeps its value.
KivNotificationsSettings KivSettingsWindow::notificationsPage() const {
    return pages_->notifications.read();
}
KivAntispamSettings KivSettingsWindow::antispamPage() const {
    return pages_->antispam.read();
}
// Gives the value of the selected item, so a stored number outside the list does not come back.
KivLanguageSettings KivSettingsWindow::languagePage() const {
    return pages_->language.read();
}
