#pragma once
// Names of the files a MIDI export writes: clean names for decoded Kxx files,
// their decode report names, and the output name of copied or converted files.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvorn {

// A name that ends in a point, K (either case) and two digits.
bool isKxxName(std::string_view name);

// The last path component with a final ".Kxx" removed, then ".mid".
std::string cleanMidiName(std::string_view name);

// Path to clean name for all Kxx paths of one export; a base shared by several
// paths keeps its extension: SONG.K01 and SONG.k02 give "SONG K01.mid" and
// "SONG K02.mid".
std::map<std::string, std::string> cleanMidiNames(const std::vector<std::string>& paths);

struct DecodeReportNames {
    std::string json;  // "{stem}.decode.json"
    std::string text;  // "{stem}.decode.txt"
};

// The MIDI name without a final ".mid" or ".midi", plus the report suffixes.
DecodeReportNames decodeReportNames(std::string_view midiName);

// The sanitised name with its last extension replaced by ".mid" (a name that
// already ends in ".mid" or ".midi" stays as it is).
std::string midiOutputName(std::string_view name);

// Output names already taken in one export, compared the way a case-insensitive
// file system would. claim() returns the name itself when it is free, else the
// first free "{stem} (2){ext}", "{stem} (3){ext}", ..., so no output replaces
// another.
class OutputNameClaims {
public:
    std::string claim(const std::string& name);

private:
    std::set<std::string> taken_;
};

}  // namespace halvorn
