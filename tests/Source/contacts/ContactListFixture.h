// A contacts container with its model under a QAbstractItemModelTester, and
// helpers that make received lists and read back what the model shows.
#pragma once

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ContactTexts.h"
#include "KivContactListController.h"
#include "KivContactListModel.h"
#include "KivContactListTypes.h"

struct ContactSpec {
    std::string alias;
    int status = 1;
    quint32 groupId = 0;
    int visibility = 0;
};

// The wire form of an application status, as a received list carries it.
inline void setWireStatus(KivEventsContactData& entry, int status) {
    entry.wireStatus = static_cast<quint32>(status);
    switch (status) {
        case 9:
            entry.wireStatus = 0;
            break;
        case 5:
            entry.wireStatus = 4, entry.statusUri = QStringLiteral("status_dnd");
            break;
        case 6:
            entry.wireStatus = 4, entry.statusUri = QStringLiteral("status_chat");
            break;
        case 7:
            entry.wireStatus = 0x80000001u;
            break;
        case 12:
            entry.phoneContact = true;
            break;
        default:
            if (status >= 13) {
                entry.wireStatus = 4;
                entry.statusUri = QStringLiteral("status_%1").arg(status - 9);
            }
    }
}

inline KivEventsContactData contactEntry(const std::string& email, const std::string& alias,
                                         int status, quint32 groupId, quint32 userId) {
    KivEventsContactData entry;
    entry.email = QString::fromStdString(email);
    entry.alias = QString::fromStdString(alias);
    setWireStatus(entry, status);
    entry.userId = userId;
    entry.groupId = groupId;
    return entry;
}

// `contacts` contacts spread over `groups` groups (contact i in group i % groups).
inline KivContactListSnapshot generatedList(int contacts, int groups) {
    KivContactListSnapshot list;
    for (int g = 0; g < groups; ++g)
        list.groups.push_back({QStringLiteral("Group %1").arg(g), quint32(g), quint32(g)});
    for (int i = 0; i < contacts; ++i) {
        auto entry =
            contactEntry("c" + std::to_string(i) + "@example.org", "Contact " + std::to_string(i),
                         i % 3 == 0 ? 9 : 1, quint32(i % groups), quint32(i) + 20);
        entry.phones = QStringLiteral("7999%1").arg(i, 7, 10, QLatin1Char('0'));
        list.contacts.push_back(std::move(entry));
    }
    return list;
}

inline KivContactListSnapshot listOf(const std::vector<ContactSpec>& specs,
                                     const std::vector<quint32>& groupIds = {0}) {
    KivContactListSnapshot list;
    for (quint32 id : groupIds) list.groups.push_back({QStringLiteral("G%1").arg(id), id, id});
    quint32 n = 0;
    for (const ContactSpec& spec : specs) {
        auto entry = contactEntry("u" + std::to_string(n) + "@example.org", spec.alias, spec.status,
                                  spec.groupId, n + 20);
        entry.visibility = spec.visibility;
        list.contacts.push_back(std::move(entry));
        ++n;
    }
    return list;
}

// The model tester walks the whole tree on every signal: lists of
// thousands run without it (`withTester` false).
class ContactListTest : public ::testing::Test {
  protected:
    explicit ContactListTest(bool withTester = true)
        : container(kContactTestTexts, [this] { return sessionUp; }) {
        if (withTester) {
            tester = std::make_unique<QAbstractItemModelTester>(
                &container.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            // The tester walks the model on every signal, so under load a
            // 4 ms slice can end after one row and a test would see half a
            // batch: small lists apply in one slice (slicing is tested apart).
            container.setSliceBudget(std::chrono::minutes(1));
        }
    }

  public:
    KivContactListModel& model() { return container.model(); }

    // Display texts of the top-level rows, or of one group's rows.
    std::vector<std::string> shown(const QModelIndex& parent = {}) {
        std::vector<std::string> texts;
        texts.reserve(static_cast<size_t>(model().rowCount(parent)));
        for (int r = 0; r < model().rowCount(parent); ++r)
            texts.push_back(model().index(r, 0, parent).data().toString().toStdString());
        return texts;
    }
    std::vector<std::string> shownInGroup(int groupRow) {
        return shown(model().index(groupRow, 0));
    }

    void setOptions(bool byGroups, bool byStatus, bool onlineOnly) {
        KivContactListOptions options = container.options();
        options.sortByGroups = byGroups;
        options.sortByStatus = byStatus;
        options.onlineContactsOnly = onlineOnly;
        container.setOptions(options);
    }

    bool sessionUp = true;
    KivContactListController container;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

class LargeContactListTest : public ContactListTest {
  protected:
    LargeContactListTest() : ContactListTest(false) {}
};
