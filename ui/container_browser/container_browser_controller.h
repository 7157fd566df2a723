#pragma once
// The container browser window's controller. It owns only the window's filter,
// selection and expansion; everything else comes from the snapshot the main
// window keeps in the shared settings store, read again on every change of
// that key. The snapshot of a large source is several megabytes of JSON, so it
// is parsed and turned into a tree on a worker; only the newest read applies.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/main_window/list_models.h"
#include "ui/panels/browser_rows_model.h"

namespace halvorn {

namespace host {
class HostDialogs;
}

class Clock;
class SettingsChannel;
class WorkRunner;
struct BrowserWindowModel;

// Writes `contents` to `path`; throws on failure.
using TextFileWriter = std::function<void(const std::string& path, const std::string& contents)>;

struct ContainerBrowserServices {
    SettingsChannel* settings = nullptr;
    host::HostDialogs* dialogs = nullptr;
    const Clock* clock = nullptr;
    // Null: snapshots are read on the calling thread (tests).
    WorkRunner* runner = nullptr;
    // Null: host::writeTextFile.
    TextFileWriter writeTextFile;
    // The language of a snapshot that names none, before the store's language.
    std::string systemLanguageTag;
};

class ContainerBrowserController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString sourceLine READ sourceLine NOTIFY snapshotChanged)
    Q_PROPERTY(QVariantList toolbarChips READ toolbarChips NOTIFY snapshotChanged)
    Q_PROPERTY(QString savePackageTooltip READ savePackageTooltip CONSTANT)
    Q_PROPERTY(QString exportSysexTooltip READ exportSysexTooltip NOTIFY snapshotChanged)
    Q_PROPERTY(QString exportMidiTooltip READ exportMidiTooltip NOTIFY snapshotChanged)
    Q_PROPERTY(QString packageText READ packageText NOTIFY snapshotChanged)
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY snapshotChanged)
    Q_PROPERTY(QString language READ language NOTIFY snapshotChanged)
    Q_PROPERTY(QString selectionTitle READ selectionTitle NOTIFY snapshotChanged)
    Q_PROPERTY(QString selectionEmptyText READ selectionEmptyText NOTIFY snapshotChanged)
    Q_PROPERTY(QString filter READ filter NOTIFY viewChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY viewChanged)
    Q_PROPERTY(QStringList expandedIds READ expandedIds NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap selection READ selection NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap song READ song NOTIFY viewChanged)
    Q_PROPERTY(QObject* rows READ rows CONSTANT)
    Q_PROPERTY(QObject* categories READ categories CONSTANT)
    Q_PROPERTY(QObject* chips READ chips CONSTANT)

public:
    explicit ContainerBrowserController(ContainerBrowserServices services, QObject* parent = nullptr);
    ~ContainerBrowserController() override;

    // Reads the stored snapshot and follows its key from now on.
    void start();

    [[nodiscard]] QString sourceLine() const;
    [[nodiscard]] QVariantList toolbarChips() const;
    [[nodiscard]] QString savePackageTooltip() const;
    [[nodiscard]] QString exportSysexTooltip() const;
    [[nodiscard]] QString exportMidiTooltip() const;
    [[nodiscard]] QString packageText() const;
    [[nodiscard]] QString updatedText() const;
    [[nodiscard]] QString language() const;
    [[nodiscard]] QString selectionTitle() const;
    [[nodiscard]] QString selectionEmptyText() const;
    [[nodiscard]] QString filter() const { return QString::fromStdString(filter_); }
    [[nodiscard]] QString selectedId() const;
    [[nodiscard]] QStringList expandedIds() const;
    [[nodiscard]] QVariantMap selection() const { return selection_; }
    // The selected node's song view (SongPanel's `song`), read from the file
    // the snapshot names; {shown: false} when there is none.
    [[nodiscard]] QVariantMap song() const { return song_; }
    [[nodiscard]] BrowserRowsModel* rows() { return &rows_; }
    [[nodiscard]] RecordListModel* categories() { return &categories_; }
    [[nodiscard]] RecordListModel* chips() { return &chips_; }

    Q_INVOKABLE void setFilter(const QString& key);
    Q_INVOKABLE void select(const QString& id);
    Q_INVOKABLE void toggle(const QString& id);
    // A row activated in the table: a node with children opens or closes, then it is selected.
    Q_INVOKABLE void activate(const QString& id);
    // The disk report of the snapshot's source, saved where the user says;
    // a cancel or a failure does nothing.
    Q_INVOKABLE void saveReport();
    // Asks the main window to dock the browser, then asks to close this window.
    Q_INVOKABLE void dockBack();

    // From the store: another window changed `key` (empty: the whole store).
    void otherWindowChanged(const QString& key);

signals:
    void snapshotChanged();
    void viewChanged();
    // A snapshot read was applied (tests wait for it).
    void snapshotApplied();
    // The window should close now.
    void closeRequested();

public:
    // The window's own choices.
    struct ViewState {
        std::string filter;
        std::optional<std::string> selectedId;
        std::vector<std::string> expanded;
        bool operator==(const ViewState&) const = default;
    };

private:
    struct PreparedView;
    [[nodiscard]] ViewState ownState() const;
    // `previous`: the rows shown now, whose filtered tree may serve again.
    [[nodiscard]] static std::shared_ptr<PreparedView> prepare(const std::shared_ptr<const BrowserWindowModel>& model,
                                                               ViewState state,
                                                               const BrowserRowSet* previous = nullptr);
    void readSnapshot();
    void apply(std::shared_ptr<const BrowserWindowModel> model, const ViewState& askedWith,
               std::shared_ptr<PreparedView> view);
    // Returns the rows it replaced.
    [[nodiscard]] BrowserRowSet show(PreparedView& view);
    void updateView();

    ContainerBrowserServices services_;
    std::shared_ptr<const BrowserWindowModel> model_;
    bool reading_ = false;
    bool rereadWanted_ = false;
    std::string filter_ = "all";
    std::optional<std::string> selectedId_;
    std::vector<std::string> expanded_;
    QVariantMap selection_;
    QVariantMap song_;
    BrowserRowsModel rows_;
    RecordListModel categories_;
    RecordListModel chips_;
};

}  // namespace halvorn
