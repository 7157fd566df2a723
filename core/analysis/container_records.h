#pragma once
// What was found inside one All Data container. Property order is the order of
// the JSON report, which is a file format.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/hex.h"
#include "core/common/json.h"
#include "core/common/json_text.h"
#include "core/common/shared_text.h"
#include "core/common/text_list.h"

namespace halvorn {

// A container can hold hundreds of markers and blocks, a disk hundreds of
// containers: their texts from the analyser's fixed vocabulary are shared, the
// preview is kept as bytes, and a block's extracted file name, which follows
// from the container's name, is made when it is written (extractedFileName).
struct ContainerMarker {
    SharedText marker;
    std::int64_t offset = 0;
    SharedText kind;  // "ascii" or "binary"
};

struct ContainerBlock {
    SharedText type;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    double confidence = 0.0;
    SharedText marker;
    HexPreview rawPreview;
    SharedText status;
};

struct ContainerAnalysis {
    std::string sourceFileName;
    std::string containerType;
    std::int64_t fileSize = 0;
    std::string headerHex;
    std::string headerAscii;
    TextList printableStrings;
    std::vector<ContainerMarker> markers;
    std::vector<ContainerBlock> blocks;
    std::vector<std::string> warnings;
    std::string conversionStatus;
};

// The analysis of one scanned file, held once however often its record is
// copied (into reports, export requests, snapshots): a disk's analyses can run
// to hundreds of megabytes. Reads like a std::optional; changing it goes
// through edit(), which leaves the other copies as they were.
class SharedContainerAnalysis {
public:
    SharedContainerAnalysis() = default;
    // Implicit, as the optional's own constructors are.
    SharedContainerAnalysis(std::nullopt_t) {}
    SharedContainerAnalysis(ContainerAnalysis value) : value_(std::make_shared<ContainerAnalysis>(std::move(value))) {}
    SharedContainerAnalysis(const std::optional<ContainerAnalysis>& value) {
        if (value) value_ = std::make_shared<ContainerAnalysis>(*value);
    }

    [[nodiscard]] bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const ContainerAnalysis& operator*() const { return *value_; }
    const ContainerAnalysis* operator->() const { return value_.get(); }
    [[nodiscard]] const ContainerAnalysis& value() const {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }

    ContainerAnalysis& emplace() {
        value_ = std::make_shared<ContainerAnalysis>();
        return *value_;
    }
    void reset() { value_.reset(); }
    // This record's own analysis to change; must hold one.
    ContainerAnalysis& edit() {
        if (value_.use_count() > 1) value_ = std::make_shared<ContainerAnalysis>(*value_);
        return *value_;
    }

private:
    std::shared_ptr<ContainerAnalysis> value_;
};

Json toJson(const ContainerMarker& value);
Json toJson(const ContainerBlock& value, const std::string& extractedFileName);
Json toJson(const ContainerAnalysis& value);

// The name a block's bytes take when extracted: the container's name made safe,
// the block's type and its offset ("DEMO_ALL_yamaha_sysex_offset_00000040.syx").
std::string extractedFileName(const ContainerAnalysis& analysis, const ContainerBlock& block);

// The same text as dumping toJson, written straight out (keep the two in step).
void writeJson(JsonTextWriter& out, const ContainerAnalysis& value);

}  // namespace halvorn
