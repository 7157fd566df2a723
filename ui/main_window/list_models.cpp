/*
 * Backs two flat Qt list models with plain containers. Changes to the rows are wrapped in the
 * matching begin and end calls, which attached views need to stay in step, and countChanged
 * follows once the new size can be read. The log grows at its end or is replaced whole; the record
 * list is only replaced whole.
 */
#include "ui/main_window/list_models.h"

namespace halvorn {

// A valid parent is a row, and rows of a flat list have no children.
int SessionLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant SessionLogModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role != Qt::DisplayRole && role != TextRole) return {};
    return QString::fromStdString(lines_[static_cast<std::size_t>(index.row())]);
}

QHash<int, QByteArray> SessionLogModel::roleNames() const {
    return {{TextRole, "text"}};
}

void SessionLogModel::append(std::string line) {
    const int row = static_cast<int>(lines_.size());
    beginInsertRows(QModelIndex(), row, row);
    lines_.push_back(std::move(line));
    endInsertRows();
    emit countChanged();
}

// An empty batch must stop here, since its last row would lie before its first. With 10 lines
// present, 3 new ones are announced as rows 10 to 12.
void SessionLogModel::append(std::vector<std::string> lines) {
    if (lines.empty()) return;
    const int first = static_cast<int>(lines_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(lines.size()) - 1);
    for (std::string& line : lines) lines_.push_back(std::move(line));
    endInsertRows();
    emit countChanged();
}

void SessionLogModel::reset(std::vector<std::string> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
    emit countChanged();
}

RecordListModel::RecordListModel(QList<QByteArray> roleNames, QObject* parent)
    : QAbstractListModel(parent), names_(std::move(roleNames)) {}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// The role's distance from Qt::UserRole picks the name, and the name picks the value from the
// row's map. A row without that name gives an invalid QVariant.
QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const int column = role - Qt::UserRole;
    if (column < 0 || column >= names_.size()) return {};
    return rows_[index.row()].value(QString::fromUtf8(names_[column]));
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    QHash<int, QByteArray> roles;
    for (int i = 0; i < names_.size(); ++i) roles.insert(Qt::UserRole + i, names_[i]);
    return roles;
}

void RecordListModel::setRows(QList<QVariantMap> rows) {
    if (rows == rows_) return;
    // Compared before the move below, which overwrites the old rows and empties the new list.
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
}

}  // namespace halvorn
