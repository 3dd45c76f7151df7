/*
 * Queues alerts and shows them as message boxes without blocking the caller. A request goes into
 * the queue and is shown at once if box_ is null; when a box finishes, its answer goes to the
 * callback and the next request is taken from the queue. The callback therefore runs later, from
 * the event loop, and not inside present().
 */
#include "KivMessageBoxAlertPresenter.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "KivMainThread.h"

namespace {

QMessageBox::Icon iconFor(KivAlert::Style style) {
    switch (style) {
        case KivAlert::Style::informational:
            return QMessageBox::Information;
        case KivAlert::Style::warning:
            return QMessageBox::Warning;
        case KivAlert::Style::critical:
            return QMessageBox::Critical;
    }
    // Reached only if the style holds a value outside the listed ones.
    return QMessageBox::Warning;
}

}  // namespace

KivMessageBoxAlertPresenter::KivMessageBoxAlertPresenter(QObject* parent) : QObject(parent) {}

KivMessageBoxAlertPresenter::~KivMessageBoxAlertPresenter() {
    // The finished handler is bound to this object, so a box still open now gives no answer, and
    // callbacks still queued are dropped uncalled.
    if (box_) box_->deleteLater();
}

void KivMessageBoxAlertPresenter::setParentWindow(QWidget* window) {
    parentWindow_ = window;
}

void KivMessageBoxAlertPresenter::present(const KivAlert& alert,
                                          std::function<void(const KivAlertAnswer&)> done) {
    assertMainThread();
    queue_.push_back({alert, std::move(done)});
    if (!box_) showNext();
}

void KivMessageBoxAlertPresenter::showNext() {
    if (queue_.empty()) return;
    Pending pending = std::move(queue_.front());
    queue_.pop_front();

    // A parent that is hidden or already destroyed is not used; the QPointer turns null by itself
    // in the second case.
    QWidget* parent = parentWindow_ && parentWindow_->isVisible() ? parentWindow_.data() : nullptr;
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("alert");
    box->setIcon(iconFor(pending.alert.style));
    box->setWindowTitle(pending.alert.title);
    box->setText(pending.alert.title);
    box->setInformativeText(pending.alert.text);
    box->setAccessibleName(pending.alert.title);
    box->setAccessibleDescription(pending.alert.text);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

    // Titles past the third are ignored, and an empty list still gets one button so the box can be
    // answered. Position sets the role: first accepts, second rejects, third is destructive.
    QStringList titles = pending.alert.buttons.mid(0, 3);
    if (titles.isEmpty()) titles << QStringLiteral("OK");
    std::vector<QAbstractButton*> buttons;
    for (int i = 0; i < titles.size(); ++i) {
        const auto role = i == 0   ? QMessageBox::AcceptRole
                          : i == 1 ? QMessageBox::RejectRole
                                   : QMessageBox::DestructiveRole;
        QPushButton* button = box->addButton(titles.at(i), role);
        button->setAccessibleName(titles.at(i));
        buttons.push_back(button);
    }
    box->setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    if (!pending.alert.checkBoxText.isEmpty()) {
        auto* check = new QCheckBox(pending.alert.checkBoxText, box);
        check->setChecked(pending.alert.checkBoxChecked);
        check->setAccessibleName(pending.alert.checkBoxText);
        box->setCheckBox(check);
    }

    auto done =
        std::make_shared<std::function<void(const KivAlertAnswer&)>>(std::move(pending.done));
    connect(box, &QMessageBox::finished, this, [this, box, buttons, done](int) {
        KivAlertAnswer answer;
        // The answer is the button's position in the list, so the second title gives 1; -1 remains
        // when no listed button was recorded as clicked.
        answer.button = -1;
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (box->clickedButton() == buttons[i]) answer.button = static_cast<int>(i);
        }
        answer.checkBoxChecked = box->checkBox() && box->checkBox()->isChecked();
        box_ = nullptr;
        if (*done) (*done)(answer);
        showNext();
    });
    box_ = box;
    box->open();
}
