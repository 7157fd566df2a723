// Writes the man page and the bash completion of halvorn-cli from the commands'
// own declarations (the same ones its --help prints), so neither can fall
// behind the tool. Run at build time.
// Usage: halvorn-cli-docs man VERSION DATE OUT | halvorn-cli-docs bash-completion OUT

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/help.h"
#include "cli/registry.h"

namespace halvorn::cli {
namespace {

// Text as roff reads it literally: backslashes and hyphens escaped, a leading
// control character defused, the one non-ASCII character we use spelled out.
std::string roff(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if (text.compare(i, 3, "\xE2\x80\xA6") == 0) {
            out += "...";
            // The match is three bytes long; the loop's own step passes one and this passes the
            // other two, so no partial character reaches the page.
            i += 2;
        } else {
            out += c;
        }
    }
    // A line that starts with a dot or an apostrophe is a roff request and would not be printed;
    // the zero-width \& in front makes ".img" ordinary text.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out = "\\&" + out;
    return out;
}

bool sameCodes(const std::vector<ExitCode>& a, const std::vector<ExitCode>& b) {
    // Order counts as well as content: the same codes in another order compare as different, and
    // manPage then prints them in full.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].code != b[i].code || a[i].meaning != b[i].meaning) return false;
    }
    return true;
}

void exitCodes(std::ostream& out, const std::vector<ExitCode>& codes) {
    for (const auto& code : codes) out << ".TP\n.B " << code.code << "\n" << roff(code.meaning) << "\n";
}

std::string manPage(const std::string& version, const std::string& date) {
    std::ostringstream out;
    out << ".TH HALVORN\\-CLI 1 \"" << date << "\" \"Halvorn " << version << "\" \"User Commands\"\n"
        << ".SH NAME\nhalvorn\\-cli \\- rescue the data on Yamaha SY77, SY99 and TG77 floppy disks from the command "
           "line\n"
        << ".SH SYNOPSIS\n.B halvorn\\-cli\n.I COMMAND\n.RI [ ARGS ]\n.br\n.B halvorn\\-cli\n.I COMMAND\n"
           ".B \\-\\-help\n.br\n.B halvorn\\-cli \\-\\-version\n"
        << ".SH DESCRIPTION\n"
        << roff(kToolSummary) << "\n.PP\n"
        << roff(kSourceHelp) << "\n.PP\nProgress goes to stderr, as a bar when stderr is a terminal.\n"
        << ".SH COMMANDS\n";
    for (const auto& command : sortedCommands()) {
        const CommandHelp& help = command.help;
        out << ".SS \"" << roff(command.usage) << "\"\n";
        if (!help.summary.empty()) out << roff(help.summary) << "\n";
        for (const auto& argument : help.arguments) {
            out << ".TP\n.I " << roff(argument.name) << "\n" << roff(argument.help) << "\n";
        }
        for (const auto& option : help.options) {
            out << ".TP\n";
            if (option.value.empty()) {
                out << ".B " << roff(option.name) << "\n";
            } else {
                // .BI joins its arguments without a space, so the blank is put inside the quotes:
                // --out with value DIR gives .BI \-\-out " DIR", a bold name and an italic value.
                out << ".BI " << roff(option.name) << " \" " << roff(option.value) << "\"\n";
            }
            out << roff(option.help) << "\n";
        }
        // Printed where a command departs from the standard codes; the EXIT STATUS section at the
        // end covers the others.
        if (!sameCodes(help.exitCodes, standardExitCodes())) {
            out << ".PP\nExit status:\n.RS\n";
            exitCodes(out, help.exitCodes);
            out << ".RE\n";
        }
        if (!help.examples.empty()) {
            out << ".PP\n" << (help.examples.size() == 1 ? "Example:" : "Examples:") << "\n.RS\n.nf\n";
            for (const auto& example : help.examples) out << roff(example) << "\n";
            out << ".fi\n.RE\n";
        }
    }
    out << ".SH EXIT STATUS\nUnless a command above says otherwise:\n";
    exitCodes(out, standardExitCodes());
    out << ".SH SEE ALSO\n.BR halvorn (1)\n";
    return out.str();
}

std::string words(const std::vector<std::string>& list) {
    std::string out;
    // The blank goes before each word but the first, so "a" and "b" give "a b". compgen -W splits
    // its list at blanks, so a word holding one would be offered in pieces.
    for (const auto& word : list) out += (out.empty() ? "" : " ") + word;
    return out;
}

// Commands, then each command's options; an option's value as its choices, a
// folder for DIR, a file name otherwise; a positional with choices (host's
// COMMAND) completes to them in its place.
std::string bashCompletion() {
    // The script works in layers: the first word picks the command's arm, an inner case on the
    // previous word answers an option's value and returns, and otherwise the arm sets options and
    // first for the common tail to use.
    std::vector<std::string> names;
    for (const auto& command : sortedCommands()) names.push_back(command.name);
    std::ostringstream out;
    out << "# bash completion for halvorn-cli, made from its commands' declarations\n"
        << "_halvorn_cli() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        << "    local commands=\"" << words(names) << "\"\n"
        << "    COMPREPLY=()\n"
        << "    if [[ $COMP_CWORD -eq 1 ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$commands help --help --version\" -- \"$cur\"))\n"
        << "        return\n"
        << "    fi\n"
        << "    local options=\"\" first=\"\"\n"
        << "    case ${COMP_WORDS[1]} in\n"
        << "    help|--help|-h)\n"
        << "        [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
        << "        return ;;\n";
    for (const auto& command : sortedCommands()) {
        std::vector<std::string> options;
        out << "    " << command.name << ")\n";
        // Collected apart from out, so that the case on $prev is written just for commands with an
        // option that takes a value.
        std::ostringstream values;
        for (const auto& option : command.help.options) {
            options.push_back(option.name);
            if (option.value.empty()) continue;
            values << "        " << option.name << ") ";
            if (!option.choices.empty()) {
                values << "COMPREPLY=($(compgen -W \"" << words(option.choices) << "\" -- \"$cur\")); return ;;\n";
            } else if (option.value == "DIR") {
                values << "COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
            } else {
                values << "COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
            }
        }
        options.push_back("--help");
        if (!values.str().empty()) out << "        case $prev in\n" << values.str() << "        esac\n";
        // Looks at the first positional alone, which fits the tail's test for $COMP_CWORD equal to
        // 2: the command is word 1, its first argument word 2.
        if (!command.help.arguments.empty() && !command.help.arguments.front().choices.empty()) {
            out << "        first=\"" << words(command.help.arguments.front().choices) << "\"\n";
        }
        out << "        options=\"" << words(options) << "\" ;;\n";
    }
    // An unknown command leaves COMPREPLY empty, and -o bashdefault then lets bash try its own
    // completions. For a known one, a word starting with "-" gets the options, word 2 gets the
    // choices in first if there are any, and the rest get file names.
    out << "    *) return ;;\n"
        << "    esac\n"
        << "    if [[ $cur == -* ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        << "    elif [[ -n $first && $COMP_CWORD -eq 2 ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$first\" -- \"$cur\"))\n"
        << "    else\n"
        << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        << "    fi\n"
        << "}\n"
        << "complete -o filenames -o bashdefault -F _halvorn_cli halvorn-cli\n";
    return out.str();
}

int write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    // Tested after close, because buffered text is written there and a full disk may show up no
    // earlier. A file that failed to open is caught here too.
    if (!file) {
        std::cerr << "halvorn-cli-docs: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace halvorn::cli

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The counts include the mode word, so "man" needs four and "bash-completion" two. Anything
    // else falls through to the usage text and status 2, which stays distinct from the 1 that
    // write returns.
    if (args.size() == 4 && args[0] == "man")
        return halvorn::cli::write(args[3], halvorn::cli::manPage(args[1], args[2]));
    if (args.size() == 2 && args[0] == "bash-completion")
        return halvorn::cli::write(args[1], halvorn::cli::bashCompletion());
    std::cerr << "Usage: halvorn-cli-docs man VERSION DATE OUT | halvorn-cli-docs bash-completion OUT\n";
    return 2;
}
