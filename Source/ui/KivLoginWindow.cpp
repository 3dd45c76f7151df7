/*
 * Shows the sign-in form and reports what the user does to a controller, which fills the fields
 * and drives the progress display. showProgress() switches the form between two modes: editable
 * when idle, or locked with a cancel button while a sign-in is under way. In the waiting state a
 * timer renews the progress text from the last progress received. The controller holds this window
 * as its view from the end of the constructor to the destructor.
 */
#include "KivLoginWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "KivAppIcon.h"
#include "KivSignInProgressText.h"
#include "string_numbers.h"

namespace {

// These names are used as link targets in fillLinks() and compared again when a link is activated,
// so they are identifiers and not addresses to open.
constexpr auto kRegisterLink = "register";
constexpr auto kForgotLink = "forgot";
constexpr auto kWhyLink = "why";

}  // namespace

KivLoginWindow::KivLoginWindow(KivLoginWindowController& controller, KivTextLookup text,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller), text_(std::move(text)) {
    setObjectName("loginWindow");
    setWindowTitle(text_(lng::kSignInTitle));
    setWindowIcon(KivAppIcon::icon());
    buildLayout();
    // Four refreshes a second, but only while showProgress() keeps the timer running.
    countdown_.setInterval(250);
    connect(&countdown_, &QTimer::timeout, this, &KivLoginWindow::refreshProgressText);
    // Set last, because the controller may call the view only once buildLayout() has created the
    // widgets.
    controller_.setView(this);
}

KivLoginWindow::~KivLoginWindow() {
    // Keeps the controller from calling a window that no longer exists.
    controller_.setView(nullptr);
}

void KivLoginWindow::buildLayout() {
    heading_ = new QLabel(text_(lng::kSignInHeading), this);
    QFont headingFont = heading_->font();
    // The heading scales with the user's font: 10 points become 14.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setBold(true);
    heading_->setFont(headingFont);
    auto* logo = new QLabel(this);
    logo->setPixmap(KivAppIcon::icon().pixmap(48, 48));
    logo->setAccessibleName(text_(lng::kMainWindowTitle));

    name_ = new QLineEdit(this);
    name_->setObjectName("login");
    name_->setAccessibleName(text_(lng::kSignInAccount));
    name_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhEmailCharactersOnly);
    domain_ = new QComboBox(this);
    domain_->setObjectName("domain");
    domain_->setAccessibleName(text_(lng::kSignInDomain));
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    password_->setAccessibleName(text_(lng::kSignInPassword));
    savePassword_ = new QCheckBox(text_(lng::kSignInSavePassword), this);
    savePassword_->setObjectName("savePassword");
    savePassword_->setAccessibleName(text_(lng::kSignInSavePassword));

    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName("progress");
    progressLabel_->setWordWrap(true);
    progressLabel_->setAccessibleName(text_(lng::kMainStatusButton));

    signIn_ = new QPushButton(text_(lng::kSignInButton), this);
    signIn_->setObjectName("signIn");
    signIn_->setDefault(true);
    signIn_->setAccessibleName(text_(lng::kSignInButton));
    cancel_ = new QPushButton(text_(lng::kButtonCancel), this);
    cancel_->setObjectName("cancel");
    cancel_->setAccessibleName(text_(lng::kButtonCancel));
    // A new window is idle, so there is nothing to cancel until showProgress() reports otherwise.
    cancel_->setVisible(false);

    links_ = new QLabel(this);
    links_->setObjectName("links");
    fillLinks();
    links_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    links_->setFocusPolicy(Qt::TabFocus);
    links_->setWordWrap(true);
    links_->setAccessibleName(text_(lng::kSignInRegister) + ", " +
                              text_(lng::kSignInForgotPassword) + ", " + text_(lng::kSignInWhy));

    auto* header = new QHBoxLayout;
    header->addWidget(logo);
    header->addWidget(heading_, 1);

    auto* account = new QHBoxLayout;
    account->addWidget(name_, 3);
    account->addWidget(domain_, 2);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* accountLabel = new QLabel(text_(lng::kSignInAccount), this);
    // The field of this row is a layout, which cannot be a label's buddy, so the label is tied to
    // the name field by hand.
    accountLabel->setBuddy(name_);
    form->addRow(accountLabel, account);
    auto* passwordLabel = new QLabel(text_(lng::kSignInPassword), this);
    passwordLabel->setBuddy(password_);
    form->addRow(passwordLabel, password_);
    // The empty label puts the check box in the column of the fields.
    form->addRow(QString(), savePassword_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(signIn_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addWidget(progressLabel_);
    layout->addLayout(buttons);
    layout->addStretch(1);
    layout->addWidget(links_);

    // Each call places its second widget right after its first, so the calls form a chain and must
    // stay in this order.
    setTabOrder(name_, domain_);
    setTabOrder(domain_, password_);
    setTabOrder(password_, savePassword_);
    setTabOrder(savePassword_, signIn_);
    setTabOrder(signIn_, cancel_);
    setTabOrder(cancel_, links_);

    connect(signIn_, &QPushButton::clicked, this, [this] { controller_.buttonLoginPressed(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { controller_.buttonCancelPressed(); });
    // Enter goes through the button's click(), which does nothing while the button is disabled. A
    // second Enter during a running sign-in therefore starts nothing.
    connect(name_, &QLineEdit::returnPressed, signIn_, &QPushButton::click);
    connect(password_, &QLineEdit::returnPressed, signIn_, &QPushButton::click);
    connect(links_, &QLabel::linkActivated, this, [this](const QString& target) {
        if (target == kRegisterLink)
            controller_.linkPressed(KivLoginWindowController::Link::registration);
        if (target == kForgotLink)
            controller_.linkPressed(KivLoginWindowController::Link::forgotPassword);
        if (target == kWhyLink) controller_.linkPressed(KivLoginWindowController::Link::why);
    });
    // The width follows the font: at an average of 7 pixels a character, the minimum is 364
    // pixels.
    setMinimumWidth(fontMetrics().averageCharWidth() * 52);
}

void KivLoginWindow::fillLinks() {
    // Links take the palette's link colour when the text is set, so a new
    // palette (the desktop turned dark) sets them again.
    const QString colour = palette().color(QPalette::Link).name();
    auto link = [&colour](const char* target, const QString& text) {
        // All three values are put in by one arg() call, so a percent sign followed by a digit in
        // a translated text is not taken for a placeholder. The visible text is escaped because
        // the label reads it as HTML.
        return QStringLiteral("<a style=\"color:%1\" href=\"%2\">%3</a>")
            .arg(colour, QLatin1String(target), text.toHtmlEscaped());
    };
    links_->setText(link(kRegisterLink, text_(lng::kSignInRegister)) + " · " +
                    link(kForgotLink, text_(lng::kSignInForgotPassword)) + " · " +
                    link(kWhyLink, text_(lng::kSignInWhy)));
}

void KivLoginWindow::changeEvent(QEvent* event) {
    // The palette can change before buildLayout() has made the links label, hence the check.
    if (event->type() == QEvent::PaletteChange && links_) fillLinks();
    QWidget::changeEvent(event);
}

// Gives the fields exactly as they stand, without trimming or checking them.
KivLoginFields KivLoginWindow::fields() const {
    return {name_->text(), password_->text(), domain_->currentText(), savePassword_->isChecked()};
}

void KivLoginWindow::setFields(const QString& name, const QStringList& domainEntries, int chosen,
                               const QString& password, bool savePassword) {
    name_->setText(name);
    // Cleared first, because addItems() appends and would leave the earlier domains in the list.
    domain_->clear();
    domain_->addItems(domainEntries);
    // A negative choice selects the first entry, so -1 and 0 have the same result.
    domain_->setCurrentIndex(chosen < 0 ? 0 : chosen);
    password_->setText(password);
    savePassword_->setChecked(savePassword);
}

void KivLoginWindow::showProgress(const KivSignInProgress& progress) {
    // A copy is kept because the timer builds the text again later, when the caller's object may
    // be gone.
    progress_ = progress;
    const bool idle = progress.state == KivSignInProgress::State::idle;
    setEditable(idle);
    cancel_->setVisible(!idle);
    // The timer runs in the waiting state alone. Each other state stops it, and the single refresh
    // below is enough for them.
    if (progress.state == KivSignInProgress::State::waiting) {
        countdown_.start();
    } else {
        countdown_.stop();
    }
    refreshProgressText();
}

QString KivLoginWindow::progressText() const {
    return progressLabel_->text();
}

void KivLoginWindow::refreshProgressText() {
    const QString text = kivSignInProgressText(progress_, text_);
    progressLabel_->setText(text);
    // An empty text hides the label, so it takes no room in the layout.
    progressLabel_->setVisible(!text.isEmpty());
}

// The sign-in button is locked together with the fields, which also blocks Enter in them. The
// cancel button is left out, as it has to work while the rest is locked.
void KivLoginWindow::setEditable(bool editable) {
    name_->setEnabled(editable);
    domain_->setEnabled(editable);
    password_->setEnabled(editable);
    savePassword_->setEnabled(editable);
    signIn_->setEnabled(editable);
}

void KivLoginWindow::showWindow() {
    show();
    raise();
    activateWindow();
    // The cursor goes to the first thing still to be typed: the name if it is empty, otherwise the
    // password. While a sign-in locks the password field, the focus stays where it is.
    if (name_->text().isEmpty()) {
        name_->setFocus();
    } else if (password_->isEnabled()) {
        password_->setFocus();
    }
}

void KivLoginWindow::hideWindow() {
    hide();
}

bool KivLoginWindow::isWindowVisible() const {
    return isVisible();
}

void KivLoginWindow::closeEvent(QCloseEvent* event) {
    // Closing the window takes the same path as the cancel button, and does so when idle too, so
    // the controller's method must cope with a call when no sign-in is running.
    controller_.buttonCancelPressed();
    event->accept();
}
