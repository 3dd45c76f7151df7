/*
 * Builds `count` conversations that share one account file, the smiles and the language, while
 * each has its own contact and history. The three vectors run in parallel, so index i means the
 * same contact in all.
 */
#include "ConversationSet.h"

namespace kivtest {

ConversationSet::ConversationSet(int count, const QStringList& aliases)
    : root_(dir_.path() + "/Vtq") {
    accountData_ = std::make_unique<KivSettings>(root_, KivSettings::accountFile(kAccount));
    for (int i = 0; i < count; ++i) {
        auto contact = std::make_unique<KivContactData>();
        contact->setEmail(QStringLiteral("c%1@kiv.test").arg(i));
        contact->setAlias(aliases.value(i, QStringLiteral("C%1").arg(i)));
        histories_.push_back(std::make_unique<KivHistory>(
            root_, KivHistory::contactFile(kAccount, contact->email())));
        conversations_.push_back(std::make_unique<KivMessageWindowContentController>(
            *contact, *histories_.back(), smiles_, language_, *accountData_,
            KivMessagesSettings{}));
        conversations_.back()->updateUserNick("Ann");
        // Moving the pointer leaves the contact itself in place, so the reference given to the
        // controller stays valid.
        contacts_.push_back(std::move(contact));
    }
}

}  // namespace kivtest
