// The spam history window: the stored messages of strangers and the full
// text of the selected one, the search bar and the action buttons. All
// logic is the controller's; the window shows its rows and reports the
// selection and the buttons.
#pragma once

#include <QWidget>

class KivAntispamWindowController;
class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTextEdit;

#include "KivTextLookup.h"

class KivAntispamWindow : public QWidget {
    Q_OBJECT

  public:
    KivAntispamWindow(KivAntispamWindowController& controller, const KivTextLookup& text,
                      QWidget* parent = nullptr);

    QListView& rowsView() { return *rows_; }
    QLineEdit& searchField() { return *search_; }

  signals:
    // The settings link: open the settings at the antispam page.
    void settingsWanted();

  private:
    QWidget* buildSearchBar(const KivTextLookup& text);
    QWidget* buildButtons(const KivTextLookup& text);
    void showController();
    void rowsSelectionChanged();

    KivAntispamWindowController& controller_;
    QListView* rows_ = nullptr;
    QTextEdit* pane_ = nullptr;
    QLineEdit* search_ = nullptr;
    QRadioButton* up_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
    QList<QPushButton*> actions_;
    QPushButton* addContact_ = nullptr;
    QPushButton* details_ = nullptr;
    bool showing_ = false;
};
