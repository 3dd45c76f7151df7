// Several conversations of one account against a temporary data root, for
// tests of the windows that hold them: contacts "C0", "C1", ... with the
// addresses c0@kiv.test, c1@kiv.test, ...
#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "KivContactData.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivLanguage.h"
#include "KivMessageWindowContentController.h"
#include "KivSettings.h"
#include "KivSmilesSetController.h"

namespace kivtest {

class ConversationSet {
  public:
    // `aliases` overrides the first names.
    explicit ConversationSet(int count, const QStringList& aliases = {});
    KivMessageWindowContentController& operator[](int i) { return *conversations_[i]; }
    KivSettings& accountData() { return *accountData_; }

  private:
    static constexpr const char* kAccount = "ann@kiv.test";
    QTemporaryDir dir_;
    KivDataRoot root_;
    KivSmilesSetController smiles_;
    KivLanguage language_{"english"};
    std::unique_ptr<KivSettings> accountData_;
    std::vector<std::unique_ptr<KivContactData>> contacts_;
    std::vector<std::unique_ptr<KivHistory>> histories_;
    std::vector<std::unique_ptr<KivMessageWindowContentController>> conversations_;
};

}  // namespace kivtest
