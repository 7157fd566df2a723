/*
 * Maps command names to handlers and runs one per request. dispatchHostCommand finds the name in a
 * table built once, wraps the JSON record in Arguments and calls the handler, which decodes its
 * arguments, converts path text, calls the matching host function and turns the answer into JSON.
 * Exceptions derived from std::exception, whether from decoding or from the work itself, end up as
 * the text of a failed result. hostCommandNames reads the same table, so a new entry there is both
 * runnable and listed.
 */
#include "host/host_commands.h"

#include "host/host_error.h"
#include "host/package_folders.h"
#include "host/path_text.h"

namespace halvorn::host {

namespace {

// Thrown while decoding arguments, before the command runs.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives handlers typed access to the named values. It keeps a reference to the record, so it must
// not outlive the JSON passed to the dispatcher; one is built for each dispatched call. Names that
// no handler asks for are ignored.
class Arguments {
public:
    Arguments(std::string_view command, const Json& record) : command_(command), record_(record) {
        // Null is accepted so that commands without arguments need no empty record. An array or a
        // plain number is refused before the handler starts.
        if (!record_.is_null() && !record_.is_object()) {
            throw ArgumentError("Host command " + command_ + ": the arguments must be a record of named values.");
        }
    }

    std::string text(const char* name) const {
        const Json& value = find(name);
        // No conversion is attempted: a number given for "title" fails with "argument 'title' must
        // be text."
        if (!value.is_string()) throw typeError(name, "text");
        return value.get<std::string>();
    }

    Bytes bytes(const char* name) const {
        const Json& value = find(name);
        if (!value.is_array()) throw typeError(name, "a list of integers from 0 to 255");
        Bytes bytes;
        bytes.reserve(value.size());
        for (const Json& item : value) {
            // Checked before narrowing, because a cast to one byte would turn 256 into 0 and -1
            // into 255. Fractional numbers fail both tests, and one bad item rejects the whole
            // list. An empty list is valid and gives no bytes.
            const bool inRange =
                (item.is_number_unsigned() && item.get<std::uint64_t>() <= 255) ||
                (item.is_number_integer() && item.get<std::int64_t>() >= 0 && item.get<std::int64_t>() <= 255);
            if (!inRange) throw typeError(name, "a list of integers from 0 to 255");
            bytes.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
        }
        return bytes;
    }

private:
    // With a null record every name is reported missing. A name present with the value null is
    // found, so it fails later as a wrong type rather than as missing.
    const Json& find(const char* name) const {
        if (record_.is_object()) {
            auto it = record_.find(name);
            if (it != record_.end()) return *it;
        }
        throw ArgumentError("Host command " + command_ + ": missing argument '" + name + "'.");
    }

    // Returns the error instead of throwing it, so the `throw` stays visible in the calling
    // method.
    ArgumentError typeError(const char* name, const char* expected) const {
        return ArgumentError("Host command " + command_ + ": argument '" + name + "' must be " + expected + ".");
    }

    std::string command_;
    const Json& record_;
};

// The pointer is tested only when a command needs dialogs, so a process without them can still run
// the other commands.
HostDialogs& dialogsOf(HostServices& services) {
    if (services.dialogs == nullptr) throw HostCommandError("No dialogs are available in this process.");
    return *services.dialogs;
}

ProcessLauncher& launcherOf(HostServices& services) {
    if (services.launcher == nullptr) throw HostCommandError("No programs can be started from this process.");
    return *services.launcher;
}

using Handler = std::function<Json(const Arguments&, HostServices&)>;

// A vector rather than a map, because its order is the order hostCommandNames reports. The static
// is built on first use and never changed afterwards, so references to its entries stay valid.
const std::vector<std::pair<std::string, Handler>>& catalogue() {
    static const std::vector<std::pair<std::string, Handler>> commands = {
        {"choose_backup_destination",
         [](const Arguments&, HostServices& services) { return Json(chooseBackupDestination(dialogsOf(services))); }},
        {"default_output_folder",
         [](const Arguments&, HostServices& services) {
             return Json(pathToString(defaultOutputFolder(services.environment)));
         }},
        {"choose_save_file",
         [](const Arguments& args, HostServices& services) {
             // Read into locals one after another, since C++ leaves the evaluation order of
             // function arguments open. If both are missing, the error names "title". Both are
             // also checked before the dialogs are asked for.
             const std::string title = args.text("title");
             const std::string defaultName = args.text("defaultName");
             auto chosen = chooseSaveFile(dialogsOf(services), title, defaultName);
             // A dismissed dialog is a success with null here, while choose_backup_destination
             // turns the same event into an error.
             return chosen ? Json(*chosen) : Json();
         }},
        {"write_text_file",
         [](const Arguments& args, HostServices&) {
             const std::string path = args.text("path");
             // Decoded before the write begins, so a missing or mistyped "contents" leaves the
             // disk untouched.
             const std::string contents = args.text("contents");
             writeTextFile(pathFromText(path), contents);
             return Json();
         }},
        {"write_binary_file",
         [](const Arguments& args, HostServices&) {
             const std::string path = args.text("path");
             const Bytes bytes = args.bytes("bytes");
             writeBinaryFile(pathFromText(path), bytes);
             return Json();
         }},
        {"create_export_package",
         [](const Arguments& args, HostServices& services) {
             // The time is read from the clock here and passed in, which lets a caller with a
             // fixed clock get a repeatable time.
             return toJson(createExportPackage(pathFromText(args.text("parentDestination")), services.clock()));
         }},
        {"reveal_in_finder",
         [](const Arguments& args, HostServices& services) {
             const std::string path = args.text("path");
             revealInFinder(pathFromText(path), launcherOf(services), services.platform);
             return Json();
         }},
        {"open_external_url",
         [](const Arguments& args, HostServices& services) {
             const std::string url = args.text("url");
             // The launcher is looked up only after the argument was decoded, so a missing "url"
             // is reported ahead of a missing launcher.
             openExternalUrl(url, launcherOf(services), services.platform);
             return Json();
         }},
        {"create_disk_package",
         [](const Arguments& args, HostServices& services) {
             return toJson(createDiskPackage(pathFromText(args.text("parentDestination")), services.clock()));
         }},
        {"ensure_package_structure",
         [](const Arguments& args, HostServices&) {
             ensurePackageStructure(pathFromText(args.text("packagePath")));
             return Json();
         }},
        {"copy_file_to_package",
         [](const Arguments& args, HostServices&) {
             const std::string source = args.text("sourcePath");
             const std::string destination = args.text("destinationPath");
             // Uses the default durability, so the copy is synced before the command answers. The
             // byte count it returns is dropped and the answer is null.
             copyFileToPackage(pathFromText(source), pathFromText(destination));
             return Json();
         }},
        {"copy_directory_to_original_files",
         [](const Arguments& args, HostServices&) {
             const std::string source = args.text("sourcePath");
             const std::string package = args.text("packagePath");
             return toJson(copyDirectoryToOriginalFiles(pathFromText(source), pathFromText(package)));
         }},
        {"write_report_files",
         [](const Arguments& args, HostServices&) {
             const std::string package = args.text("packagePath");
             const std::string reportTxt = args.text("reportTxt");
             // All three texts are decoded before the call, so a bad "reportJson" cannot leave
             // only the text report written.
             const std::string reportJson = args.text("reportJson");
             writeReportFiles(pathFromText(package), reportTxt, reportJson);
             return Json();
         }},
        {"write_session_log",
         [](const Arguments& args, HostServices&) {
             const std::string package = args.text("packagePath");
             const std::string logTxt = args.text("logTxt");
             writeSessionLog(pathFromText(package), logTxt);
             return Json();
         }},
    };
    return commands;
}

}  // namespace

const std::vector<std::string>& hostCommandNames() {
    // Copied once from the catalogue on the first call; later calls return the same list.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [name, handler] : catalogue()) list.push_back(name);
        return list;
    }();
    return names;
}

// For "write_text_file" with only "path" given, the entry is found, "path" decodes, and "contents"
// throws. The result has ok false and the error "Host command write_text_file: missing argument
// 'contents'."
HostCommandResult dispatchHostCommand(std::string_view command, const Json& arguments, HostServices& services) {
    for (const auto& [name, handler] : catalogue()) {
        // The match is exact, including case.
        if (name != command) continue;
        try {
            // Built inside the try block, so a record of the wrong shape also becomes a failed
            // result.
            const Arguments args(command, arguments);
            return HostCommandResult::success(handler(args, services));
        } catch (const std::exception& failure) {
            return HostCommandResult::failure(failure.what());
        }
    }
    // Reached only when no name matched, since a matched command returns from inside the loop on
    // success and on failure.
    return HostCommandResult::failure("Unknown host command: " + std::string(command));
}

}  // namespace halvorn::host
