// Comparing and releasing messages.
#include <cstdlib>
#include <cstring>

#include "history_internal.h"

namespace {

// Strings differ only when both messages have them.
bool stringsDiffer(const char* a, const char* b) {
    // A missing string matches anything, so equality is not transitive: texts "a" and "b" both
    // equal a null text but not each other.
    return a != nullptr && b != nullptr && strcmp(a, b) != 0;
}

}  // namespace

int messagesEqual(const TImMessage* msg1, const TImMessage* msg2) {
    if (msg1 == nullptr || msg2 == nullptr) return msg1 == msg2;
    if (msg1->time != msg2->time) return 0;
    if (stringsDiffer(msg1->email, msg2->email) || stringsDiffer(msg1->text, msg2->text) ||
        stringsDiffer(msg1->rtf, msg2->rtf) || stringsDiffer(msg1->phone, msg2->phone)) {
        return 0;
    }
    // The toDelete mark takes no part either, being the merge's working state and not content.
    return msg1->flags == msg2->flags && msg1->background == msg2->background &&
           msg1->dir == msg2->dir;
}

void freeMessageStrings(TImMessage* msg) {
    free(msg->email);
    free(msg->phone);
    free(msg->text);
    free(msg->rtf);
    // Nulling the pointers makes a second call on the same message harmless.
    msg->email = msg->phone = msg->text = msg->rtf = nullptr;
}

void dovFreeHistoryMessages(TImMessage* msg, int count) {
    if (msg == nullptr) return;
    // Entries that were never filled hold null strings, which free ignores.
    for (int i = 0; i < count; ++i) freeMessageStrings(&msg[i]);
    free(msg);
}
