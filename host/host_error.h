#pragma once
// A host command's own refusal (a dismissed dialog, a refused address, a failed
// launch). File-system failures use core's FileSystemError; the dispatcher turns
// either into the command's error text.

#include <stdexcept>
#include <string>

namespace halvorn::host {

class HostCommandError : public std::runtime_error {
public:
    explicit HostCommandError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace halvorn::host
