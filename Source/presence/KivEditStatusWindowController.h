// The editor of the five custom statuses: each row's "active" box, picture
// and title, the picture picker's choices, and saving, which re-shows the
// current status when it was one of them.
#pragma once

#include <QList>
#include <QString>

#include "KivCustomStatuses.h"

class KivStatusMenuController;
class KivContactData;

class KivEditStatusView {
  public:
    virtual ~KivEditStatusView() = default;
    virtual void showRows(const KivCustomStatusList& rows) = 0;
    virtual void closeWindow() = 0;
};

class KivEditStatusWindowController {
  public:
    KivEditStatusWindowController(const KivDataRoot& root, KivContactData& personalData,
                                  KivStatusMenuController& statusMenu);

    void setView(KivEditStatusView* view);

    // The statuses the picker offers, in its order; their pictures are the
    // status pictures of these numbers.
    static const QList<int>& pictureStatuses();

    const KivCustomStatusList& statuses() const { return rows_; }
    // Re-reads the file into the rows and shows them.
    void readStatuses();
    void fillStatuses();
    bool saveStatuses();

    void setRowActive(int row, bool active);
    // The title as kept: cut to the longest a title may be.
    QString setRowTitle(int row, const QString& title);
    // A picture from the picker: the row takes its status number and picture.
    void setRowPicture(int row, int status);

    void saveButtonPressed();

  private:
    bool validRow(int row) const { return row >= 0 && row < int(rows_.size()); }
    QString account() const;

    const KivDataRoot& root_;
    KivContactData& personalData_;
    KivStatusMenuController& statusMenu_;
    KivEditStatusView* view_ = nullptr;
    KivCustomStatusList rows_ = KivCustomStatuses::defaults();
};
