// A contact's history in a temporary data root, and what a history browser
// needs around it.
#pragma once

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "KivContactData.h"
#include "KivDataRoot.h"
#include "KivHistory.h"
#include "KivHistoryWindowController.h"
#include "KivLanguage.h"
#include "KivSmilesSetController.h"
#include "Source/session/RecordingAlertPresenter.h"

// Each test gets its own empty data root, which disappears with the fixture, so tests cannot see
// each other's messages. Messages are put straight into history_, and open() then builds a
// controller over them.
class HistoryBrowserFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAccount = "ann@kiv.test";
    static constexpr const char* kContact = "bob@kiv.test";

    HistoryBrowserFixture() {
        contact_.setEmail(kContact);
        contact_.setAlias("Bob");
        history_ = std::make_unique<KivHistory>(root_, KivHistory::contactFile(kAccount, kContact));
    }

    // A plain message stored `secondsAgo` before now.
    void add(const QString& text, int dir, qint64 secondsAgo = 0) {
        // The time is now - 1000 + secondsAgo, so a larger value gives a later message: 0 lies
        // 1000 seconds back and 10 lies 990 back. A failed assertion here leaves only this helper,
        // and the test goes on.
        ASSERT_TRUE(history_->addMessage(nullptr, text.toUtf8().constData(), nullptr, nullptr, 0,
                                         -1, dir,
                                         QDateTime::currentSecsSinceEpoch() - 1000 + secondsAgo));
    }
    // Takes seconds since the epoch as they are, for tests that depend on a fixed time.
    void addAt(const QString& text, int dir, qint64 seconds) {
        ASSERT_TRUE(history_->addMessage(nullptr, text.toUtf8().constData(), nullptr, nullptr, 0,
                                         -1, dir, seconds));
    }

    std::unique_ptr<KivHistoryWindowController> open(bool newestFirst = false) {
        KivMessagesSettings options;
        options.msShowLastMessagesFirst = newestFirst;
        return std::make_unique<KivHistoryWindowController>(contact_, *history_, "Ann", options,
                                                            language_, smiles_, alerts_);
    }

    // The texts of a list, in order.
    static QStringList texts(KivTableDataSource& list) {
        QStringList result;
        for (const auto& row : list.rows()) result.append(row->briefText());
        return result;
    }
    // Reads the history again instead of asking the controller, which shows whether a change
    // really reached the stored messages.
    QStringList storedTexts() const {
        QStringList result;
        for (const auto& message : history_->readAllMessages()) result.append(message.text);
        return result;
    }

    // The order of the members matters: root_ needs the path of dir_, and as they are destroyed in
    // reverse, history_ is gone before the directory is deleted.
    QTemporaryDir dir_;
    KivDataRoot root_{dir_.path() + "/Vtq"};
    KivContactData contact_;
    std::unique_ptr<KivHistory> history_;
    KivLanguage language_{"english"};
    KivSmilesSetController smiles_;
    RecordingAlertPresenter alerts_;
};
