/*
 * Shows the controller's result model in a table and forwards clicks, selection and keys to the
 * controller. The way back is showState(), which reads the whole state again and applies it to the
 * table and buttons, so no handler here updates a button itself. Selection runs in both
 * directions, and comparing row numbers on each side stops the echo. The controller and its model
 * are only referenced and must outlive the window.
 */
#include "KivContactSearchResultsWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "string_numbers.h"

namespace {
constexpr int kShortRowHeight = 20;
// Leaves room for the 45 pixel icons set on the table; the short rows do not need it because their
// photo column is hidden.
constexpr int kFullRowHeight = 47;
constexpr int kPictureColumnWidth = 50;
}  // namespace

KivContactSearchResultsWindow::KivContactSearchResultsWindow(
    KivContactSearchResultsWindowController& controller, KivTextLookup text, QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller) {
    setObjectName("searchResults");
    setWindowTitle(text(lng::kResultsTitle));
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableView(this);
    // Comes before the column setup and the connections: the header has no sections to configure
    // until a model is set, and setModel() also creates the selection model connected below.
    table_->setModel(&controller_.model());
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setIconSize(QSize(45, 45));
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->horizontalHeader()->setSectionResizeMode(KivContactSearchResultsModel::email,
                                                     QHeaderView::Stretch);
    table_->setColumnWidth(KivContactSearchResultsModel::photo, kPictureColumnWidth);
    table_->setColumnWidth(KivContactSearchResultsModel::gender, 50);
    table_->setColumnWidth(KivContactSearchResultsModel::age, 60);
    // The focused table would otherwise handle keys itself before the window saw them; the filter
    // offers them to the controller first.
    table_->installEventFilter(this);
    layout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(text(lng::kResultsHelp), this);
    help->setFlat(true);
    profile_ = new QPushButton(text(lng::kResultsProfile), this);
    changeView_ = new QPushButton(text(lng::kResultsChangeView), this);
    changeView_->setCheckable(true);
    nextPage_ = new QPushButton(text(lng::kSearchNextPage), this);
    nextPage_->setObjectName("nextPage");
    add_ = new QPushButton(text(lng::kButtonAdd), this);
    add_->setObjectName("add");
    newSearch_ = new QPushButton(text(lng::kSearchNew), this);
    buttons->addWidget(help);
    buttons->addStretch();
    for (QPushButton* b : {profile_, changeView_, nextPage_, add_, newSearch_})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The column number is cast straight to the sort criterion, so the values of
    // KivSearchSortCriterion must follow the model's column order.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { controller_.sortButtonPressed(KivSearchSortCriterion(column)); });
    // When showState() selects the controller's row, this signal fires too; the comparison keeps
    // that from being reported back as a user's choice.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != controller_.selectedRow())
                    controller_.rowSelected(current.row());
            });
    // Passes the row under the mouse, while the profile button uses the row the controller holds
    // as selected.
    connect(table_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { controller_.anketaButtonPressed(index.row()); });
    connect(profile_, &QPushButton::clicked, this,
            [this] { controller_.anketaButtonPressed(controller_.selectedRow()); });
    // Checked means the full view with photos. clicked, unlike toggled, is not emitted by the
    // setChecked() in showState(), so updating the button does not switch the view again.
    connect(changeView_, &QPushButton::clicked, this,
            [this](bool on) { controller_.switchViewButtonPressed(on); });
    connect(nextPage_, &QPushButton::clicked, &controller_,
            &KivContactSearchResultsWindowController::more50ContactsButtonPressed);
    connect(add_, &QPushButton::clicked, &controller_,
            &KivContactSearchResultsWindowController::addContactButtonPressed);
    connect(newSearch_, &QPushButton::clicked, &controller_,
            &KivContactSearchResultsWindowController::searchAgainButtonPressed);
    connect(help, &QPushButton::clicked, &controller_,
            &KivContactSearchResultsWindowController::linkPressed);
    connect(&controller_, &KivContactSearchResultsWindowController::stateChanged, this,
            &KivContactSearchResultsWindow::showState);
    // Rows added to the model refresh the buttons and selection as well, even if stateChanged is
    // not emitted.
    connect(&controller_.model(), &QAbstractItemModel::rowsInserted, this,
            &KivContactSearchResultsWindow::showState);
    connect(&controller_, &KivContactSearchResultsWindowController::showRequested, this, [this] {
        show();
        raise();
    });
    // Hides rather than closes, so closeEvent() does not run and the controller is not asked for
    // permission to do what it requested.
    connect(&controller_, &KivContactSearchResultsWindowController::closeRequested, this,
            &QWidget::hide);
    showState();
}

// Safe to repeat at any time, since it derives everything from the controller's present state. The
// constructor calls it last, when all the widgets it touches exist.
void KivContactSearchResultsWindow::showState() {
    const bool shortRows = controller_.shortView();
    table_->setColumnHidden(KivContactSearchResultsModel::photo, shortRows);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(shortRows ? kShortRowHeight : kFullRowHeight);
    changeView_->setChecked(!shortRows);
    nextPage_->setEnabled(controller_.nextPageEnabled());
    newSearch_->setEnabled(controller_.newSearchEnabled());
    add_->setEnabled(controller_.addContactEnabled());
    // A negative selected row means no selection, and then there is no profile to open.
    profile_->setEnabled(!controller_.controlsDisabled() && controller_.selectedRow() >= 0);
    QHeaderView* header = table_->horizontalHeader();
    // A negative column means unsorted and hides the arrow. The table's own sorting is not
    // enabled, so setting the indicator only draws the arrow; the order of rows is the
    // controller's work.
    header->setSortIndicatorShown(controller_.sortColumn() >= 0);
    if (controller_.sortColumn() >= 0)
        header->setSortIndicator(controller_.sortColumn(), controller_.sortAscending()
                                                               ? Qt::AscendingOrder
                                                               : Qt::DescendingOrder);
    const int row = controller_.selectedRow();
    // Acts only if the table is on another row, so a refresh does not scroll away from where the
    // user is looking.
    if (row >= 0 && table_->currentIndex().row() != row) {
        table_->selectRow(row);
        table_->scrollTo(controller_.model().index(row, 1));
    }
}

// Returning true consumes the key; one the controller declines goes on to the table, which keeps
// its normal navigation.
bool KivContactSearchResultsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        controller_.keyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Receives keys that the focused child left unhandled. A key declined in the filter and ignored by
// the table arrives here too, so keyDown() can be asked twice about one press and should change
// nothing when it returns false.
void KivContactSearchResultsWindow::keyPressEvent(QKeyEvent* event) {
    if (!controller_.keyDown(event->key())) QWidget::keyPressEvent(event);
}

// The controller decides whether a close by the user goes through; a refusal leaves the window
// open.
void KivContactSearchResultsWindow::closeEvent(QCloseEvent* event) {
    if (controller_.windowShouldClose())
        event->accept();
    else
        event->ignore();
}
