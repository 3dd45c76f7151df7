/*
 * Sets up one conversation over files in a temporary directory. The constructor fills in the
 * contact and calls reopen(), which a test can call again to see what survived in the files.
 */
#include "ConversationFixture.h"

namespace kivtest {

ConversationFixture::ConversationFixture() : root_(dir_.path() + "/Vtq") {
    contact_.setEmail(kContact);
    contact_.setAlias("Bob");
    reopen();
}

std::unique_ptr<KivHistory> ConversationFixture::openHistory() const {
    return std::make_unique<KivHistory>(root_, KivHistory::contactFile(kAccount, kContact));
}

void ConversationFixture::reopen(const KivMessagesSettings& options) {
    // The controller goes first because it was built on the history and account data replaced
    // below.
    controller_.reset();
    history_ = openHistory();
    accountData_ = std::make_unique<KivSettings>(root_, KivSettings::accountFile(kAccount));
    controller_ = std::make_unique<KivMessageWindowContentController>(
        contact_, *history_, smiles_, language_, *accountData_, options);
    controller_->updateUserNick("Ann");
}

}  // namespace kivtest
