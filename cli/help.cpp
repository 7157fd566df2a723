/*
 * Lays out help as plain text from the registered command declarations, so a new command appears
 * without changes here. toolHelp and commandHelp assemble the pages; both send prose through
 * wrapped, which breaks lines at a fixed width, while usage lines and examples are added
 * unwrapped. Option and argument lists go through entry, which puts the help in a second column.
 */
#include "cli/help.h"

#include <algorithm>
#include <sstream>

namespace halvorn::cli {

namespace {

constexpr std::size_t kWidth = 100;
constexpr std::size_t kColumn = 22;

// Words of `text` in lines of at most kWidth, each line begun with `indent`.
std::string wrapped(const std::string& text, std::size_t indent, std::size_t firstIndent) {
    // Extraction splits at any white space, so line breaks and repeated blanks in the text are
    // lost.
    std::istringstream words(text);
    std::string out(firstIndent, ' ');
    std::size_t lineLength = firstIndent;
    bool lineEmpty = true;
    std::string word;
    while (words >> word) {
        // The 1 is the blank before the word: at length 96 a three-letter word ends at 100 and
        // fits, a four-letter one wraps. A word longer than the line is not split but stands on
        // its own line.
        if (!lineEmpty && lineLength + 1 + word.size() > kWidth) {
            out.append("\n").append(indent, ' ');
            lineLength = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        lineEmpty = false;
    }
    return out + "\n";
}

// "  NAME           help", the help wrapped under itself.
std::string entry(const std::string& name, const std::string& help) {
    std::string head = "  " + name;
    // At least two blanks must separate name and help, so names up to 18 characters share the
    // line. "--tolerance TICKS" has 17, making a head of 19 padded to 22; a longer name gets its
    // own line.
    if (head.size() + 2 > kColumn) return head + "\n" + wrapped(help, kColumn, kColumn);
    head.resize(kColumn, ' ');
    // Wrapping with the full indent and then cutting it off makes the first line's width count the
    // name column.
    return head + wrapped(help, kColumn, kColumn).substr(kColumn);
}

std::string optionName(const CommandOption& option) {
    return option.value.empty() ? option.name : option.name + " " + option.value;
}

std::string exitCodes(const std::vector<ExitCode>& codes) {
    std::string out = "Exit status:\n";
    for (const auto& code : codes) {
        // Two blanks, a one-digit code and the two blanks left of the five-blank indent put the
        // text in column 5, level with its continuation lines. A two-digit code would push the
        // first line out by one.
        out += "  " + std::to_string(code.code) + wrapped(code.meaning, 5, 5).substr(3);
    }
    return out;
}

}  // namespace

// Sorts a copy, leaving the registry's own order alone. Registration order across source files is
// not something to rely on, so listings sort by name.
std::vector<Command> sortedCommands() {
    auto sorted = commands();
    std::sort(sorted.begin(), sorted.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return sorted;
}

// Cuts at the first full stop followed by a blank and keeps the stop; ".Mnn" does not end a
// sentence, but "e.g. " would. Without a match the whole text is returned.
std::string firstSentence(const std::string& text) {
    const std::size_t end = text.find(". ");
    return end == std::string::npos ? text : text.substr(0, end + 1);
}

std::string toolHelp() {
    std::string out =
        "Usage: halvorn-cli COMMAND [ARGS]\n"
        "       halvorn-cli COMMAND --help\n"
        "       halvorn-cli --version\n\n";
    out += wrapped(kToolSummary, 0, 0) + "\n" + wrapped(kSourceHelp, 0, 0) + "\nCommands:\n";
    for (const auto& command : sortedCommands()) {
        out += "  " + command.usage + "\n";
        if (!command.help.summary.empty()) out += wrapped(firstSentence(command.help.summary), 6, 6);
    }
    return out + "\n" + exitCodes(standardExitCodes());
}

std::string commandHelp(const Command& command) {
    const CommandHelp& help = command.help;
    std::string out = "Usage: halvorn-cli " + command.usage + "\n";
    // Appended piece by piece: "\n" + text trips a false -Wrestrict of g++ 12 at -O3.
    if (!help.summary.empty()) out.append("\n").append(wrapped(help.summary, 0, 0));
    if (!help.arguments.empty()) {
        out += "\nArguments:\n";
        for (const auto& argument : help.arguments) out += entry(argument.name, argument.help);
    }
    out += "\nOptions:\n";
    for (const auto& option : help.options) out += entry(optionName(option), option.help);
    // Added here for every command, so commands do not declare it themselves.
    out += entry("-h, --help", "show this help and exit");
    out.append("\n").append(exitCodes(help.exitCodes));
    if (!help.examples.empty()) {
        out += help.examples.size() == 1 ? "\nExample:\n" : "\nExamples:\n";
        for (const auto& example : help.examples) out += "  " + example + "\n";
    }
    return out;
}

}  // namespace halvorn::cli
