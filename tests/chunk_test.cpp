// The line rules where each CPU's line reader reads them. fl2 takes the
// lines that end in whole 64-byte chunks of its input buffer in batches, with
// the batch reader the CPU has, and only the last bytes of the buffer one line
// at a time; a case of the line-rule table on its own is shorter than a chunk
// and so reaches that tail alone. Here each case is put at every byte offset
// of a chunk, with whole lines before it and at least two chunks of lines
// after it, so that it lies inside whole chunks; read from a file, from a
// pipe, and with a read's end at every byte in and around it.

#include "model.hpp"
#include "run.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace fl2test;

namespace {

// Where each process start costs about a tenth of a second (a sanitizer
// build, or qemu-user), a few offsets stand for all: the chunk's first and
// last bytes and the bytes on either side of its 8-, 16- and 32-byte
// boundaries, and where a nine-character line ends at its last byte.
#if defined(FL2_EMULATOR) || defined(FL2_SLOW_STARTS)
constexpr bool slow_starts = true;
#else
constexpr bool slow_starts = false;
#endif
const std::vector<size_t> some_offsets{0, 1, 7, 8, 15, 31, 55, 56, 62, 63};

// FL2_TEST_QUICK=1 in the environment, as CI sets it for the builds whose
// tests repeat the release build's on another target, takes a sample of the
// placements below, each test says which; the release build takes them all.
bool quick()
{
  const char* const q = std::getenv("FL2_TEST_QUICK");
  return q != nullptr && std::string(q) == "1";
}

// Elsewhere, the first 8 offsets and the last 11 (where a line of up to
// ten characters and its newline straddle the chunk's end), and both sides
// of every 8-byte boundary between: less than half the processes of all 64
// offsets. FL2_TEST_EVERY_OFFSET=1 in the environment takes all 64.
// Quick where starts are slow: the chunk's first and last bytes, the last of
// its first 16, the first of its second 32, and where a nine-character line
// ends at its last byte.
std::vector<size_t> chunk_offsets()
{
  if (slow_starts)
    return quick() ? std::vector<size_t>{0, 15, 32, 54, 63} : some_offsets;
  const char* const every = std::getenv("FL2_TEST_EVERY_OFFSET");
  const bool all = every != nullptr && std::string(every) == "1";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < 64; ++i)
    if (all || i < 8 || i >= 53 || i % 8 == 0 || i % 8 == 7)
      offsets.push_back(i);
  return offsets;
}

// Runs of one test: counted, and the first that fails told in full.
class Runs {
public:
  // One run of `c` at `offset` from `source`; `early` is what fl2 wrote
  // before the last part of the input was written, where that applies.
  void check(const Case& c, size_t offset, const std::string& source, const Placed& p,
             const Result& r, const std::string* early = nullptr,
             const std::string& early_want = "")
  {
    ++runs_;
    hung_ = hung_ || r.timed_out;
    const bool early_ok = early == nullptr || *early == early_want;
    if (r.out == p.want && r.err.empty() && r.exited0() && early_ok)
      return;
    if (failed_++ != 0)
      return;
    std::ostringstream m;
    m << "case \"" << c.what << "\" at chunk offset " << offset << ", " << source
      << ":\n  input   \"" << escaped(p.in) << "\"\n  (the case is bytes " << p.at << " to "
      << p.end << ")\n  fl2     \"" << escaped(r.out) << "\"\n  wanted  \"" << escaped(p.want)
      << "\"\n  stderr  \"" << escaped(r.err) << "\", wait status " << r.status
      << (r.timed_out ? " (timed out)" : "");
    if (!early_ok)
      m << "\n  before the rest of the input fl2 wrote \"" << escaped(*early) << "\", wanted \""
        << escaped(early_want) << '"';
    first_ = m.str();
  }

  // After a run that hung, the rest would take a minute each.
  bool hung() const { return hung_; }

  void report() const
  {
    EXPECT_EQ(failed_, 0u) << failed_ << " of " << runs_ << " runs went wrong"
                           << (hung_ ? ", the last of them hung" : "") << "; the first:\n"
                           << first_;
  }

private:
  size_t runs_ = 0;
  size_t failed_ = 0;
  bool hung_ = false;
  std::string first_;
};

// The table's outputs are those of the standard getline and strtol, which
// the tests below take for the lines around each case.
TEST(LineRules, TableIsTheStandardReading)
{
  for (const auto& c : line_cases)
    EXPECT_EQ(escaped(standard_reading(c.in).out), escaped(c.out)) << c.what;
  for (const size_t offset : chunk_offsets())
    for (const auto& c : line_cases) {
      const Placed p = place(c, offset, 0);
      ASSERT_EQ(escaped(standard_reading(p.in).out), escaped(p.want))
          << "case \"" << c.what << "\" at offset " << offset << " reads otherwise with its lines";
    }
}

TEST(LineRules, EveryCaseAtEveryChunkOffsetFromAFile)
{
  Runs runs;
  for (const size_t offset : chunk_offsets())
    for (const auto& c : line_cases) {
      if (runs.hung())
        break;
      const Placed p = place(c, offset, 0);
      const int fd = file_with(p.in);
      const Child child = spawn({}, fd);
      close(fd);
      runs.check(c, offset, "from a file", p, finish(child, "", answer_wait));
    }
  runs.report();
}

TEST(LineRules, EveryCaseAtEveryChunkOffsetFromAPipe)
{
  Runs runs;
  for (const size_t offset : chunk_offsets())
    for (const auto& c : line_cases) {
      if (runs.hung())
        break;
      const Placed p = place(c, offset, 0);
      runs.check(c, offset, "from a pipe", p, run(p.in));
    }
  runs.report();
}

// Reads from fd into `have` until it holds `lines` answers: counted by their
// newlines, so that a wrong answer of another length is not waited for.
bool await_lines(int fd, std::string& have, size_t lines)
{
  const auto deadline = std::chrono::steady_clock::now() + answer_wait;
  while (static_cast<size_t>(std::count(have.begin(), have.end(), '\n')) < lines) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !await(fd, have, have.size() + 1, left))
      return false;
  }
  return true;
}

// The input written in two parts, cut at every byte of the case and at the
// three bytes on either side of it; the second part is written once fl2 has
// answered every whole line of the first, that is once it waits in a read
// for more (it writes out its answers before each read that may wait). The
// case starts in the second chunk, so that there is always a whole line
// before the cut whose answer says that the first part has been read. Quick,
// the chunk's first and last offsets (where the case starts a chunk or
// straddles its end; after the cut, the rest of the line is read at the
// buffer's start whatever the offset), and the last alone, with no cut
// outside the case, where starts are slow.
TEST(LineRules, EveryCaseAcrossAReadBoundary)
{
  // Each offset takes about 15 processes a case.
  std::vector<size_t> offsets = slow_starts ? std::vector<size_t>{0, 63} : some_offsets;
  size_t margin = 3;
  if (quick()) {
    offsets = slow_starts ? std::vector<size_t>{63} : std::vector<size_t>{0, 63};
    margin = slow_starts ? 0 : 3;
  }
  Runs runs;
  for (const size_t offset : offsets)
    for (const auto& c : line_cases) {
      const Placed p = place(c, offset, 1);
      for (size_t cut = p.at - margin; cut <= std::min(p.end + margin, p.in.size()) && !runs.hung();
           ++cut) {
        const std::string first = p.in.substr(0, cut);
        const std::string early_want = standard_reading(first.substr(0, first.rfind('\n') + 1)).out;
        const Child child = spawn({});
        offer(child.in, first);
        std::string early;
        const auto asked = std::chrono::steady_clock::now();
        const bool answered = await_lines(
            child.out, early,
            static_cast<size_t>(std::count(early_want.begin(), early_want.end(), '\n')));
        const bool waited_out =
            !answered && std::chrono::steady_clock::now() - asked >= answer_wait;
        Result r = finish(child, p.in.substr(cut), answer_wait);
        r.timed_out = r.timed_out || waited_out;
        r.out.insert(0, early);
        runs.check(c, offset,
                   "from a pipe, written in two parts, the first of " + std::to_string(cut) +
                       " bytes",
                   p, r, &early, early_want);
      }
    }
  runs.report();
}

} // namespace
