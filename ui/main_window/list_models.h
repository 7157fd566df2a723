#pragma once
// The controller's lists as item models: the session log (one row per line)
// and small record lists (category counters, chips) whose rows are
// maps of named values, one role per name from Qt::UserRole on.

#include <QAbstractListModel>
#include <QByteArray>
#include <QStringList>
#include <QVariantMap>
#include <string>
#include <vector>

namespace halvorn {

class SessionLogModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles { TextRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    void append(std::string line);
    // One insertion for all of them: a load logs a line per file, thousands for a large source.
    void append(std::vector<std::string> lines);
    void reset(std::vector<std::string> lines);

signals:
    void countChanged();

private:
    std::vector<std::string> lines_;
};

class RecordListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // Role Qt::UserRole + i is the value named roleNames[i].
    explicit RecordListModel(QList<QByteArray> roleNames, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<QVariantMap>& rows() const { return rows_; }
    // Replaces the rows; nothing is announced when they are equal to the old ones.
    void setRows(QList<QVariantMap> rows);

signals:
    void countChanged();

private:
    QList<QByteArray> names_;
    QList<QVariantMap> rows_;
};

}  // namespace halvorn
