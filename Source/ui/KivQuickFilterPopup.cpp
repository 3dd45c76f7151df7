/*
 * Connects a search field, a filter model and a floating list that opens below the field. Typed
 * text goes to the filter, and the filter's signals open or close the window, move the selection
 * and switch the no-match label. Keys are caught by an event filter on the field, since the list
 * does not take the focus.
 */
#include "KivQuickFilterPopup.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include "KivHtmlItemDelegate.h"
#include "KivQuickFilter.h"

KivQuickFilterPopup::KivQuickFilterPopup(QLineEdit& field, QWidget& below, KivQuickFilter& filter,
                                         const QString& nothingText, QObject* parent)
    : QObject(parent),
      field_(field),
      below_(below),
      filter_(filter),
      window_(new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)),
      list_(new QListView(window_)),
      nothing_(new QLabel(nothingText, window_)) {
    // Together with the no-focus policies below, this keeps the keyboard in the field; a FocusOut
    // there would close the list at once.
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setFocusPolicy(Qt::NoFocus);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setModel(&filter_);
    list_->setItemDelegate(new KivHtmlItemDelegate(KivQuickFilter::RowHtmlRole, -1, {}, list_));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(nothing_);
    layout->addWidget(list_);

    // textEdited reports only the user's edits, so text set by the program starts no search.
    connect(&field_, &QLineEdit::textEdited, &filter_, &KivQuickFilter::search);
    connect(&filter_, &KivQuickFilter::openChanged, this, &KivQuickFilterPopup::showOpen);
    connect(&filter_, &QAbstractItemModel::modelReset, this,
            [this] { nothing_->setVisible(filter_.rowCount() == 0); });
    connect(&filter_, &KivQuickFilter::selectionChanged, this,
            [this](int row) { list_->setCurrentIndex(filter_.index(row)); });
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { filter_.selectRow(index.row()); });
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        filter_.selectRow(index.row());
        filter_.openSelected();
    });
    field_.installEventFilter(this);
}

KivQuickFilterPopup::~KivQuickFilterPopup() {
    // The window has no parent, so it must be deleted here; the list and the label go with it.
    delete window_;
}

void KivQuickFilterPopup::place() {
    const QPoint origin = field_.mapToGlobal(QPoint(0, field_.height()));
    // Half the height of below_, kept between 60 and 320: 500 gives 250, 1000 gives 320 and 100
    // gives 60.
    window_->setGeometry(origin.x(), origin.y(), qMax(below_.width(), field_.width()),
                         qMin(320, qMax(60, below_.height() / 2)));
}

void KivQuickFilterPopup::showOpen(bool open) {
    if (!open) {
        window_->hide();
        return;
    }
    place();
    window_->show();
}

bool KivQuickFilterPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &field_) return false;
    // The field still needs this event itself, hence false.
    if (event->type() == QEvent::FocusOut) {
        filter_.close();
        return false;
    }
    // While the list is closed the field keeps its keys.
    if (event->type() != QEvent::KeyPress || !filter_.isOpen()) return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageDown:
            filter_.selectLast();
            return true;
        case Qt::Key_PageUp:
            filter_.selectFirst();
            return true;
        case Qt::Key_Down:
            filter_.selectNext();
            return true;
        case Qt::Key_Up:
            filter_.selectPrev();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            filter_.openSelected();
            filter_.close();
            // This brings a FocusOut back through this filter and so a second close().
            field_.clearFocus();
            return true;
        default:
            return false;
    }
}
