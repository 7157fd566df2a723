/*
 * Checks the start-up sound asset by reading its bytes directly, without an audio library. The
 * file is loaded whole, its header fields are compared with exact values, and its samples are
 * split into left and right for level and correlation measurements. Sample offsets assume a
 * 44-byte header, which the first test pins down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace halvorn {
namespace {

constexpr double kRate = 44100.0;

// A file that cannot be opened gives an empty vector, so each test asserts a size before it
// indexes or calls front. Binary mode keeps the bytes untranslated.
std::vector<std::uint8_t> readStartupSound() {
    std::ifstream in(std::string(HALVORN_ASSETS_DIR) + "/audio/startup-ready.wav", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each byte is widened before shifting, because a high byte shifted by 24 could overflow a signed
// int. The caller must leave four bytes after the offset.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

struct Channels {
    std::vector<int> left;
    std::vector<int> right;
};

// Reads the interleaved 16-bit samples that follow the 44-byte header.
Channels samplesOf(const std::vector<std::uint8_t>& file) {
    Channels c;
    // Stops before an incomplete last frame. The cast to a signed 16-bit value restores the sign:
    // bytes FF FF become -1, not 65535.
    for (std::size_t at = 44; at + 4 <= file.size(); at += 4) {
        c.left.push_back(std::int16_t(le16(file, at)));
        c.right.push_back(std::int16_t(le16(file, at + 2)));
    }
    return c;
}

// Peak level in a time window, where 0 dBFS is 32768. Both ends are clamped to the samples
// present, so asking for 4.0 s (frame 176400) stops at 176079. Silence returns -200, since the
// logarithm of zero is not finite.
double peakDbfs(const std::vector<int>& samples, double fromSeconds, double toSeconds) {
    const auto from = std::min(samples.size(), std::size_t(fromSeconds * kRate));
    const auto to = std::min(samples.size(), std::size_t(toSeconds * kRate));
    int peak = 0;
    for (auto i = from; i < to; ++i) peak = std::max(peak, std::abs(samples[i]));
    return peak == 0 ? -200.0 : 20.0 * std::log10(peak / 32768.0);
}

TEST(StartupSound, IsPlainPcmStereoWaveOfTheAgreedLength) {
    const auto file = readStartupSound();
    ASSERT_EQ(file.size(), 704360u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 704360 - 8 = 704352. The data size below
    // leaves out the 44-byte header, giving 704316, which is 176079 frames of 4 bytes.
    EXPECT_EQ(le32(file, 4), 704352u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(file, 16), 16u);      // a plain PCM format chunk, no extension
    EXPECT_EQ(le16(file, 20), 1u);       // PCM
    EXPECT_EQ(le16(file, 22), 2u);       // channels
    EXPECT_EQ(le32(file, 24), 44100u);   // frames per second
    EXPECT_EQ(le32(file, 28), 176400u);  // bytes per second
    EXPECT_EQ(le16(file, 32), 4u);       // bytes per frame
    EXPECT_EQ(le16(file, 34), 16u);      // bits per sample
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(le32(file, 40), 704316u);
    EXPECT_EQ(samplesOf(file).left.size(), 176079u);
}

TEST(StartupSound, ChannelsDifferYetSurviveAMonoMix) {
    const auto c = samplesOf(readStartupSound());
    ASSERT_EQ(c.left.size(), 176079u);
    // Sums are kept in double because squares of 16-bit samples added over 176079 frames would
    // overflow an int.
    double ll = 0, rr = 0, lr = 0;
    for (std::size_t i = 0; i < c.left.size(); ++i) {
        ll += double(c.left[i]) * c.left[i];
        rr += double(c.right[i]) * c.right[i];
        lr += double(c.left[i]) * c.right[i];
    }
    const double correlation = lr / std::sqrt(ll * rr);
    // Well below 1: two distinct channels, not one copied. Clearly above 0: summed
    // to mono (one laptop speaker) the chord does not cancel itself out.
    EXPECT_LT(correlation, 0.9);
    EXPECT_GT(correlation, 0.2);
}

TEST(StartupSound, SwellsHoldsAtMinus4Point4DbfsAndFadesToSilence) {
    const auto c = samplesOf(readStartupSound());
    ASSERT_EQ(c.left.size(), 176079u);
    for (const auto* channel : {&c.left, &c.right}) {
        SCOPED_TRACE(channel == &c.left ? "left" : "right");
        const double held = peakDbfs(*channel, 0.75, 1.5);
        // -4.4 dBFS is a peak of about 19745 out of 32768.
        EXPECT_NEAR(held, -4.4, 0.5);
        EXPECT_LE(peakDbfs(*channel, 0.0, 0.75), held) << "loudest while the chord is held";
        EXPECT_LE(peakDbfs(*channel, 1.5, 4.0), held) << "loudest while the chord is held";
        // 10 dB lower means the opening quarter second peaks below about a third of the held
        // level.
        EXPECT_LT(peakDbfs(*channel, 0.0, 0.25), peakDbfs(*channel, 0.875, 1.125) - 10.0) << "a swell, not a step";
        EXPECT_LT(peakDbfs(*channel, 3.5, 4.0), -40.0);
        // Starting and stopping on zero: no click at either end.
        EXPECT_EQ(channel->front(), 0);
        EXPECT_EQ(channel->back(), 0);
    }
}

}  // namespace
}  // namespace halvorn
