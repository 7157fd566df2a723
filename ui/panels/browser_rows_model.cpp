/*
 * Keeps one row set and tells the table what differs when another takes its place. show compares
 * the two by pointer: a different shown tree resets the model, while the same tree is narrowed to
 * a run of removed or inserted rows, followed by dataChanged for rows that only look different.
 * data and rowAt both read through view, which builds a row from the held set's nodes.
 */
#include "ui/panels/browser_rows_model.h"

#include <algorithm>
#include <iterator>

namespace halvorn {

namespace {

// These offsets must equal the positions of "expanded" and "selected" in browserRowRoles, since a
// role is UserRole plus its position.
constexpr int kExpandedRole = Qt::UserRole + 5;
constexpr int kSelectedRole = Qt::UserRole + 6;

// The ids whose expansion or selection differs between two states.
std::set<std::string> changedLooks(const BrowserRowSet& a, const BrowserRowSet& b) {
    std::set<std::string> ids;
    std::set_symmetric_difference(a.expanded.begin(), a.expanded.end(), b.expanded.begin(), b.expanded.end(),
                                  std::inserter(ids, ids.end()));
    if (a.selectedId != b.selectedId) {
        if (a.selectedId) ids.insert(*a.selectedId);
        if (b.selectedId) ids.insert(*b.selectedId);
    }
    return ids;
}

}  // namespace

// browserRowSet turns the null tree into an empty one, so the model starts with zero rows and a
// shown tree to compare against.
BrowserRowsModel::BrowserRowsModel(QObject* parent)
    : QAbstractListModel(parent), set_(browserRowSet(nullptr, "all", {}, std::nullopt)) {}

int BrowserRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(set_.visible.size());
}

const BrowserRowView& BrowserRowsModel::view(int row) const {
    if (!lastView_ || lastView_->first != row) {
        lastView_.emplace(row,
                          browserRowView(*set_.visible[static_cast<std::size_t>(row)], set_.expanded, set_.selectedId));
    }
    return lastView_->second;
}

QVariant BrowserRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    // Qt's built-in roles lie below UserRole and give a negative column: DisplayRole is 0, so it
    // gets an empty QVariant.
    const int column = role - Qt::UserRole;
    if (column < 0 || column >= browserRowRoles().size()) return {};
    return browserRowValue(view(index.row()), column);
}

QHash<int, QByteArray> BrowserRowsModel::roleNames() const {
    QHash<int, QByteArray> roles;
    const QList<QByteArray> names = browserRowRoles();
    for (int i = 0; i < names.size(); ++i) roles.insert(Qt::UserRole + i, names[i]);
    return roles;
}

QVariantMap BrowserRowsModel::rowAt(int row) const {
    QVariantMap values;
    if (row < 0 || row >= rowCount()) return values;
    const QList<QByteArray> names = browserRowRoles();
    for (int i = 0; i < names.size(); ++i) values.insert(QString::fromUtf8(names[i]), browserRowValue(view(row), i));
    return values;
}

BrowserRowSet BrowserRowsModel::show(BrowserRowSet rows) {
    const int oldCount = rowCount();
    lastView_.reset();
    if (rows.shown != set_.shown) {
        // Another filter of the same tree: the table puts its scroll position back.
        keepsPosition_ = rows.tree == set_.tree;
        beginResetModel();
        std::swap(set_, rows);
        endResetModel();
    } else {
        // An expansion inserts one run of rows between the same rows before
        // and after it, a collapse removes one; announced as such (never as a
        // reset), the table keeps its scroll position.
        const std::vector<const BrowserNode*>& before = set_.visible;
        const std::vector<const BrowserNode*>& after = rows.visible;
        const auto shorter = std::min(before.size(), after.size());
        // Expanding A in [A, B, C] gives [A, a1, a2, B, C]: head is 1, tail 2, removed 0 and
        // inserted 2, so rows 1 to 2 are inserted.
        std::size_t head = 0;
        while (head < shorter && before[head] == after[head]) ++head;
        // The limit shorter - head keeps a row from counting in both head and tail; for two equal
        // lists the head takes everything and both counts stay 0.
        std::size_t tail = 0;
        while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
        const auto removed = static_cast<int>(before.size() - head - tail);
        const auto inserted = static_cast<int>(after.size() - head - tail);
        const int first = static_cast<int>(head);
        if (removed > 0) {
            beginRemoveRows({}, first, first + removed - 1);
            // The rows must go between begin and end, so that rowCount agrees with what Qt was
            // told.
            set_.visible.erase(set_.visible.begin() + first, set_.visible.begin() + first + removed);
            endRemoveRows();
        }
        if (inserted > 0) beginInsertRows({}, first, first + inserted - 1);
        std::swap(set_, rows);
        if (inserted > 0) endInsertRows();
        // Since the swap, rows holds the old state and set_ the new one.
        announceChangedLooks(rows);
    }
    if (rowCount() != oldCount) emit countChanged();
    return rows;
}

void BrowserRowsModel::announceChangedLooks(const BrowserRowSet& before) {
    const std::set<std::string> ids = changedLooks(before, set_);
    if (ids.empty()) return;
    for (std::size_t row = 0; row < set_.visible.size(); ++row) {
        // An id inside a collapsed branch has no row, so nothing is announced for it.
        if (ids.count(set_.visible[row]->id) == 0) continue;
        const QModelIndex at = index(static_cast<int>(row));
        emit dataChanged(at, at, {kExpandedRole, kSelectedRole});
    }
}

}  // namespace halvorn
