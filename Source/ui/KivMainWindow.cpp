/*
 * Assembles the window from actions, a menu and a column of widgets, then forwards what happens in
 * it as signals. Actions come first because the tool bar and the icon refresh both use them. The
 * contact model is supplied later from outside, and its structural signals drive the expansion of
 * groups. The frame methods convert between the window's normal geometry and a rectangle that can
 * be stored, fitting it to the present screens on the way back.
 */
#include "KivMainWindow.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "KivAppIcon.h"
#include "KivContactItemDelegate.h"
#include "KivMailPanel.h"
#include "KivStatusButton.h"
#include "KivToolIcons.h"
#include "string_numbers.h"

KivMainWindow::KivMainWindow(KivTextLookup text, QWidget* parent)
    : QMainWindow(parent), text_(std::move(text)) {
    // The text lookup has been moved into text_ by now, so the member must be used from here on,
    // as the parameter is left moved-from.
    setObjectName("mainWindow");
    setWindowTitle(text_(lng::kMainWindowTitle));
    setWindowIcon(KivAppIcon::icon());
    buildActions();
    buildLayout();
    refreshIcons();
    // The first size follows the font: an average character width of 7 and a line height of 16
    // give 336 by 576.
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 48, metrics.height() * 36);
}

KivMainWindow::~KivMainWindow() = default;

void KivMainWindow::buildActions() {
    // One looked-up text serves as both label and tool tip. The window is the parent of each
    // action and so deletes it.
    auto make = [this](const char* name, int textNumber) {
        auto* action = new QAction(text_(textNumber), this);
        action->setObjectName(name);
        action->setToolTip(text_(textNumber));
        return action;
    };
    onlineOnly_ = make("onlineOnly", lng::kMainOnlineOnly);
    onlineOnly_->setCheckable(true);
    sortGroups_ = make("sortGroups", lng::kMainSortGroups);
    sortGroups_->setCheckable(true);
    antispam_ = make("antispam", lng::kMainAntispam);
    antispam_->setCheckable(true);
    settings_ = make("settings", lng::kMainSettings);
    settings_->setShortcut(QKeySequence::Preferences);
    search_ = make("searchContacts", lng::kSearchTitle);
    search_->setShortcut(QKeySequence::Find);
    historySearch_ = make("historySearch", lng::kHistorySearchAll);
    historySearch_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    signIn_ = make("signIn", lng::kMainSignIn);
    signOut_ = make("signOut", lng::kMainSignOut);
    about_ = make("about", lng::kMainAbout);
    // On macOS the menu role moves this entry into the application menu, whatever its place in the
    // list below; the same holds for quit_.
    about_->setMenuRole(QAction::AboutRole);
    quit_ = make("quit", lng::kMainQuit);
    quit_->setShortcut(QKeySequence::Quit);
    quit_->setMenuRole(QAction::QuitRole);

    QMenu* menu = menuBar()->addMenu(text_(lng::kMainWindowTitle));
    menu->addAction(signIn_);
    // The submenu is created empty; accountsMenu() hands it out for filling.
    accounts_ = menu->addMenu(text_(lng::kMainAccounts));
    accounts_->setObjectName("accountsMenu");
    menu->addAction(signOut_);
    menu->addSeparator();
    menu->addAction(search_);
    menu->addAction(historySearch_);
    menu->addAction(settings_);
    menu->addAction(about_);
    menu->addSeparator();
    menu->addAction(quit_);
}

void KivMainWindow::buildLayout() {
    auto* central = new QWidget(this);
    mailPanel_ = new KivMailPanel(central);
    mailPanel_->setAccessibleTexts(text_(lng::kMainMailPanel), text_(lng::kMainOwnPicture),
                                   text_(lng::kMainCheckMail));
    statusButton_ = new KivStatusButton(central);
    statusButton_->setAccessibleName(text_(lng::kMainStatusButton));
    connectionNote_ = new QLabel(central);
    connectionNote_->setObjectName("connectionNote");
    connectionNote_->setWordWrap(true);
    connectionNote_->setForegroundRole(QPalette::PlaceholderText);
    connectionNote_->setAccessibleName(text_(lng::kMainStatusButton));
    connectionNote_->setContentsMargins(6, 0, 6, 0);
    // A hidden widget takes no room in the layout, so the gap appears only once
    // setConnectionNote() gets a text.
    connectionNote_->hide();

    statusText_ = new QLineEdit(central);
    statusText_->setObjectName("statusText");
    statusText_->setAccessibleName(text_(lng::kMainStatusText));
    statusText_->setFrame(false);
    statusText_->setPlaceholderText(text_(lng::kStatusTextPlaceholder));

    filter_ = new QLineEdit(central);
    filter_->setObjectName("quickFilter");
    filter_->setPlaceholderText(text_(lng::kMainQuickFilter));
    filter_->setAccessibleName(text_(lng::kMainQuickFilter));
    filter_->setClearButtonEnabled(true);

    contacts_ = new QTreeView(central);
    contacts_->setObjectName("contactList");
    contacts_->setAccessibleName(text_(lng::kMainContactList));
    contacts_->setHeaderHidden(true);
    contacts_->setRootIsDecorated(true);
    contacts_->setIndentation(fontMetrics().height() / 2);
    // With no edit triggers a double click or key press opens no editor in the row, and activation
    // is reported through contactActivated instead.
    contacts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    contacts_->setSelectionMode(QAbstractItemView::SingleSelection);
    contacts_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contacts_->setFrameShape(QFrame::NoFrame);
    contacts_->setAnimated(false);
    delegate_ = new KivContactItemDelegate(contacts_);
    contacts_->setItemDelegate(delegate_);
    connect(contacts_, &QTreeView::activated, this, &KivMainWindow::contactActivated);

    auto* tools = new QToolBar(text_(lng::kMainToolbar), central);
    tools->setObjectName("listTools");
    tools->setAccessibleName(text_(lng::kMainToolbar));
    // Icons are 1.2 times the line height, so a height of 20 gives 24.
    tools->setIconSize(QSize(fontMetrics().height(), fontMetrics().height()) * 1.2);
    tools->addAction(onlineOnly_);
    tools->addAction(sortGroups_);
    tools->addAction(antispam_);
    // The expanding blank widget takes the spare width and pushes search and settings to the far
    // end of the bar.
    auto* spacer = new QWidget(tools);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(spacer);
    tools->addAction(search_);
    tools->addAction(settings_);
    // The tool bar creates its buttons itself when actions are added, so their accessible names
    // can only be set after that.
    for (QAction* action : tools->actions()) {
        if (QWidget* button = tools->widgetForAction(action))
            button->setAccessibleName(action->text());
    }

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(mailPanel_);
    layout->addWidget(statusButton_);
    layout->addWidget(connectionNote_);
    auto* statusTextRow = new QVBoxLayout;
    statusTextRow->setContentsMargins(8, 0, 6, 0);
    statusTextRow->addWidget(statusText_);
    layout->addLayout(statusTextRow);
    auto* filterRow = new QVBoxLayout;
    filterRow->setContentsMargins(6, 2, 6, 2);
    filterRow->addWidget(filter_);
    layout->addLayout(filterRow);
    // The list alone has a stretch factor, so it takes the extra height when the window grows.
    layout->addWidget(contacts_, 1);
    layout->addWidget(tools);
    setCentralWidget(central);

    // Each call links one pair, and together they chain status button, status text, filter and
    // contact list in that order.
    setTabOrder(statusButton_, statusText_);
    setTabOrder(statusText_, filter_);
    setTabOrder(filter_, contacts_);
}

// The icons are drawn for a given palette, so this runs once after the actions exist and again
// from changeEvent() on a palette change.
void KivMainWindow::refreshIcons() {
    const QPalette& colours = palette();
    onlineOnly_->setIcon(KivToolIcons::icon(KivToolIcons::Kind::onlineOnly, colours));
    sortGroups_->setIcon(KivToolIcons::icon(KivToolIcons::Kind::sortGroups, colours));
    antispam_->setIcon(KivToolIcons::icon(KivToolIcons::Kind::antispam, colours));
    settings_->setIcon(KivToolIcons::icon(KivToolIcons::Kind::settings, colours));
}

void KivMainWindow::setContactModel(QAbstractItemModel* model) {
    contacts_->setModel(model);
    // A null model just empties the view; there is nothing to expand or to connect to.
    if (!model) return;
    expandGroups();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        // An invalid parent means rows were added at the top level, that is, new groups. A contact
        // added inside a group does not trigger the expansion, so that group stays collapsed if
        // the user closed it.
        if (!parent.isValid()) expandGroups();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &KivMainWindow::expandGroups);
    connect(model, &QAbstractItemModel::layoutChanged, this, &KivMainWindow::expandGroups);
}

void KivMainWindow::expandGroups() {
    contacts_->expandAll();
}

void KivMainWindow::setConnectionNote(const QString& note) {
    connectionNote_->setText(note);
    connectionNote_->setVisible(!note.isEmpty());
}

QString KivMainWindow::connectionNote() const {
    return connectionNote_->text();
}

QRectF KivMainWindow::frame() const {
    // A maximised or full-screen window reports the geometry it would return to, so the stored
    // frame is not the size of the whole screen.
    return QRectF(isMaximized() || isFullScreen() ? normalGeometry() : geometry());
}

void KivMainWindow::restoreFrame(const QRectF& frame) {
    // Fractions are rounded outwards: a left edge of 10.4 with a width of 300 becomes 10 with a
    // width of 301.
    QRect wanted = frame.toAlignedRect();
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // The size is cut down before the centre is tested, because resizing keeps the top left
        // corner and so shifts the centre. With one screen of 1920 by 1040, a 400 by 600 frame at
        // 3000, 100 has its centre off screen and is moved to about 760, 220. A frame whose centre
        // is inside stays put, even if an edge sticks out.
        wanted.setSize(wanted.size().boundedTo(available.size()));
        if (!available.contains(wanted.center())) wanted.moveCenter(available.center());
    }
    setGeometry(wanted);
}

void KivMainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // The signal goes out while the close event is still being handled, so directly connected
    // slots run before Qt hides the window.
    emit closed();
}

void KivMainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) refreshIcons();
    QMainWindow::changeEvent(event);
}
