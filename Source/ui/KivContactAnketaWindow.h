// A user's profile: picture, facts, status and client, the profile's phones
// and the owner's extra phones, laid out for KivContactAnketaWindowController.
#pragma once

#include <QWidget>

#include "KivContactAnketaWindowController.h"

class QFormLayout;
class QLabel;
class QLineEdit;

class KivContactAnketaWindow : public QWidget {
    Q_OBJECT
  public:
    KivContactAnketaWindow(KivContactAnketaWindowController& controller, KivTextLookup text,
                           QWidget* parent = nullptr);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void showContent();

    KivContactAnketaWindowController& controller_;
    KivTextLookup text_;
    QLabel* picture_ = nullptr;
    QFormLayout* facts_ = nullptr;
    QList<QLabel*> profilePhones_;
    QList<QLineEdit*> extraPhones_;
};
