/*
 * Checks two run-length codings against hand-written bytes. Sample runs are four-byte pairs, a
 * 16-bit count and a 16-bit value with the high byte first, ended by a run of count 0; they are
 * tested both packing and unpacking. Byte runs are only unpacked: they store 32-bit values as four
 * planes of bytes, one plane after another. Packing reports success even when it stops early, so a
 * caller has to compare the returned length with the size of the samples before using the runs.
 */
#include "scene/animation/SampleRuns.h"

#include <gtest/gtest.h>

#include <vector>

#include "quorl/QuorlTypes.h"

namespace {

// Writes the expected bytes independently of the packer and of the machine's byte order: {4465,
// 0x1234} becomes 11 71 12 34. The closing run is not added, so callers spell out {0, 0} and can
// leave it off on purpose.
std::vector<uint8_t> Runs(std::initializer_list<std::pair<uint16_t, uint16_t>> runs) {
  std::vector<uint8_t> bytes;
  for (auto [count, value] : runs) {
    bytes.push_back(uint8_t(count >> 8));
    bytes.push_back(uint8_t(count));
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
  }
  return bytes;
}

// A count has 16 bits, so 70000 equal samples need two runs, 65535 + 4465. With the closing run
// that is three times four bytes, 12 in all.
TEST(SampleRuns, LongRunsSplitAtTheCountLimit) {
  const std::vector<uint16_t> samples(70000, 0x1234);
  std::vector<uint8_t> out(samples.size() * 2);
  uint32_t length = 0;
  ASSERT_EQ(PackSampleRuns(samples.data(), samples.size() * 2, out.data(), out.size(), length), kResultOK);
  ASSERT_EQ(length, 12u);
  // Only the first length bytes belong to the result, so the rest of the buffer is cut off before
  // comparing.
  out.resize(length);
  EXPECT_EQ(out, Runs({{65535, 0x1234}, {4465, 0x1234}, {0, 0}}));
  std::vector<uint16_t> back(samples.size(), 0);
  EXPECT_EQ(UnpackSampleRuns(out.data(), out.size(), back.data(), back.size() * 2), kResultOK);
  EXPECT_EQ(back, samples);
}

TEST(SampleRuns, MixedSamplesRoundTripAndOddLengthsLoseTheLastByte) {
  const std::vector<uint16_t> samples = {7, 7, 7, 0xffff, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 9};
  std::vector<uint8_t> out(samples.size() * 2);
  uint32_t length = 0;
  ASSERT_EQ(PackSampleRuns(samples.data(), samples.size() * 2, out.data(), out.size(), length), kResultOK);
  out.resize(length);
  EXPECT_EQ(out, Runs({{3, 7}, {1, 0xffff}, {2, 0}, {14, 5}, {1, 9}, {0, 0}}));
  // Filled with 1, a value that does not occur in the samples, so any sample left unwritten would
  // fail the comparison.
  std::vector<uint16_t> back(samples.size(), 1);
  EXPECT_EQ(UnpackSampleRuns(out.data(), out.size(), back.data(), back.size() * 2), kResultOK);
  EXPECT_EQ(back, samples);
  // 41 bytes: the last sample is not whole and is left out.
  std::vector<uint8_t> odd(samples.size() * 2);
  ASSERT_EQ(PackSampleRuns(samples.data(), samples.size() * 2 - 1, odd.data(), odd.size(), length),
            kResultOK);
  odd.resize(length);
  EXPECT_EQ(odd, Runs({{3, 7}, {1, 0xffff}, {2, 0}, {14, 5}, {0, 0}}));
}

TEST(SampleRuns, PackingStopsWhenTheRunsWouldNotFit) {
  std::vector<uint16_t> samples;  // no two neighbours equal: runs take twice the samples' room
  for (uint16_t i = 0; i < 8; ++i) samples.push_back(i);
  std::vector<uint8_t> out(16, 0xee);
  uint32_t length = 0;
  // Three runs and the closing run fill the 16 bytes, so samples 3 to 7 are missing although the
  // result is OK. The length equals that of the samples, which tells the caller nothing was
  // gained.
  ASSERT_EQ(PackSampleRuns(samples.data(), 16, out.data(), out.size(), length), kResultOK);
  EXPECT_EQ(length, 16u);
  out.resize(length);
  EXPECT_EQ(out, Runs({{1, 0}, {1, 1}, {1, 2}, {0, 0}}));
}

TEST(SampleRuns, RunsThatStopShortNeverLookShorterThanTheSamples) {
  // 9 samples (18 bytes): three pairs pack, but the runs stop after the fourth, short of the end.
  const std::vector<uint16_t> samples = {1, 1, 2, 2, 3, 3, 4, 5, 6};
  std::vector<uint8_t> out(22, 0xee);
  uint32_t length = 0;
  // Four runs and the closing run take 20 bytes; a fifth run would need 24 of the 22 available.
  // The 20 bytes are not fewer than the samples' 18, so the incomplete runs cannot pass for a
  // saving.
  ASSERT_EQ(PackSampleRuns(samples.data(), 18, out.data(), out.size(), length), kResultOK);
  EXPECT_GE(length, 18u) << "the caller must store these samples unpacked";
}

// The output has room for four samples. The first case fills it exactly and is still refused, so a
// full output does not replace the closing run.
TEST(SampleRuns, MalformedRunsAreRefused) {
  std::vector<uint16_t> out(4, 0);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"no closing run", Runs({{2, 1}, {2, 2}})},
      {"a run past the output", Runs({{5, 1}, {0, 0}})},
      {"runs past the output together", Runs({{3, 1}, {2, 2}, {0, 0}})},
      {"a run cut short", {0, 2, 0}},
      {"empty input", {}},
  };
  for (const auto& [name, runs] : cases) {
    EXPECT_EQ(UnpackSampleRuns(runs.data(), runs.size(), out.data(), out.size() * 2), kResultBadFormat)
        << name;
  }
  // The run of nine after the closing one would overflow the output if it were read.
  const auto exact = Runs({{4, 3}, {0, 0}, {9, 9}});  // what follows the closing run is not read
  EXPECT_EQ(UnpackSampleRuns(exact.data(), exact.size(), out.data(), out.size() * 2), kResultOK);
  EXPECT_EQ(out, (std::vector<uint16_t>{3, 3, 3, 3}));
}

// A control byte below 0x80 repeats the next byte that many times; with the top bit set, its low
// seven bits count literal bytes that follow. Taking the second byte of each plane gives 11, 22,
// 00, 42, hence 0x11220042.
TEST(ByteRuns, PlanesFillTheValuesFromTheMostSignificantByte) {
  // Three values: plane 0 a repeat, plane 1 literals, planes 2 and 3 a repeat and a mixture.
  const std::vector<uint8_t> data = {
      3,    0x11,              // plane 0: 0x11 three times
      0x83, 0x21, 0x22, 0x23,  // plane 1: three literals
      3,    0x00,              // plane 2
      0x81, 0x41, 2,    0x42,  // plane 3: one literal, then 0x42 twice
  };
  // The filler has no zero byte, so plane 2 must really write its zeros.
  std::vector<uint32_t> out(3, 0xdeadbeef);
  ASSERT_EQ(UnpackByteRuns(data.data(), data.size(), out.data(), out.size() * 4), kResultOK);
  EXPECT_EQ(out, (std::vector<uint32_t>{0x11210041, 0x11220042, 0x11230042}));
}

// Three values make each plane three bytes long. A run of four is refused rather than carried on
// into the next plane, and all four planes have to be present.
TEST(ByteRuns, MalformedPlanesAreRefused) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"a repeat longer than the plane", {4, 1, 3, 1, 3, 1, 3, 1}},
      {"literals longer than the plane", {0x84, 1, 2, 3, 4}},
      {"literals past the input", {0x83, 1, 2}},
      {"a repeat without its byte", {3}},
      {"planes missing", {3, 1, 3, 2}},
  };
  std::vector<uint32_t> out(3, 0);
  for (const auto& [name, data] : cases)
    EXPECT_EQ(UnpackByteRuns(data.data(), data.size(), out.data(), out.size() * 4), kResultBadFormat) << name;
  // An output too short for one value is left alone.
  uint32_t small = 0x01020304;
  // Three bytes hold no whole value, so there is nothing to unpack and even a null, empty input is
  // accepted.
  EXPECT_EQ(UnpackByteRuns(nullptr, 0, &small, 3), kResultOK);
  EXPECT_EQ(small, 0x01020304u);
}

}  // namespace
