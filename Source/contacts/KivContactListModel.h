// The contact list as views see it: a tree of groups and their contacts (or,
// without groups, one flat list of contacts), in the list's order and with
// its filters. Every change reaches the view as row-level signals: a status
// change is a dataChanged or a one-row move, a new contact one inserted row.
// Only a new list, a view-state change or changed sort and filter options
// reset the model.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QString>

#include <memory>
#include <unordered_set>
#include <vector>

class KivContactListController;
class KivContactListTableRowController;
class KivContactViewController;
class KivGroupViewController;

class KivContactListModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // "group" or "contact"
        GroupIdRole,
        ExpandedRole,            // group
        GroupNameRole,           // group
        ContactIdRole,           // contact
        EmailRole,               // contact
        StatusRole,              // contact: the application status shown
        StatusImageRole,         // contact: picture name (an unseen event's, else the status's)
        StatusImageVisibleRole,  // contact: false during the off phase of the event blinking
        StatusTitleRole,         // contact
        StatusDescriptionRole,   // contact
        ClientImageRole,         // contact: picture name of its client program, or empty
        BirthdayRole,            // contact: the birthday is today
    };

    explicit KivContactListModel(KivContactListController& container);
    ~KivContactListModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Dragging: a contact of a regular group carries its e-mail under this
    // type, and drops only on another regular group, which asks for the move
    // (`moveRequested`); the list itself changes when the server agrees.
    static constexpr const char* kContactMimeType = "KivContactListItemDataType";
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The group or contact of a row.
    KivContactListTableRowController* rowController(const QModelIndex& index) const;
    QModelIndex indexOfContact(const KivContactViewController* contact) const;
    QModelIndex indexOfGroup(const KivGroupViewController* group) const;

    // Called by the container, on the main thread.
    void rebuild();
    // The contact is new, or its status, name or filter inputs changed.
    void contactChanged(KivContactViewController* contact);
    // Before the contact leaves the list.
    void contactRemoved(KivContactViewController* contact);
    // A group's title or visibility may have changed (a contact came or went).
    void groupChanged(KivGroupViewController* group);
    // Before the group (with any contacts left in it) leaves the list.
    void groupRemoved(KivGroupViewController* group);
    void groupExpansionChanged(KivGroupViewController* group);
    // Repaints one contact's row (the event picture or its blinking).
    void contactRepainted(const KivContactViewController* contact);
    // Within a batch, group rows are updated once at its end.
    void beginBatch();
    void endBatch();

  signals:
    void moveRequested(const QString& email, quint32 groupId);

  private:
    KivContactViewController* draggedContact(const QMimeData* data) const;
    KivGroupViewController* dropTarget(const QMimeData* data, const QModelIndex& parent) const;

    // Where a contact sorts: status rank, online, alias, then id and the
    // object itself so that no two shown contacts compare equal.
    struct Key {
        int rank = 0;
        bool online = false;
        QString alias;
        quint32 contactId = 0;
        const KivContactViewController* self = nullptr;
    };
    struct Entry {
        Key key;
        KivContactViewController* contact;
    };
    // A shown group and its shown contacts; without groups, the one section
    // has no group and its contacts are the top-level rows.
    struct Section {
        KivGroupViewController* group;
        std::vector<Entry> rows;
    };
    // The section a shown contact is in, and the key it was sorted by.
    struct Placement {
        Section* section = nullptr;
        Key key;
    };

    bool grouped() const;
    bool passesFilter(const KivContactViewController& contact) const;
    bool groupShown(const KivGroupViewController& group) const;
    Key keyFor(const KivContactViewController& contact) const;
    bool less(const Key& a, const Key& b) const;
    int lowerBound(const Section& section, const Key& key) const;
    int rowOf(const Section& section, const Placement& placement) const;
    Section* sectionOfGroup(const KivGroupViewController* group) const;
    int sectionRow(const Section* section) const;
    Section* targetSection(const KivContactViewController& contact) const;
    QModelIndex sectionParent(const Section* section) const;
    void fillSection(Section& section, const std::vector<KivContactViewController*>& contacts);
    std::vector<KivContactViewController*> shownContactsOf(
        const KivGroupViewController& group) const;
    void insertSection(KivGroupViewController* group);
    void removeSection(Section* section);
    void insertEntry(Section* section, KivContactViewController* contact, Key key);
    void removeEntry(Section* section, int row);
    void syncGroup(KivGroupViewController* group);

    KivContactListController& container_;
    std::vector<std::unique_ptr<Section>> sections_;
    QHash<const KivContactViewController*, Placement> placed_;
    std::unordered_set<KivGroupViewController*> dirtyGroups_;
    int batchDepth_ = 0;
    bool active_ = false;
};
