#pragma once
// The two forms of the report: plain text (no blank line anywhere) and JSON.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/common/json_text.h"
#include "core/package/report_records.h"

namespace halvorn {

std::string formatReportText(const DiskReport& report);

// The same text handed to `sink` piece by piece: the container lines of a big
// source run to tens of megabytes.
void writeReportText(const DiskReport& report, const std::function<void(std::string_view)>& sink);

// Indented by two spaces, no final line feed; `source` is null without a source.
std::string formatReportJson(const DiskReport& report);

// The same text handed to `sink` piece by piece (a disk's analyses can make a
// report of hundreds of megabytes, which need never be held whole).
void writeReportJson(const DiskReport& report, const std::function<void(std::string_view)>& sink);

// The same, calling `beforeBackup` once every part but the backup section is
// handed to `sink`; only then is report.backup read, so the caller may still
// complete it until `beforeBackup` returns.
void writeReportJson(const DiskReport& report, const std::function<void(std::string_view)>& sink,
                     const std::function<void()>& beforeBackup);

// The JSON report written in three steps, with the same bytes as
// writeReportJson: the opening (app, time, source), each file's record in
// order, then the warnings and the backup section. For a report whose records
// are written while the files are still being scanned. Text goes to `sink` in
// pieces of about a megabyte.
class JsonReportWriter {
public:
    explicit JsonReportWriter(std::function<void(std::string_view)> sink);
    JsonReportWriter(const JsonReportWriter&) = delete;
    JsonReportWriter& operator=(const JsonReportWriter&) = delete;

    void opening(const std::string& app, const std::string& generatedAt, const std::optional<SourceDescriptor>& source);
    void file(const ScannedFile& file);
    // The rest; `beforeBackup` as for writeReportJson: `backup` is read only
    // once it returns.
    void closing(const std::vector<std::string>& warnings, const std::optional<BackupSection>& backup,
                 const std::function<void()>& beforeBackup = {});

private:
    std::function<void(std::string_view)> sink_;
    std::string text_;
    std::unique_ptr<JsonTextWriter> out_;
};

// The "Container Tree" lines of the text report, from the item tree's containers.
std::vector<std::string> containerTreeLines(const std::vector<BrowserNode>& tree);

}  // namespace halvorn
