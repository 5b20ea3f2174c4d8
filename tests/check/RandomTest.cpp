// Tests of SplitMix64, the uniform draw and the process-wide generator.
#include "check/Random.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Check {
namespace {

// Checks the random source from the bottom up: the word sequence and the split against fixed
// values, then the uniform draw, then the process-wide generator and the word read from a device.
// The draw tests use fixed seeds, so even their statistical bounds give the same outcome every
// run. Only the tests of the process-wide generator and of the clock fallback have no fixed
// values, and they check for distinct results instead.
constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();

TEST(SplitMix, DrawsThePublishedWords) {
  Seed s{0, goldenGamma};
  const std::array<std::uint64_t, 3> expected{0xe220a8397b1dcdaf, 0x6e789e6aa1b965f4,
                                              0x06c45d188009454f};
  for (std::uint64_t word : expected) {
    const auto [drawn, rest] = nextWord(s);
    EXPECT_EQ(drawn, word);
    // A draw leaves its seed unchanged and returns the next one. Without this step the first word
    // would be drawn three times.
    s = rest;
  }
}

TEST(SplitMix, SplitsIntoThePublishedHalves) {
  const auto [first, second] = split(Seed{0, goldenGamma});
  EXPECT_EQ(first, (Seed{0x3c6ef372fe94f82a, 0x9e3779b97f4a7c15}));
  EXPECT_EQ(second, (Seed{0xe220a8397b1dcdaf, 0xd30b054265133dd7}));
  // This also requires split to be usable in constant expressions.
  static_assert(split(Seed{0, goldenGamma}).second.gamma == 0xd30b054265133dd7);
}

TEST(SplitMix, GammasAreOddAndChangeBitsOften) {
  for (std::uint64_t i = 0; i < 20000; ++i) {
    // Inputs with few bit changes of their own as well as scattered ones.
    for (std::uint64_t z : {i, i << 40, mix64(i), ~i}) {
      const std::uint64_t g = mixGamma(z);
      ASSERT_EQ(g & 1u, 1u) << z;
      // The exclusive or with the shifted value has a 1 wherever two neighbouring bits differ, so
      // the popcount measures how often the bits change. A gamma with long runs of equal bits
      // would fall below 24.
      ASSERT_GE(std::popcount(g ^ (g >> 1)), 24) << z;
    }
  }
}

TEST(SplitMix, SeedFromGivesEqualSeedsForEqualValues) {
  EXPECT_EQ(seedFrom(42), seedFrom(42));
  EXPECT_NE(seedFrom(42), seedFrom(43));
  // The state and the gamma are mixed from different inputs: the value itself for the state, and
  // for the value 0 goldenGamma for the gamma.
  EXPECT_EQ(seedFrom(0), (Seed{mix64(0), mixGamma(goldenGamma)}));
}

struct Range {
  std::int64_t lo;
  std::int64_t hi;
};

// Several of these ranges have a width that overflows signed arithmetic, such as minInt to maxInt.
// The last one spans just over 2^62, so its mask covers 2^63 values and about half of the masked
// draws must be rejected.
TEST(UniformInt, StaysInsideItsRangeAtTheExtremes) {
  const std::vector<Range> ranges{{0, 0},
                                  {-1, 0},
                                  {7, 7},
                                  {-3, 3},
                                  {minInt, minInt},
                                  {maxInt, maxInt},
                                  {minInt, maxInt},
                                  {minInt, minInt + 1},
                                  {maxInt - 1, maxInt},
                                  {minInt, 0},
                                  {0, maxInt},
                                  {-1, maxInt},
                                  {0, (std::int64_t{1} << 62) + 1}};
  for (const Range r : ranges) {
    for (std::uint64_t i = 0; i < 2000; ++i) {
      const std::int64_t v = uniformInt(seedFrom(i), r.lo, r.hi);
      ASSERT_GE(v, r.lo);
      ASSERT_LE(v, r.hi);
    }
  }
}

TEST(UniformInt, ReachesEveryValueOfASmallRange) {
  for (const Range r : {Range{-1, 0}, Range{0, 2}, Range{-5, 5}, Range{minInt, minInt + 2},
                        Range{maxInt - 2, maxInt}}) {
    std::set<std::int64_t> seen;
    for (std::uint64_t i = 0; i < 500; ++i) seen.insert(uniformInt(seedFrom(i), r.lo, r.hi));
    // hi - lo cannot overflow here because each range is small, even next to the limits: minInt to
    // minInt + 2 gives 2 + 1 = 3 values.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(r.hi - r.lo + 1)) << r.lo << " " << r.hi;
  }
}

TEST(UniformInt, OverTheFullRangeIsTheWordItself) {
  for (std::uint64_t i = 0; i < 100; ++i) {
    const Seed s = seedFrom(i);
    const std::uint64_t word = nextWord(s).first;
    // Flipping the top bit equals adding minInt modulo 2^64, so the word 0 maps to minInt and the
    // word 2^63 maps to 0. All words are in range, so none is rejected.
    EXPECT_EQ(uniformInt(s, minInt, maxInt), static_cast<std::int64_t>(word ^ (1ull << 63)));
  }
}

TEST(UniformInt, RejectsAMaskedDrawOutsideTheRangeAndDrawsAgain) {
  // In [0, 2] the mask keeps two bits; a first word ending in binary 11 must be thrown away.
  int rejected = 0;
  for (std::uint64_t i = 0; i < 200; ++i) {
    const Seed s = seedFrom(i);
    const auto [first, rest] = nextWord(s);
    if ((first & 3u) != 3u) {
      // The masked bits are an offset from the lower bound: a word ending in binary 10 gives 10 +
      // 2 = 12.
      EXPECT_EQ(uniformInt(s, 10, 12), 10 + static_cast<std::int64_t>(first & 3u));
      continue;
    }
    ++rejected;
    // The second attempt must draw from the seed left by the first. If this word also ends in 11,
    // the test makes no claim about the seed.
    const auto [second, after] = nextWord(rest);
    if ((second & 3u) != 3u) {
      EXPECT_EQ(uniformInt(s, 10, 12), 10 + static_cast<std::int64_t>(second & 3u));
    }
  }
  // About a quarter of the 200 seeds, some 50, should start with a rejected word.
  EXPECT_GT(rejected, 20);  // the seeds above do exercise the rejection
}

TEST(UniformInt, RaisesOnAnEmptyRange) {
  // Only lo > hi counts as empty. Equal bounds are a range of one value, as the extremes test
  // shows.
  EXPECT_THROW(uniformInt(seedFrom(1), 1, 0), std::invalid_argument);
  EXPECT_THROW(uniformInt(seedFrom(1), maxInt, minInt), std::invalid_argument);
}

// Deterministic: the seeds are fixed, so these bounds hold or fail the same way every run.
TEST(UniformInt, IsRoughlyUniform) {
  constexpr int draws = 100000;
  std::array<int, 10> buckets{};
  for (int i = 0; i < draws; ++i) {
    ++buckets[static_cast<std::size_t>(uniformInt(seedFrom(static_cast<std::uint64_t>(i)), 0, 9))];
  }
  // Each of the ten values may differ from 10000 by at most 1000.
  for (int count : buckets) EXPECT_NEAR(count, draws / 10, draws / 100);

  // A range that is not a power of two and nearly fills the word: a draw taken modulo the width
  // would put only a quarter of the values in the top third.
  const std::int64_t third = std::int64_t{1} << 61;
  int top = 0;
  Seed s = seedFrom(99);
  for (int i = 0; i < draws; ++i) {
    const auto [now, later] = split(s);
    // Each draw uses the first half of a split and the chain goes on from the second, so no seed
    // is used twice.
    s = later;
    // The word holds eight blocks of 2^61 values and the range holds three. A modulo would send
    // blocks 0 to 7 to thirds 0, 1, 2, 0, 1, 2, 0, 1, which puts only 2 of 8 in the top third.
    if (uniformInt(now, 0, 3 * third - 1) >= 2 * third) ++top;
  }
  EXPECT_NEAR(top, draws / 3, draws / 100);
}

TEST(SplitGlobal, GivesANewSeedEachTime) {
  const Seed a = splitGlobal();
  const Seed b = splitGlobal();
  EXPECT_NE(a, b);
}

// If reading and replacing the global seed were two separate steps, two threads could split the
// same seed and receive equal results. The 16000 states must therefore all differ.
TEST(SplitGlobal, SplitsAsOneUpdateUnderConcurrentCallers) {
  constexpr int threads = 8;
  constexpr int calls = 2000;
  std::vector<std::vector<Seed>> got(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&got, t] {
      // Each thread appends only to its own vector, and the outer vector has its full size before
      // the threads start, so the collection needs no lock.
      for (int i = 0; i < calls; ++i) got[static_cast<std::size_t>(t)].push_back(splitGlobal());
    });
  }
  for (std::thread& w : workers) w.join();
  std::set<std::uint64_t> states;
  for (const auto& seeds : got) {
    for (const Seed s : seeds) states.insert(s.state);
  }
  EXPECT_EQ(states.size(), static_cast<std::size_t>(threads * calls));
}

// A file of the tests' own with the given bytes; removed at destruction.
class TempFile {
 public:
  // mkstemp replaces the X characters in path_ with the name it chose, and the destructor later
  // removes the file under that name. A constructor cannot use the ASSERT macros, which return
  // from the function, so EXPECT is used.
  explicit TempFile(const std::string& bytes) {
    const int fd = ::mkstemp(path_);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  ~TempFile() { ::unlink(path_); }
  const char* path() const { return path_; }

 private:
  // This must be a writable array that ends in six X characters, as mkstemp requires, and not a
  // pointer to a literal.
  char path_[32] = "/tmp/check-entropy-XXXXXX";
};

TEST(EntropyWord, TakesTheFirstEightBytesOfTheDevice) {
  // The ninth byte must not affect the result. The length is given explicitly, so the string does
  // not depend on where a terminator stands.
  const TempFile file(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9));
  // The bytes are taken in the machine's own order, so the expected value is built with bit_cast
  // and not written as a number.
  EXPECT_EQ(entropyWord(file.path()),
            std::bit_cast<std::uint64_t>(std::array<unsigned char, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(EntropyWord, FallsBackOnAShortRead) {
  const TempFile five(std::string("abcde"));
  // Five bytes do not fill the word, and the result is the fixed fallback, not a word built from
  // part of the input. An immediate end of file, as on /dev/null, counts as a short read too.
  EXPECT_EQ(entropyWord(five.path()), shortReadFallback);
  EXPECT_EQ(entropyWord("/dev/null"), shortReadFallback);
}

TEST(EntropyWord, MixesTheClockWhenTheDeviceCannotBeOpened) {
  // Nothing fixed to compare with; it must not be the short-read fallback.
  EXPECT_NE(entropyWord("/nonexistent/random"), shortReadFallback);
}

}  // namespace
}  // namespace Check
