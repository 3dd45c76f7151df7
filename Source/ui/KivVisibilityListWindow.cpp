/*
 * Builds the window around one table and one model that serve all three pages. The tab bar only
 * selects: showPage() changes the description and tells the model which page to present, while
 * removal goes straight to the model's deleteChecked(). The model is neither copied nor owned, so
 * it must outlive the window.
 */
#include "KivVisibilityListWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "KivVisibilityListModel.h"

KivVisibilityListWindow::KivVisibilityListWindow(KivVisibilityListModel& model,
                                                 const KivTextLookup& text, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(model),
      text_(text),
      tabs_(new QTabBar(this)),
      description_(new QLabel(this)),
      table_(new QTableView(this)) {
    setWindowTitle(text_(610));
    // The tab order is the page number: it must match the descriptions in showPage() and the
    // model's pages.
    for (uint16_t label : {611, 612, 613}) tabs_->addTab(text_(label));
    description_->setWordWrap(true);
    table_->setModel(&model_);
    // Rows keep the contact list's order until a heading is clicked.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's indicator, so the indicator has to be cleared
    // first.
    table_->setSortingEnabled(true);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    model_.setHeadings(text_(614), text_(615));
    // The text is escaped so that a character such as < or & in it shows as itself and isn't read
    // as markup.
    auto* help =
        new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text_(620).toHtmlEscaped()), this);
    auto* drag = new QLabel(text_(616), this);
    auto* remove = new QPushButton(text_(17), this);
    auto* close = new QPushButton(text_(4), this);
    connect(help, &QLabel::linkActivated, this, &KivVisibilityListWindow::helpRequested);
    connect(remove, &QPushButton::clicked, this, [this] { model_.deleteChecked(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(tabs_, &QTabBar::currentChanged, this, &KivVisibilityListWindow::showPage);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(description_);
    layout->addWidget(table_);
    layout->addWidget(drag);
    layout->addLayout(buttons);
    resize(460, 380);
    // The first tab became current before currentChanged was connected, so the first page is set
    // up by hand.
    showPage(0);
}

void KivVisibilityListWindow::showPage(int page) {
    static const uint16_t descriptions[] = {617, 618, 619};
    // The index is clamped because a tab bar reports -1 when it has no current tab; that shows
    // text 617.
    description_->setText(text_(descriptions[qBound(0, page, 2)]));
    model_.setPage(page);
}
