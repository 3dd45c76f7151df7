// The account's five custom statuses in its status list file
// ("statuses.vtq"): read with the defaults for every incomplete position,
// written whole and atomically.
#pragma once

#include <QString>

#include <array>

#include "KivDataRoot.h"
#include "KivStatusContainer.h"

using KivCustomStatusList = std::array<KivStatusContainer, 5>;

class KivCustomStatuses {
  public:
    static constexpr const char* kFileName = "statuses.vtq";

    KivCustomStatuses(const KivDataRoot& root, QString account);

    static KivCustomStatusList defaults();

    // The file's statuses; a position whose title, picture or status is
    // missing or unusable keeps its default. A missing file is created with
    // the defaults.
    KivCustomStatusList readStatuses() const;
    // Writes all five positions; false when the file cannot be written (the
    // old one is then left as it was).
    bool saveStatuses(const KivCustomStatusList& statuses) const;
    // The title of the first position with this user-defined status; empty
    // for other numbers.
    QString titleForStatus(int status) const;

  private:
    const KivDataRoot& root_;
    QString account_;
};
