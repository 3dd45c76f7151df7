/*
 * Presents the controller's list of messages beside its text pane, with a search bar above and
 * action buttons below. User input is passed to the controller, and its changed signal makes
 * showController() copy the selection and button states back into the widgets. Because that
 * copying itself triggers selection signals, a flag separates changes made by the code from those
 * made by the user. The controller is held by reference and must outlive the window.
 */
#include "KivAntispamWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "KivAntispamWindowController.h"
#include "KivHtmlItemDelegate.h"
#include "KivTableDataSource.h"

namespace {
// Numbers passed to the text lookup for the captions and the tooltip.
constexpr uint16_t kTitle = 760, kSearchTitle = 530, kUp = 531, kDown = 532, kCase = 533;
constexpr uint16_t kSearch = 534, kAdd = 19, kDetails = 24, kReport = 12, kDelete = 524;
constexpr uint16_t kDeleteAll = 525, kCopy = 529, kSettingsLink = 761, kSettingsTip = 764;
}  // namespace

KivAntispamWindow::KivAntispamWindow(KivAntispamWindowController& controller,
                                     const KivTextLookup& text, QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller) {
    setWindowTitle(text(kTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildSearchBar(text));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    rows_ = new QListView(splitter);
    rows_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the view measure one row and use that size for the rest, so rows of differing height
    // would be drawn wrongly.
    rows_->setUniformItemSizes(true);
    rows_->setAlternatingRowColors(true);
    rows_->setItemDelegate(new KivHtmlItemDelegate(
        KivTableDataSource::BriefMessageRole, -1,
        QStringLiteral("<span style=\"font-weight:bold; font-size:12pt\">X</span><br/>X<br/>X"),
        rows_));
    rows_->setModel(&controller_.dataSource());
    pane_ = new QTextEdit(splitter);
    pane_->setReadOnly(true);
    // The pane shows the controller's document itself, so changes made to that document appear
    // without being copied here.
    pane_->setDocument(controller_.messagePane());
    // The rows get the wider side: a long date and sender stay on one line.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // The starting widths. Extra space is then shared 3 to 2, so widening the window by 100 pixels
    // gives the rows about 60 of them.
    splitter->setSizes({460, 300});
    layout->addWidget(splitter, 1);
    layout->addWidget(buildButtons(text));

    // setModel() creates a new selection model, so this connection has to come after it and would
    // have to be made again if the model were replaced.
    connect(rows_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KivAntispamWindow::rowsSelectionChanged);
    connect(&controller_, &KivAntispamWindowController::changed, this,
            &KivAntispamWindow::showController);
    resize(780, 460);
    // Brings the widgets in line with a controller that may already hold a selection.
    showController();
}

QWidget* KivAntispamWindow::buildSearchBar(const KivTextLookup& text) {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(text(kSearchTitle), bar));
    search_ = new QLineEdit(bar);
    row->addWidget(search_, 1);
    // Radio buttons with the same parent exclude each other, so keeping only this one is enough:
    // when it is off, the search goes down.
    up_ = new QRadioButton(text(kUp), bar);
    auto* down = new QRadioButton(text(kDown), bar);
    down->setChecked(true);
    row->addWidget(up_);
    row->addWidget(down);
    caseSensitive_ = new QCheckBox(text(kCase), bar);
    row->addWidget(caseSensitive_);
    auto* find = new QPushButton(text(kSearch), bar);
    row->addWidget(find);
    auto run = [this] {
        // The direction is passed as 1 for up and 2 for down. The button and the Enter key share
        // this code.
        controller_.search(search_->text(), up_->isChecked() ? 1 : 2, caseSensitive_->isChecked());
    };
    connect(find, &QPushButton::clicked, this, run);
    connect(search_, &QLineEdit::returnPressed, this, run);
    return bar;
}

QWidget* KivAntispamWindow::buildButtons(const KivTextLookup& text) {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Creates a button, wires it and records it in the list that showController() enables or
    // disables as a group. A button added another way would miss that.
    auto add = [&](uint16_t title, auto action) {
        auto* button = new QPushButton(text(title), bar);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, action);
        actions_.append(button);
        return button;
    };
    // These two are also kept by name because they follow a further condition of their own.
    addContact_ = add(kAdd, [this] { controller_.buttonAddContactPressed(); });
    details_ = add(kDetails, [this] { controller_.buttonDetailsPressed(); });
    add(kReport, [this] { controller_.buttonReportSpamPressed(); });
    add(kDelete, [this] { controller_.buttonDeletePressed(); });
    add(kDeleteAll, [this] { controller_.buttonDeleteAllPressed(); });
    add(kCopy, [this] {
        const QString copied = controller_.copyText();
        // An empty result leaves the clipboard's present contents alone.
        if (!copied.isEmpty()) QApplication::clipboard()->setText(copied);
    });
    row->addStretch(1);
    auto* settings = new QLabel(
        QStringLiteral("<a href=\"settings\">%1</a>").arg(text(kSettingsLink).toHtmlEscaped()),
        bar);
    settings->setToolTip(text(kSettingsTip));
    // The label does not open the link by itself; a click is only passed on as this window's own
    // signal.
    connect(settings, &QLabel::linkActivated, this, &KivAntispamWindow::settingsWanted);
    row->addWidget(settings);
    return bar;
}

void KivAntispamWindow::showController() {
    // Clearing and each select() below can emit selectionChanged. With rows 2 and 5 to show, the
    // first signal would otherwise report an empty selection to the controller and overwrite the
    // one being shown.
    showing_ = true;
    QItemSelectionModel* selection = rows_->selectionModel();
    selection->clearSelection();
    QAbstractItemModel* model = rows_->model();
    for (int row : controller_.selection())
        selection->select(model->index(row, 0), QItemSelectionModel::Select);
    // Scrolls to the first entry of the controller's list, which brings a row selected from code
    // into view.
    if (!controller_.selection().isEmpty())
        rows_->scrollTo(model->index(controller_.selection().first(), 0));
    for (QPushButton* button : std::as_const(actions_))
        button->setEnabled(controller_.buttonsEnabled());
    // Must follow the loop, which sets these two buttons as well; in the other order the general
    // state would replace the narrower one.
    addContact_->setEnabled(controller_.singleSenderActionsEnabled());
    details_->setEnabled(controller_.singleSenderActionsEnabled());
    showing_ = false;
}

void KivAntispamWindow::rowsSelectionChanged() {
    if (showing_) return;
    QList<int> rows;
    // The rows come in the selection model's order, which is not necessarily ascending.
    // Deselecting everything passes an empty list on.
    for (const QModelIndex& index : rows_->selectionModel()->selectedRows())
        rows.append(index.row());
    controller_.setSelection(rows);
}
