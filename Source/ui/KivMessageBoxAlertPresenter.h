// Answers the logic's alerts with window-modal message boxes above the main
// window, one at a time: an alert asked while another is open waits its turn.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>

#include "KivAlertPresenter.h"

#include <QMessageBox>

class KivMessageBoxAlertPresenter : public QObject, public KivAlertPresenter {
    Q_OBJECT

  public:
    explicit KivMessageBoxAlertPresenter(QObject* parent = nullptr);
    ~KivMessageBoxAlertPresenter() override;

    // The window the alerts sit on; none: application-modal boxes.
    void setParentWindow(QWidget* window);
    void present(const KivAlert& alert, std::function<void(const KivAlertAnswer&)> done) override;

    // The box on screen, if any (tests answer it).
    QMessageBox* currentBox() const { return box_; }

  private:
    struct Pending {
        KivAlert alert;
        std::function<void(const KivAlertAnswer&)> done;
    };
    void showNext();

    QPointer<QWidget> parentWindow_;
    QPointer<QMessageBox> box_;
    std::deque<Pending> queue_;
};
