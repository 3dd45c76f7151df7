// The search across every history: a field whose every change asks again,
// and the results (contact, time, text with the matches marked). A click on
// a result asks for that message. Part of each history window, and a window
// of its own when opened from the main window.
#pragma once

#include <QWidget>

class KivLanguage;
class KivSearchResultsModel;
class QLineEdit;
class QTreeView;

class KivHistorySearchPanel : public QWidget {
    Q_OBJECT

  public:
    KivHistorySearchPanel(KivSearchResultsModel& results, const KivLanguage& language,
                          QWidget* parent = nullptr);

    QLineEdit& field() { return *field_; }
    QTreeView& resultsView() { return *view_; }

  signals:
    void openMessageWanted(const QString& contact, unsigned int record);

  private:
    KivSearchResultsModel& results_;
    QLineEdit* field_;
    QTreeView* view_;
};
