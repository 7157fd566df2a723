// The browser table's row model against the row rules it shares with
// browserRows(): the same rows for a state, and the narrowest change signals
// when the selection, the expansion or the tree changes.
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "core/analysis/item_tree.h"
#include "core/intake/mock_disk.h"
#include "ui/panels/browser_rows_model.h"

namespace halvorn {
namespace {

// These ids name a container in the mock disk and a folder inside it, and the expected row numbers
// below depend on where they sit. With everything collapsed the tree gives seven rows, 0 to 6,
// with the container at row 3; expanding it adds its three children as rows 4 to 6. A change to
// the mock disk can therefore shift the numbers in these tests.
const std::string kDemo = "container:mock-3";
const std::string kSongs = "group:mock-3:songs";

using Tree = std::shared_ptr<const std::vector<BrowserNode>>;

// Each call builds a separate tree with equal contents. The tests use this to tell the same tree
// from one that merely looks the same, since the row sets are compared by pointer.
Tree mockTree() {
    return std::make_shared<const std::vector<BrowserNode>>(buildItemTree(makeMockFiles()));
}

QList<QVariantMap> modelRows(const BrowserRowsModel& model) {
    QList<QVariantMap> rows;
    for (int row = 0; row < model.rowCount(); ++row) rows.push_back(model.rowAt(row));
    return rows;
}

TEST(BrowserRowsModel, GivesTheRowsOfTheRowRulesForEachState) {
    const Tree tree = mockTree();
    const struct {
        std::string filter;
        std::set<std::string> expanded;
        std::optional<std::string> selected;
    } cases[] = {
        {"all", {}, std::nullopt},
        {"all", {kDemo}, kSongs},
        {"all", {kDemo, kSongs}, kDemo},
        // A folder expanded inside a collapsed container stays hidden.
        {"all", {kSongs}, std::nullopt},
        {"sequences", {kDemo, kSongs}, "marker:mock-3:25:KSEQ:3"},
        {"containers", {kDemo}, kDemo},
        {"nothing-matches", {}, std::nullopt},
    };
    // One model runs through all the cases, so each show() after the first starts from the
    // previous case's rows. This checks that the incremental updates end in the same rows as a
    // fresh calculation by browserRows().
    BrowserRowsModel model;
    // The tester listens to the model's signals and aborts on an inconsistent one, such as a row
    // count that does not match the rows announced.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const auto& c : cases) {
        (void)model.show(browserRowSet(tree, c.filter, c.expanded, c.selected, &model.rowSet()));
        EXPECT_EQ(modelRows(model), toVariantRows(browserRows(*tree, c.filter, c.expanded, c.selected))) << c.filter;
        // The roles the view reads are the same values by role number.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QVariantMap values = model.rowAt(row);
            const QHash<int, QByteArray> roles = model.roleNames();
            for (auto it = roles.begin(); it != roles.end(); ++it) {
                EXPECT_EQ(model.data(model.index(row), it.key()), values.value(QString::fromUtf8(it.value())));
            }
            // Each cell hovers with its own text, or the row's where it has none.
            const QStringList titles = values.value("cellTitles").toStringList();
            // The size is asserted first because the indexing below would run past the end of a
            // shorter list.
            ASSERT_EQ(titles.size(), 6);
            EXPECT_EQ(titles[0], values.value("name").toString());
            const QString offset = values.value("offsetTitle").toString();
            EXPECT_EQ(titles[2], offset.isEmpty() ? values.value("rowTitle").toString() : offset);
        }
    }
}

TEST(BrowserRowsModel, AnnouncesOnlyWhatChanged) {
    const Tree tree = mockTree();
    const struct {
        const char* what;
        std::set<std::string> expanded;
        std::optional<std::string> selected;
        std::string filter;
        bool newTree;
        std::string expected;
    } cases[] = {
        // From: "all", nothing expanded, the container selected.
        {"select another row", {}, "file:mock-0", "all", false, "changed 0 3"},
        {"select the same row", {}, kDemo, "all", false, ""},
        {"expand the container", {kDemo}, kDemo, "all", false, "inserted 4-6 changed 3"},
        {"expand a hidden folder", {kSongs}, kDemo, "all", false, ""},
        {"filter", {}, kDemo, "sysex", false, "reset"},
        {"new tree", {}, kDemo, "all", true, "reset"},
    };
    // Each case has its own model brought to the same starting state, so the expected text
    // describes a single step. The signals are connected after that first show(), which keeps the
    // setup's own signals out of the record.
    for (const auto& c : cases) {
        BrowserRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        (void)model.show(browserRowSet(tree, "all", {}, kDemo));
        std::string announced;
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { announced += "reset "; });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
            announced += "inserted " + std::to_string(first) + "-" + std::to_string(last) + " ";
        });
        // Changed rows are collected apart from the other signals, so the text is the same whether
        // they arrive as one range or several. Moving the selection from row 3 to row 0 must give
        // "changed 0 3"; one range covering both would give "changed 0 1 2 3" and fail.
        std::string changed;
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
            for (int row = from.row(); row <= to.row(); ++row) changed += " " + std::to_string(row);
        });
        (void)model.show(
            browserRowSet(c.newTree ? mockTree() : tree, c.filter, c.expanded, c.selected, &model.rowSet()));
        if (!changed.empty()) announced += "changed" + changed + " ";
        // Each part ends in a space, and the last one is dropped to match the table. The check
        // matters because pop_back() on an empty string is undefined, and cases that announce
        // nothing stay empty.
        if (!announced.empty()) announced.pop_back();
        EXPECT_EQ(announced, c.expected) << c.what;
    }

    // A collapse removes just the hidden rows (a reset would send the view to the top).
    BrowserRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    (void)model.show(browserRowSet(tree, "all", {kDemo}, std::nullopt));
    // The spies are created after the expanded state is shown, so they count just the collapse
    // that follows.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    (void)model.show(browserRowSet(tree, "all", {}, std::nullopt, &model.rowSet()));
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    // The arguments of rowsRemoved are parent, first and last, so index 1 is the first removed row
    // and index 2 the last. Rows 4 to 6 go, taking ten rows down to seven.
    EXPECT_EQ(removed.front().at(1).toInt(), 4);
    EXPECT_EQ(removed.front().at(2).toInt(), 6);
    EXPECT_EQ(model.rowCount(), 7);
    // Another filter of the same tree keeps the view's place; another tree does not.
    (void)model.show(browserRowSet(tree, "sysex", {}, std::nullopt, &model.rowSet()));
    EXPECT_TRUE(model.resetKeepsPosition());
    (void)model.show(browserRowSet(mockTree(), "sysex", {}, std::nullopt, &model.rowSet()));
    // The filter is unchanged and the new tree has equal contents, so it is the tree's identity
    // alone that gives up the view's place.
    EXPECT_FALSE(model.resetKeepsPosition());
}

TEST(BrowserRowsModel, FilteredCopyIsReusedOnlyForTheSameTreeAndFilter) {
    const Tree tree = mockTree();
    const BrowserRowSet first = browserRowSet(tree, "sysex", {}, std::nullopt);
    // This compares pointers, not contents: a different expansion and selection still share the
    // filtered copy held by the earlier row set.
    EXPECT_EQ(browserRowSet(tree, "sysex", {kDemo}, kDemo, &first).shown, first.shown);
    EXPECT_NE(browserRowSet(tree, "sequences", {}, std::nullopt, &first).shown, first.shown);
    EXPECT_NE(browserRowSet(mockTree(), "sysex", {}, std::nullopt, &first).shown, first.shown);
    // The "all" filter needs no copy, so the row set points at the given tree itself, even when
    // the earlier set holds a filtered one.
    EXPECT_EQ(browserRowSet(tree, "all", {}, std::nullopt, &first).shown, tree);
}

}  // namespace
}  // namespace halvorn
