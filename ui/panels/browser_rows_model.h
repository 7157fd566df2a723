#pragma once
// The browser table's rows as an item model, for both windows. It holds which
// nodes are visible (pointers into a tree it shares) and makes a row's texts
// only when the view asks for them: the view asks for the rows on screen, so a
// source of thousands of files never turns into thousands of rows of text on
// the interface thread. A change is announced as narrowly as it can be.

#include <QAbstractListModel>
#include <QVariantMap>
#include <optional>

#include "ui/panels/browser_view.h"

namespace halvorn {

class BrowserRowsModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    explicit BrowserRowsModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const BrowserRowSet& rowSet() const { return set_; }
    // The last reset showed another filter of the same tree (the table keeps
    // its place), not another source (the table starts at the top).
    [[nodiscard]] Q_INVOKABLE bool resetKeepsPosition() const { return keepsPosition_; }
    // Every role of one row by its name (empty for a row that does not exist).
    [[nodiscard]] QVariantMap rowAt(int row) const;

    // Shows `rows`. Another tree or filter resets the model; on the same one
    // an expansion is one insertion, a collapse one removal, and the rows whose
    // selection or expansion changed are announced as changed.
    // Returns the set it replaced: a large filtered copy should die elsewhere.
    [[nodiscard]] BrowserRowSet show(BrowserRowSet rows);

signals:
    void countChanged();

private:
    [[nodiscard]] const BrowserRowView& view(int row) const;
    void announceChangedLooks(const BrowserRowSet& before);

    BrowserRowSet set_;
    bool keepsPosition_ = false;
    // The view asks for a row's roles one after another: the row's view is made once for them.
    mutable std::optional<std::pair<int, BrowserRowView>> lastView_;
};

}  // namespace halvorn
