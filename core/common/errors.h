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

}  // namespace halvorn
