/*
 * Joins a search field to a shared results model: each edit becomes the model's new query, and the
 * model's rows appear in a list that is hidden while the query is blank. A click on a row is
 * turned into a signal carrying the hit's contact and record, so whoever owns the panel decides
 * how to open the message.
 */
#include "KivHistorySearchPanel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include "KivHtmlItemDelegate.h"
#include "KivLanguage.h"
#include "KivSearchResultsModel.h"
#include "string_numbers.h"

KivHistorySearchPanel::KivHistorySearchPanel(KivSearchResultsModel& results,
                                             const KivLanguage& language, QWidget* parent)
    : QWidget(parent), results_(results) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(language.string(lng::kHistorySearchAll));
    field_->setClearButtonEnabled(true);
    layout->addWidget(field_);
    view_ = new QTreeView(this);
    view_->setModel(&results_);
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setHeaderHidden(true);
    // The sample "X" makes each row one line high. The view does not own a column delegate, so
    // passing view_ as parent is what frees it.
    view_->setItemDelegateForColumn(
        KivSearchResultsModel::TextColumn,
        new KivHtmlItemDelegate(KivSearchResultsModel::HighlightedTextRole, -1, QStringLiteral("X"),
                                view_));
    view_->header()->setStretchLastSection(true);
    view_->setColumnWidth(KivSearchResultsModel::ContactColumn, 170);
    view_->setColumnWidth(KivSearchResultsModel::TimeColumn, 120);
    // The model may hold a query before this panel exists, so the first visibility comes from the
    // model and not from the field.
    view_->setVisible(!results_.query().trimmed().isEmpty());
    layout->addWidget(view_, 1);
    // Every change asks again; the rows follow the newest answer.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        results_.setQuery(text);
        view_->setVisible(!text.trimmed().isEmpty());
    });
    connect(view_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        const KivSearchHit& hit = results_.hit(index.row());
        emit openMessageWanted(hit.contact, hit.record);
    });
}
