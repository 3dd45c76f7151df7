/*
 * Builds the history browser and passes its input to the controller, which decides what is listed,
 * selected and enabled. A tab change goes through showList(), which swaps the list's model and
 * restores the selection the controller holds for it. Selection travels both ways: the user's goes
 * to the controller by rowsSelectionChanged(), the controller's comes back by selectRows(), and
 * mirroring_ keeps the second from setting off the first. The controller knows this window as its
 * view from the end of the constructor until the destructor.
 */
#include "KivHistoryWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include "KivHistorySearchPanel.h"
#include "KivHistoryWindowController.h"
#include "KivHtmlItemDelegate.h"
#include "KivLanguage.h"
#include "string_numbers.h"

KivHistoryWindow::KivHistoryWindow(KivHistoryWindowController& controller,
                                   const KivLanguage& language, KivSearchResultsModel* results,
                                   QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setWindowTitle(controller_.title());
    auto* layout = new QVBoxLayout(this);
    if (results) {
        search_ = new KivHistorySearchPanel(*results, language, this);
        search_->resultsView().setMaximumHeight(220);
        connect(search_, &KivHistorySearchPanel::openMessageWanted, this,
                &KivHistoryWindow::openMessageWanted);
        layout->addWidget(search_);
    }

    tabs_ = new QTabBar(this);
    for (lng::StringNumber text : {lng::kHistoryAll, lng::kHistoryReceived, lng::kHistorySent})
        tabs_->addTab(language.string(text));
    // Connected only after the tabs are added: the first tab added becomes current and emits
    // currentChanged, which would run showList() while rows_ is still null.
    connect(tabs_, &QTabBar::currentChanged, this, &KivHistoryWindow::showList);
    layout->addWidget(tabs_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    rows_ = new QListView(splitter);
    rows_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rows_->setUniformItemSizes(true);
    rows_->setAlternatingRowColors(true);
    // Rows show the header and two lines of the text.
    rows_->setItemDelegate(new KivHtmlItemDelegate(
        KivTableDataSource::BriefMessageRole, -1,
        QStringLiteral("<span style=\"font-weight:bold; font-size:12pt\">X</span><br/>X<br/>X"),
        rows_));
    pane_ = new QTextEdit(splitter);
    pane_->setReadOnly(true);
    pane_->setDocument(controller_.messagePane());
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);
    layout->addWidget(buildFindBar(language));
    layout->addWidget(buildButtons(language));

    // No tab change has been reported since the connection was made, so the first list is filled
    // by hand.
    showList(controller_.shownList());
    // Comes after the widgets are built, because the controller's calls use rows_ and rowButtons_.
    controller_.setView(this);
    resize(900, 640);
}

KivHistoryWindow::~KivHistoryWindow() {
    // The controller can outlive the window and must not keep a pointer to it.
    controller_.setView(nullptr);
}

QWidget* KivHistoryWindow::buildFindBar(const KivLanguage& language) {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    find_ = new QLineEdit(bar);
    find_->setPlaceholderText(language.string(lng::kHistoryFind));
    auto* up = new QPushButton(language.string(lng::kHistoryFindUp), bar);
    auto* down = new QPushButton(language.string(lng::kHistoryFindDown), bar);
    caseSensitive_ = new QCheckBox(language.string(lng::kHistoryMatchCase), bar);
    layout->addWidget(find_, 1);
    layout->addWidget(up);
    layout->addWidget(down);
    layout->addWidget(caseSensitive_);
    // The connections below copy this lambda, since the local variable is gone when a button is
    // clicked. It captures only the window and reads the field and the check box at the moment of
    // the search.
    auto search = [this](bool forward) {
        controller_.search(find_->text(), forward, caseSensitive_->isChecked());
    };
    connect(up, &QPushButton::clicked, this, [search] { search(false); });
    connect(down, &QPushButton::clicked, this, [search] { search(true); });
    connect(find_, &QLineEdit::returnPressed, this, [search] { search(true); });
    return bar;
}

QWidget* KivHistoryWindow::buildButtons(const KivLanguage& language) {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order of the entries is the order of the buttons from left to right. A new action needs
    // only a label and a controller method without arguments.
    const std::pair<lng::StringNumber, void (KivHistoryWindowController::*)()> kButtons[] = {
        {lng::kHistoryDelete, &KivHistoryWindowController::deletePressed},
        {lng::kHistoryDeleteAll, &KivHistoryWindowController::deleteAllPressed},
        {lng::kHistoryCopy, &KivHistoryWindowController::copyPressed},
        {lng::kHistorySend, &KivHistoryWindowController::sendPressed},
        {lng::kHistorySave, &KivHistoryWindowController::savePressed},
        {lng::kHistorySaveAll, &KivHistoryWindowController::saveAllPressed},
    };
    for (const auto& [text, action] : kButtons) {
        auto* button = new QPushButton(language.string(text), bar);
        connect(button, &QPushButton::clicked, &controller_, action);
        layout->addWidget(button);
        rowButtons_.append(button);
    }
    layout->addStretch(1);
    return bar;
}

void KivHistoryWindow::showList(int list) {
    // The tab index is cast straight to the list type, so the order in which the constructor adds
    // the tabs must match the values of that enum.
    controller_.setShownList(KivHistoryWindowController::List(list));
    rows_->setModel(&controller_.shownDataSource());
    // A new model brings a new selection model with it, so the connection made for the previous
    // list does not cover this one.
    connect(rows_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KivHistoryWindow::rowsSelectionChanged);
    // Scrolls to the first selected row. With nothing selected, value(0, -1) gives -1, which
    // selectRows() takes as no scrolling.
    selectRows(controller_.selectedRows(), controller_.selectedRows().value(0, -1));
}

void KivHistoryWindow::rowsSelectionChanged() {
    // These changes come from selectRows(), so the controller knows them already. Reporting them
    // would send it half-built selections, beginning with the empty one.
    if (mirroring_) return;
    QList<int> rows;
    for (const QModelIndex& index : rows_->selectionModel()->selectedRows())
        rows.append(index.row());
    controller_.setSelection(rows);
}

void KivHistoryWindow::selectRows(const QList<int>& rows, int scrollTo) {
    QItemSelectionModel* selection = rows_->selectionModel();
    // There is no selection model until showList() has set a model.
    if (!selection) return;
    mirroring_ = true;
    selection->clearSelection();
    QAbstractItemModel* model = rows_->model();
    for (int row : rows) selection->select(model->index(row, 0), QItemSelectionModel::Select);
    if (scrollTo >= 0) {
        // NoUpdate moves the current row without touching the selection. For rows {4, 7} and
        // scrollTo 4, both stay selected and the keyboard continues from row 4.
        selection->setCurrentIndex(model->index(scrollTo, 0), QItemSelectionModel::NoUpdate);
        rows_->scrollTo(model->index(scrollTo, 0));
    }
    mirroring_ = false;
}

void KivHistoryWindow::setButtonsEnabled(bool enabled) {
    for (QPushButton* button : std::as_const(rowButtons_)) button->setEnabled(enabled);
}

// Returns at once; the answer comes later through done, with the chosen path, or with an empty
// string if the user cancels. Both connections have this window as context, so done is not called
// once the window is destroyed.
void KivHistoryWindow::askSaveFileName(const QString& title, const QString& proposedPath,
                                       std::function<void(const QString&)> done) {
    auto* dialog = new QFileDialog(this, title, proposedPath, QStringLiteral("HTML (*.html)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(proposedPath);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [done](const QString& path) { done(path); });
    connect(dialog, &QFileDialog::rejected, this, [done] { done(QString()); });
    dialog->open();
}

void KivHistoryWindow::closeEvent(QCloseEvent* event) {
    // The controller is told while the window still exists, and the close is then accepted in any
    // case.
    controller_.windowClosed();
    event->accept();
}
