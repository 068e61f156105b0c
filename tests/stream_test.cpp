// Random byte streams through fl2, compared with a second reading of the line
// rules written from their definitions (model.hpp); and a long soak.

#include "model.hpp"
#include "run.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

using namespace fl2test;
using namespace std::string_literals;

namespace {

TEST(Streams, ModelReadsLinesLikeTheStandardGetline)
{
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const std::string in = random_stream(rng);
    ASSERT_EQ(model_lines(in), getline_lines(in)) << "stream \"" << escaped(in) << '"';
  }
}

// One process per stream: 3000, or 400 in a sanitizer build (built with the
// same flags as fl2), where starting a process takes several times longer and
// 3000 took the test past its time limit on a loaded machine. FL2_STREAMS
// sets another count.
#if defined(__SANITIZE_ADDRESS__)
#define FL2_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FL2_TEST_ASAN 1
#endif
#endif
#ifdef FL2_TEST_ASAN
constexpr long default_streams = 400;
#else
constexpr long default_streams = 3000;
#endif

TEST(Streams, RandomStreamsAgainstModel)
{
  const char* env = std::getenv("FL2_STREAMS");
  const long streams = env != nullptr ? std::strtol(env, nullptr, 10) : default_streams;
  std::mt19937 rng(20261215);
  for (long i = 0; i < streams; ++i) {
    const std::string in = random_stream(rng);
    const Result r = run(in);
    const std::string want = model_output(in);
    if (r.out != want || !r.err.empty() || !r.exited0()) {
      ADD_FAILURE() << "stream " << i << ": \"" << escaped(in) << "\"\n  fl2:   \""
                    << escaped(r.out.substr(0, 200)) << (r.out.size() > 200 ? "..." : "")
                    << "\" stderr \"" << escaped(r.err.substr(0, 200)) << "\" status " << r.status
                    << (r.timed_out ? " (timed out)" : "") << (r.runaway ? " (runaway output)" : "")
                    << "\n  model: \"" << escaped(want) << '"';
      return;
    }
  }
}

// One long stream of such lines, each cut to nine characters or fewer so that
// fl2 reads it to the end: fl2 reads lines in batches of 64-byte chunks, eight
// at a time where the CPU allows, and each line of a batch may need the exact
// rules (no digits, a sign, white space, a short line, any other byte). The
// oracle's count takes milliseconds for a large n, so numbers of six and
// seven digits are drawn from fifty of each.
TEST(Streams, LongStreamOfShortLinesAgainstModel)
{
  std::mt19937 rng(151226);
  std::vector<std::string> pool[8];
  for (const size_t digits : {6, 7})
    for (int i = 0; i < 50; ++i) {
      std::string d;
      for (size_t k = 0; k < digits; ++k)
        d += static_cast<char>('0' + rng() % 10);
      pool[digits].push_back(d);
    }
  std::string in;
  while (in.size() < 2'000'000) {
    const std::string piece = random_stream(rng);
    for (size_t at = 0; at < piece.size();) {
      size_t end = piece.find('\n', at);
      if (end == std::string::npos)
        end = piece.size();
      std::string line = piece.substr(at, std::min<size_t>(end - at, 9));
      at = end + 1;
      // A run of six or seven digits in the number field, from the pools.
      size_t run = 2;
      while (run < line.size() && !isdigit(static_cast<unsigned char>(line[run])))
        ++run;
      size_t run_end = run;
      while (run_end < line.size() && isdigit(static_cast<unsigned char>(line[run_end])))
        ++run_end;
      if (run_end - run >= 6)
        line.replace(run, run_end - run, pool[run_end - run][rng() % 50]);
      in += line;
      in += '\n';
    }
  }
  const Result r = run(in);
  const std::string want = model_output(in);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0()) << r.status;
  if (r.out != want) {
    size_t line = 0;
    size_t at = 0;
    size_t i = 0;
    while (i < std::min(r.out.size(), want.size()) && r.out[i] == want[i])
      if (r.out[i++] == '\n')
        ++line;
    for (size_t l = 0; l < line; ++l)
      at = in.find('\n', at) + 1;
    ADD_FAILURE() << "first difference in the answer to line " << line + 1 << ", \""
                  << escaped(in.substr(at, in.find('\n', at) - at)) << "\"";
  }
}

// fl2 reads a regular file in pieces of 256 KiB, and a line that a piece's end
// cuts is moved to the buffer's front and read with the next piece. Each line
// of the table is placed at 0 to 17 bytes before a piece's end, followed by
// one more line, a bare newline or the end of the input (not the bare newline
// where each process start is slow, a sanitizer build or qemu-user, and
// FL2_TEST_QUICK=1 is set, as CI sets it for the builds that repeat the
// release build's tests on another target).
TEST(Streams, LinesAcrossTheReadBoundary)
{
  constexpr size_t piece = 1 << 18;
  static const std::string probes[] = {"ab1234567", "ab9999999", "ab65536\r",  "ab 65536",
                                       "ab+6",      "ab-5",      "ab",         "x",
                                       "",          "\0\00012"s, "ab12345678", "abcdefghijkl"};
  std::vector<const char*> afters{"\nab12\n", "\n", ""};
#if defined(FL2_EMULATOR) || defined(FL2_SLOW_STARTS)
  const char* const quick = std::getenv("FL2_TEST_QUICK");
  if (quick != nullptr && std::string(quick) == "1")
    afters = {"\nab12\n", ""};
#endif
  for (const std::string& probe : probes)
    for (size_t offset = 0; offset <= 17; ++offset)
      for (const char* after : afters) {
        // Fill up to `offset` bytes before the piece's end with lines of
        // four bytes, after one of one to four bytes. The fill ends with a
        // newline, so the model's answers for it stand apart from the rest;
        // each fill and its answers are made once.
        static std::map<size_t, std::pair<std::string, std::string>> fills;
        auto& [filled, fill_answers] = fills[offset];
        if (filled.empty()) {
          const size_t fill = piece - offset;
          static const char* const heads[] = {"ab4\n", "\n", "x\n", "ab\n"};
          filled += heads[fill % 4];
          while (filled.size() < fill)
            filled += "ab7\n";
          fill_answers = model_output(filled);
        }
        const std::string in = filled + probe + after;
        const int fd = file_with(in);
        Child c = spawn({}, fd);
        close(fd);
        const Result r = finish(c, "", std::chrono::seconds(60));
        std::string want = fill_answers;
        want += model_output(probe + after);
        if (r.out != want || !r.err.empty() || !r.exited0()) {
          ADD_FAILURE() << "line \"" << escaped(probe) << "\" at " << offset
                        << " bytes before the end of a read, then \"" << escaped(after)
                        << "\": outputs differ in the last lines: fl2 \""
                        << escaped(r.out.substr(r.out.size() - std::min<size_t>(r.out.size(), 12)))
                        << "\", model \""
                        << escaped(want.substr(want.size() - std::min<size_t>(want.size(), 12)))
                        << "\"; status " << r.status;
          return;
        }
      }
}

// fl2 reads a batch's lines in groups of up to four, or a chunk's up to 16 at
// once, in list order, after finding the newlines of up to 64 chunks of 64
// bytes, and the first line longer than nine characters ends the run wherever
// it falls. Lines of every length and kind, in a cycle whose length is prime,
// then an overlong line and a last line that must not be answered: after
// every count of lines up to three chunks, then in steps past a batch's end
// (4 KiB).
TEST(Streams, OverlongLineAtEveryPlaceInABatch)
{
  static const std::string kinds[] = {"ab7",  "ab1234567", "x", "ab65536", "ab",     "ab-12",
                                      "ab 9", "ab4x",      "",  "ab99999", "ab12345"};
  for (const std::string& overlong : {"ab12345678"s, "abcdefghijklmnopqrstuvwxyz"s})
    for (size_t lines = 0; lines < 900; lines += lines < 40 ? 1 : 7) {
      std::string in;
      for (size_t l = 0; l < lines; ++l)
        in += kinds[l % std::size(kinds)] + "\n";
      in += overlong + "\nab5\n";
      const Result r = run(in);
      const std::string want = model_output(in);
      if (r.out != want || !r.err.empty() || !r.exited0()) {
        ADD_FAILURE() << "an overlong \"" << overlong << "\" after " << lines
                      << " lines: fl2 answered " << std::count(r.out.begin(), r.out.end(), '\n')
                      << " lines, the model " << std::count(want.begin(), want.end(), '\n')
                      << "; status " << r.status;
        return;
      }
    }
}

// Ten million lines cycling over n = 1..1000 with varied prefixes: every
// answer right, and no more memory of fl2's own than for the first million
// (by then its buffers are in use to their ends; ten lines use a page of each).
TEST(Streams, SoakTenMillionLines)
{
  static const char* const prefixes[] = {"ab", "xy", "00", "  ", "-+", "\t\t", "Z9"};
  std::string in;
  std::string want;
  in.reserve(80'000'000);
  want.reserve(40'000'000);
  size_t million = 0; // where the first million lines end
  for (int i = 0; i < 10'000'000; ++i) {
    if (i == 1'000'000)
      million = in.size();
    const int32_t n = i % 1000 + 1;
    in += prefixes[i % 7];
    in += std::to_string(n);
    in += '\n';
    want += std::to_string(cached_count(n));
    want += '\n';
  }
  Memory big_memory;
  const Result big = run_measured(in, 10'000'000, big_memory);
  EXPECT_EQ(big.err, "");
  EXPECT_TRUE(big.exited0()) << big.status;
  if (big.out != want) {
    const auto diff = std::mismatch(big.out.begin(), big.out.end(), want.begin(), want.end());
    const auto line = std::count(big.out.begin(), diff.first, '\n');
    ADD_FAILURE() << "first wrong answer on line " << line + 1 << " of " << want.size();
  }

  Memory some_memory;
  EXPECT_TRUE(run_measured(in.substr(0, million), 1'000'000, some_memory).exited0());
  ASSERT_GT(some_memory.anon_kib, 0);
  EXPECT_LE(big_memory.anon_kib, some_memory.anon_kib + 64)
      << "fl2's own memory grew with the input: " << some_memory.anon_kib
      << " KiB on a million lines, " << big_memory.anon_kib << " KiB on ten million";
}

} // namespace
