/*
 * Computes SHA-256 through OpenSSL's EVP interface, keeping the library's context out of the
 * header. The constructor starts the digest, update feeds it chunks in order and finishHex closes
 * it, so it is called once, last.
 */
#include "core/common/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace halvorn {

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when the constructor throws, so the context is released
        // here; EVP_MD_CTX_free accepts null.
        EVP_MD_CTX_free(state_->context);
        throw std::runtime_error("SHA-256 is not available.");
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(state_->context);
}

void Sha256::update(ByteView chunk) {
    if (!chunk.empty()) EVP_DigestUpdate(state_->context, chunk.data(), chunk.size());
}

std::string Sha256::finishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context, digest, &length);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half comes first: byte 0xA5 becomes "a5".
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 0x0F]);
    }
    return hex;
}

std::string sha256Hex(ByteView content) {
    Sha256 digest;
    digest.update(content);
    return digest.finishHex();
}

}  // namespace halvorn
