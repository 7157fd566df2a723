/*
 * Checks SHA-256 against known digests, in one call and in pieces, and checks that dumping JSON
 * copes with strings that are not UTF-8.
 */
#include <gtest/gtest.h>

#include "core/common/json.h"
#include "core/common/sha256.h"

namespace halvorn {
namespace {

TEST(Sha256, KnownDigestsWholeAndStreamed) {
    EXPECT_EQ(sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const Bytes abc = bytesOf("abc");
    EXPECT_EQ(sha256Hex(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 streamed;
    // Splitting the input after one byte must not change the digest.
    streamed.update(ByteView(abc).subspan(0, 1));
    streamed.update(ByteView(abc).subspan(1));
    EXPECT_EQ(streamed.finishHex(), sha256Hex(abc));
}

TEST(Json, InvalidUtf8IsReplacedNotThrown) {
    Json j;
    // 0xFF never occurs in UTF-8; the dump must hold U+FFFD, bytes EF BF BD, in its place.
    j["name"] = std::string("SONG\xff.T01");
    EXPECT_NO_THROW({
        const std::string text = dumpJson(j);
        EXPECT_NE(text.find("SONG\xef\xbf\xbd.T01"), std::string::npos);
    });
}

}  // namespace
}  // namespace halvorn
