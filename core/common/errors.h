#pragma once
// The one exception type for file-system failures inside an action. It carries
// the host's or the system's display text; the action decides whether it stops.

#include <stdexcept>
#include <string>

namespace halvorn {

class FileSystemError : public std::runtime_error {
public:
    explicit FileSystemError(const std::string& message) : std::runtime_error(message) {}
};

// The failure lies with the source (a file gone, unreadable or changed since
// the scan), not with the package being written.
class SourceReadError : public FileSystemError {
public:
    using FileSystemError::FileSystemError;
};

}  // namespace halvorn
