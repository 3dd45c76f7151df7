// The window of the three visibility lists: a page per mark (ignored,
// invisible list, visible list) with its description, a table of the people
// carrying it (sortable by nick and address, a check box per row), and a
// button that removes the mark from the checked people.
#pragma once

#include <QWidget>

#include "KivTextLookup.h"

class KivVisibilityListModel;
class QLabel;
class QTabBar;
class QTableView;

class KivVisibilityListWindow : public QWidget {
    Q_OBJECT
  public:
    KivVisibilityListWindow(KivVisibilityListModel& model, const KivTextLookup& text,
                            QWidget* parent = nullptr);

    QTableView& table() { return *table_; }
    QTabBar& tabs() { return *tabs_; }

  signals:
    void helpRequested();

  private:
    void showPage(int page);

    KivVisibilityListModel& model_;
    KivTextLookup text_;
    QTabBar* tabs_;
    QLabel* description_;
    QTableView* table_;
};
