/*
 * Pins the checksum by worked values: add the bytes, keep the low 7 bits and negate them within 7
 * bits. For 1, 2, 3 the sum is 6 and 128 - 6 = 0x7A.
 */
#include <gtest/gtest.h>

#include "core/analysis/yamaha_checksum.h"

namespace halvorn {
namespace {

TEST(YamahaChecksum, Values) {
    const std::vector<std::pair<Bytes, int>> cases = {
        {{}, 0}, {{0x01, 0x02, 0x03}, 0x7A}, {{0x7F}, 1}, {{0xFF}, 1}, {{0x40, 0x40}, 0}, {Bytes(1000, 0x7F), 0x68},
    };
    for (const auto& [data, checksum] : cases) EXPECT_EQ(yamahaChecksum(data), checksum);
}

// The last byte is the checksum of those before it, so at least one data byte must precede it.
TEST(YamahaChecksum, Verification) {
    EXPECT_TRUE(hasValidYamahaChecksum(Bytes{0x01, 0x02, 0x03, 0x7A}));
    EXPECT_FALSE(hasValidYamahaChecksum(Bytes{0x01, 0x02, 0x03, 0x7B}));
    EXPECT_TRUE(hasValidYamahaChecksum(Bytes{0x00, 0x00}));
    EXPECT_FALSE(hasValidYamahaChecksum(Bytes{0x00}));
    EXPECT_FALSE(hasValidYamahaChecksum(Bytes{}));
}

}  // namespace
}  // namespace halvorn
