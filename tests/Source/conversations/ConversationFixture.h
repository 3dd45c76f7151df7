// A conversation with Bob as Ann sees it, against a temporary data root: the
// catalogue, the English texts, Ann's data file and Bob's history file.
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "KivContactData.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivLanguage.h"
#include "KivMessageWindowContentController.h"
#include "KivSettings.h"
#include "KivSmilesSetController.h"

namespace kivtest {

class ConversationFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAccount = "ann@kiv.test";
    static constexpr const char* kContact = "bob@kiv.test";

    ConversationFixture();

    // A new controller over the same files (as after a restart).
    void reopen(const KivMessagesSettings& options = {});
    std::unique_ptr<KivHistory> openHistory() const;

    QTemporaryDir dir_;
    KivDataRoot root_;
    KivSmilesSetController smiles_;
    KivLanguage language_{"english"};
    KivContactData contact_;
    std::unique_ptr<KivSettings> accountData_;
    std::unique_ptr<KivHistory> history_;
    std::unique_ptr<KivMessageWindowContentController> controller_;
};

}  // namespace kivtest
