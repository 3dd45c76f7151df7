// The directory search form: the e-mail criterion or the personal details,
// laid out for KivSearchContactWindowController, which holds the logic.
#pragma once

#include <QWidget>

#include "KivSearchContactWindowController.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class KivSearchContactWindow : public QWidget {
    Q_OBJECT
  public:
    KivSearchContactWindow(KivSearchContactWindowController& controller, KivTextLookup text,
                           QWidget* parent = nullptr);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Fills the widgets from the controller's criteria, replacing what is typed in them.
    void showInfo();
    // The fields back into the controller's criteria.
    void collect();
    // Rebuilds the region list from the controller, then selects the region of its criteria.
    void fillRegions();
    // Enables just the fields that the chosen radio buttons make relevant; values in disabled
    // fields are kept.
    void updateChoices();
    QComboBox* choices(const QList<KivSearchChoice>& list, const QString& name);
    // Falls back to the tag when there is no text to show.
    QString choiceText(const KivSearchChoice& choice) const;

    KivSearchContactWindowController& controller_;
    KivTextLookup text_;
    // True only inside showInfo(), where a change of country must not be treated as the user's.
    bool filling_ = false;
    QRadioButton* byEmail_ = nullptr;
    QRadioButton* byDetails_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* nick_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* surname_ = nullptr;
    QComboBox* sex_ = nullptr;
    QLineEdit* ageFrom_ = nullptr;
    QLineEdit* ageTo_ = nullptr;
    QRadioButton* byBirthday_ = nullptr;
    QRadioButton* byZodiac_ = nullptr;
    QComboBox* day_ = nullptr;
    QComboBox* month_ = nullptr;
    QComboBox* zodiac_ = nullptr;
    QComboBox* country_ = nullptr;
    QComboBox* region_ = nullptr;
    QCheckBox* onlineOnly_ = nullptr;
    QCheckBox* showPhoto_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QPushButton* search_ = nullptr;
    // Holds the controls, and is disabled as a whole on the controller's word.
    QWidget* form_ = nullptr;
};
