/*
 * A fixed-height strip with one bold label; the label's text is the only store, so caption() reads
 * back what setCaption() wrote.
 */
#include "KivCaptionView.h"

#include <QHBoxLayout>
#include <QLabel>

KivCaptionView::KivCaptionView(QWidget* parent) : QWidget(parent), text_(new QLabel) {
    setFixedHeight(kHeight);
    // Plain text keeps markup in an alias from being rendered.
    text_->setTextFormat(Qt::PlainText);
    QFont bold = text_->font();
    bold.setBold(true);
    text_->setFont(bold);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(text_, 1);
}

void KivCaptionView::setCaption(const QString& caption) {
    text_->setText(caption);
}

QString KivCaptionView::caption() const {
    return text_->text();
}
