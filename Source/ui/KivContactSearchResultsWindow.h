// The search results: a table of the found users and the buttons under it,
// laid out for KivContactSearchResultsWindowController.
#pragma once

#include <QWidget>

#include "KivContactSearchResultsWindowController.h"

class QPushButton;
class QTableView;

class KivContactSearchResultsWindow : public QWidget {
    Q_OBJECT
  public:
    KivContactSearchResultsWindow(KivContactSearchResultsWindowController& controller,
                                  KivTextLookup text, QWidget* parent = nullptr);

    // table_ starts out null and is dereferenced here unchecked, so call this only once the table
    // has been created.
    QTableView& table() { return *table_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Runs before a watched object handles its event; returning true stops the event from reaching
    // that object.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showState();

    // Held by reference and not owned, so the controller must outlive this window.
    KivContactSearchResultsWindowController& controller_;
    QTableView* table_ = nullptr;
    QPushButton* profile_ = nullptr;
    QPushButton* changeView_ = nullptr;
    QPushButton* nextPage_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* newSearch_ = nullptr;
};
