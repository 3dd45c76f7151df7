#include "KivHistoryWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include "KivHistoryWindowController.h"
#include "KivHtmlItemDelegate.h"
#include "KivLanguage.h"
#include "KivSearchResultsModel.h"

namespace {

enum Text {
    kAllText = 521,
    kReceivedText,
    kSentText,
    kFindText,
    kUpText,
    kDownText,
    kCaseText,
    kDeleteText,
    kDeleteAllText,
    kCopyText,
    kSendText,
    kSaveText,
    kSaveAllText,
    kSearchAllText,
};

}  // namespace

KivHistoryWindow::KivHistoryWindow(KivHistoryWindowController& controller,
                                   const KivLanguage& language, KivSearchResultsModel* results,
                                   QWidget* parent)
    : QWidget(parent), controller_(controller), resultsModel_(results) {
    setWindowTitle(controller_.title());
    auto* layout = new QVBoxLayout(this);
    if (resultsModel_) layout->addWidget(buildSearchAll(language));

    tabs_ = new QTabBar(this);
    for (int text : {kAllText, kReceivedText, kSentText}) tabs_->addTab(language.string(text));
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

    showList(controller_.shownList());
    controller_.setView(this);
    resize(900, 640);
}

KivHistoryWindow::~KivHistoryWindow() {
    controller_.setView(nullptr);
}

QWidget* KivHistoryWindow::buildSearchAll(const KivLanguage& language) {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    searchAll_ = new QLineEdit(box);
    searchAll_->setPlaceholderText(language.string(kSearchAllText));
    searchAll_->setClearButtonEnabled(true);
    layout->addWidget(searchAll_);
    results_ = new QTreeView(box);
    results_->setModel(resultsModel_);
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setHeaderHidden(true);
    results_->setItemDelegateForColumn(
        KivSearchResultsModel::TextColumn,
        new KivHtmlItemDelegate(KivSearchResultsModel::HighlightedTextRole, -1, QStringLiteral("X"),
                                results_));
    results_->header()->setStretchLastSection(true);
    results_->setColumnWidth(KivSearchResultsModel::ContactColumn, 170);
    results_->setColumnWidth(KivSearchResultsModel::TimeColumn, 120);
    results_->setMaximumHeight(220);
    results_->hide();
    layout->addWidget(results_);
    // Every key press asks again; the rows follow the newest answer.
    connect(searchAll_, &QLineEdit::textChanged, this, [this](const QString& text) {
        resultsModel_->setQuery(text);
        results_->setVisible(!text.trimmed().isEmpty());
    });
    connect(results_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        const KivSearchHit& hit = resultsModel_->hit(index.row());
        emit openMessageWanted(hit.contact, hit.record);
    });
    return box;
}

QWidget* KivHistoryWindow::buildFindBar(const KivLanguage& language) {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    find_ = new QLineEdit(bar);
    find_->setPlaceholderText(language.string(kFindText));
    auto* up = new QPushButton(language.string(kUpText), bar);
    auto* down = new QPushButton(language.string(kDownText), bar);
    caseSensitive_ = new QCheckBox(language.string(kCaseText), bar);
    layout->addWidget(find_, 1);
    layout->addWidget(up);
    layout->addWidget(down);
    layout->addWidget(caseSensitive_);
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
    const std::pair<int, void (KivHistoryWindowController::*)()> kButtons[] = {
        {kDeleteText, &KivHistoryWindowController::deletePressed},
        {kDeleteAllText, &KivHistoryWindowController::deleteAllPressed},
        {kCopyText, &KivHistoryWindowController::copyPressed},
        {kSendText, &KivHistoryWindowController::sendPressed},
        {kSaveText, &KivHistoryWindowController::savePressed},
        {kSaveAllText, &KivHistoryWindowController::saveAllPressed},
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
    controller_.setShownList(KivHistoryWindowController::List(list));
    rows_->setModel(&controller_.shownDataSource());
    connect(rows_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KivHistoryWindow::rowsSelectionChanged);
    selectRows(controller_.selectedRows(), controller_.selectedRows().value(0, -1));
}

void KivHistoryWindow::rowsSelectionChanged() {
    if (mirroring_) return;
    QList<int> rows;
    for (const QModelIndex& index : rows_->selectionModel()->selectedRows())
        rows.append(index.row());
    controller_.setSelection(rows);
}

void KivHistoryWindow::selectRows(const QList<int>& rows, int scrollTo) {
    QItemSelectionModel* selection = rows_->selectionModel();
    if (!selection) return;
    mirroring_ = true;
    selection->clearSelection();
    QAbstractItemModel* model = rows_->model();
    for (int row : rows) selection->select(model->index(row, 0), QItemSelectionModel::Select);
    if (scrollTo >= 0) {
        selection->setCurrentIndex(model->index(scrollTo, 0), QItemSelectionModel::NoUpdate);
        rows_->scrollTo(model->index(scrollTo, 0));
    }
    mirroring_ = false;
}

void KivHistoryWindow::setButtonsEnabled(bool enabled) {
    for (QPushButton* button : std::as_const(rowButtons_)) button->setEnabled(enabled);
}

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
    controller_.windowClosed();
    event->accept();
}
