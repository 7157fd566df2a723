#pragma once
// SHA-256 (FIPS 180-4) as 64 lower-case hexadecimal digits, whole or streamed.

#include <memory>
#include <string>

#include "core/common/bytes.h"

namespace halvorn {

std::string sha256Hex(ByteView content);

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(ByteView chunk);
    // Ends the digest; the object may not be updated afterwards.
    std::string finishHex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace halvorn
