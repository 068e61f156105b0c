// Every target this build compiled, tested in this process: fl2.cpp is
// included here with main left out, compiled as fl2 is (its definitions,
// the answer table too when the build has one), and each test runs once per
// target, named after it (Targets/Count.KnownValues/avx2), with that
// target's code put in use. A target this CPU cannot run skips.
//
// What each covers: the count (func) against the candidate loop and the
// divisor count; the reader and the answers through filter(), the whole run,
// with fd 0 a regular file or a pipe and fd 1 a file: the line-rule table at
// every offset of a 64-byte chunk, across a read's end, random streams
// against the model of the line rules, and the answers of large and escaped
// n. The process tests (fl2_tests) run the shipped fl2 on the best target.

#define FL2_NO_MAIN
#include "../fl2.cpp"

#include "model.hpp"

#include <atomic>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <thread>
#include <vector>

// How gtest shows a target: by its name.
static void PrintTo(const target_code& t, std::ostream* os)
{
  *os << t.name;
}

namespace {

using fl2test::Case;
using fl2test::escaped;

// -O0 makes the count about 50 times slower: an unoptimised build takes
// shorter ranges of n (the process tests take whole ranges, on the best
// target of an optimised build).
#ifdef __OPTIMIZE__
constexpr int32_t range_scale = 4;
#else
constexpr int32_t range_scale = 1;
#endif

// Each test of these suites once per target, with the target in use.
class OnTarget : public testing::TestWithParam<target_code> {
protected:
  void SetUp() override
  {
    for (const target_code& t : targets)
      if (t.id == GetParam().id)
        target_ = &t;
    ASSERT_NE(target_, nullptr);
    if (!target_->cpu_has())
      GTEST_SKIP() << "this CPU cannot run the " << target_->name << " target";
    active = target_;
  }
  const target_code* target_ = nullptr;
};

std::string target_name(const testing::TestParamInfo<target_code>& info)
{
  return info.param.name;
}

// ---------------------------------------------------------------------------
// The count

class Count : public OnTarget {};

// cppcheck takes GoogleTest's macros for a syntax error.
// cppcheck-suppress syntaxError
TEST_P(Count, KnownValues)
{
  for (const auto& [n, want] : fl2test::known_counts)
    EXPECT_EQ(func(n), want) << "n = " << n;
}

// Below 32768 no product wraps and the count is a divisor count of n^2.
TEST_P(Count, EveryNBelowTheWrapAgainstDivisorCount)
{
  for (int32_t n = -1000; n <= 32767; ++n) {
    const int32_t want = n <= 0 ? 0 : fl2test::divisor_count(n);
    ASSERT_EQ(func(n), want) << "n = " << n;
  }
}

// func against the candidate loop on each n; stops at the first difference.
void expect_candidate_loop(const std::vector<int32_t>& ns)
{
  for (const int32_t n : ns)
    ASSERT_EQ(func(n), fl2test::candidate_count(n)) << "n = " << n;
}

// Every n in ranges around where the method changes: the wrap (32768), the
// end of the small offsets alone (65536), the splits of even n above it.
TEST_P(Count, RangesAgainstCandidateLoop)
{
  std::vector<int32_t> ns;
  for (const auto& [from, to] : {std::pair{32768 - 16, 32768 + 1000 * range_scale},
                                 std::pair{65536 - 500 * range_scale, 65536 + 500 * range_scale},
                                 std::pair{131072 - 250 * range_scale, 131072 + 250 * range_scale}})
    for (int32_t n = from; n <= to; ++n)
      ns.push_back(n);
  expect_candidate_loop(ns);
}

TEST_P(Count, SpecialPointsAgainstCandidateLoop)
{
  expect_candidate_loop(fl2test::special_points());
}

// func takes any n, beyond those a line can carry: from 2^24 on, the
// candidate loop.
TEST_P(Count, BeyondTheFastMethodAgainstCandidateLoop)
{
  expect_candidate_loop({(1 << 24) - 2, (1 << 24) - 1, 1 << 24, (1 << 24) + 1});
}

TEST_P(Count, RandomSampleAgainstCandidateLoop)
{
  std::mt19937 rng(20270103);
  std::uniform_int_distribution<int32_t> whole(32768, 9999999);
  std::vector<int32_t> ns(size_t{10} * range_scale);
  for (int32_t& n : ns)
    n = whole(rng);
  expect_candidate_loop(ns);
}

INSTANTIATE_TEST_SUITE_P(Targets, Count, testing::ValuesIn(targets), target_name);

// ---------------------------------------------------------------------------
// filter() in this process

enum class Source { file, pipe };

struct Outcome {
  std::string out;
  off_t offset = -1; // fd 0's offset after the run, from a file
};

// A regular file that holds `content`, at its start.
int file_with(const std::string& content)
{
  const int fd = memfd_create("fl2-test", 0);
  if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
      lseek(fd, 0, SEEK_SET) != 0)
    throw std::runtime_error("a file for the input");
  return fd;
}

// filter() on `in`, from a file or from a pipe; its answers go to a file.
// From a pipe, `cut` bytes are written first, and the rest once filter()
// has read them all: a read ends there.
Outcome run_filter(const std::string& in, Source source, size_t cut = std::string::npos)
{
  (void)signal(SIGPIPE, SIG_IGN); // the writer of a pipe fl2 has left
  (void)fflush(stdout);
  const int saved_in = dup(0);
  const int saved_out = dup(1);
  const int out = memfd_create("fl2-out", 0);
  if (saved_in < 0 || saved_out < 0 || out < 0 || dup2(out, 1) != 1)
    throw std::runtime_error("fd 1 to a file");
  std::thread writer;
  std::atomic<bool> done{false};
  if (source == Source::file) {
    const int f = file_with(in);
    dup2(f, 0);
    close(f);
  } else {
    int p[2];
    if (pipe(p) != 0)
      throw std::runtime_error("a pipe");
    dup2(p[0], 0);
    close(p[0]);
    writer = std::thread([&in, cut, &done, w = p[1]] {
      const auto put = [w](const char* s, size_t len) {
        for (ssize_t r; len != 0 && (r = write(w, s, len)) > 0;
             s += r, len -= static_cast<size_t>(r)) {
        }
      };
      const size_t first = std::min(cut, in.size());
      put(in.data(), first);
      // Until the pipe is empty: filter() has read the first part.
      for (int left = 1; first < in.size() && !done && ioctl(w, FIONREAD, &left) == 0 && left != 0;)
        std::this_thread::yield();
      put(in.data() + first, in.size() - first);
      close(w);
    });
  }
  filter();
  done = true;
  Outcome r;
  if (source == Source::file)
    r.offset = lseek(0, 0, SEEK_CUR);
  dup2(saved_in, 0); // closes the pipe's end, so a blocked writer returns
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);
  if (writer.joinable())
    writer.join();
  const off_t size = lseek(out, 0, SEEK_END);
  r.out.resize(static_cast<size_t>(size));
  if (pread(out, r.out.data(), r.out.size(), 0) != size)
    throw std::runtime_error("reading the output back");
  close(out);
  return r;
}

// The run's answers as the model has them, and from a file fd 0 left just
// past the first nine characters of an overlong line, else at the end.
// Returns a message, empty when it is right.
std::string check_run(const std::string& in, Source source, const std::string& want,
                      size_t cut = std::string::npos)
{
  const Outcome r = run_filter(in, source, cut);
  const size_t taken = fl2test::model_taken(in);
  std::string m;
  if (r.out != want)
    m = "fl2 \"" + escaped(r.out) + "\", wanted \"" + escaped(want) + "\"";
  else if (source == Source::file && r.offset != static_cast<off_t>(taken))
    m = "fl2 left the file at " + std::to_string(r.offset) + ", not " + std::to_string(taken);
  return m;
}

const char* source_name(Source s)
{
  return s == Source::file ? "from a file" : "from a pipe";
}

// ---------------------------------------------------------------------------
// The line rules where each target's reader reads them

class LineRules : public OnTarget {};

// Each case of the table at every offset of a chunk, with whole lines
// before it and two chunks of lines after it (model.hpp, place).
TEST_P(LineRules, EveryCaseAtEveryChunkOffset)
{
  for (const Source source : {Source::file, Source::pipe})
    for (size_t offset = 0; offset < 64; ++offset)
      for (const Case& c : fl2test::line_cases) {
        const fl2test::Placed p = fl2test::place(c, offset, 0);
        const std::string m = check_run(p.in, source, p.want);
        ASSERT_EQ(m, "") << "case \"" << c.what << "\" at chunk offset " << offset << ", "
                         << source_name(source) << ": input \"" << escaped(p.in) << "\"";
      }
}

// A pipe's read ending at every byte of each case and three bytes either
// side, the case at offsets where it starts a chunk, crosses the 8-, 16- and
// 32-byte boundaries, or straddles the chunk's end.
TEST_P(LineRules, EveryCaseAcrossAPipesRead)
{
  for (const size_t offset : {0, 1, 7, 8, 15, 31, 55, 56, 62, 63})
    for (const Case& c : fl2test::line_cases) {
      const fl2test::Placed p = fl2test::place(c, offset, 1);
      for (size_t cut = p.at - 3; cut <= std::min(p.end + 3, p.in.size()); ++cut) {
        const std::string m = check_run(p.in, Source::pipe, p.want, cut);
        ASSERT_EQ(m, "") << "case \"" << c.what << "\" at chunk offset " << offset
                         << ", a read ending after " << cut << " bytes: input \"" << escaped(p.in)
                         << "\"";
      }
    }
}

// A file is read 256 KiB at a time, and a line that a read's end cuts is
// moved to the buffer's front and read with the next piece: each case put at
// 0 to 17 bytes before the first piece's end, after lines of four bytes.
TEST_P(LineRules, EveryCaseAcrossAFilesRead)
{
  constexpr size_t piece = 1 << 18;
  static const char* const heads[] = {"ab4\n", "\n", "x\n", "ab\n"};
  for (size_t offset = 0; offset <= 17; ++offset) {
    // The fill ends with a newline, so its answers stand apart.
    const size_t fill = piece - offset;
    std::string filled = heads[fill % 4];
    while (filled.size() < fill)
      filled += "ab7\n";
    const std::string fill_answers = fl2test::model_output(filled);
    for (const Case& c : fl2test::line_cases) {
      const Outcome r = run_filter(filled + c.in, Source::file);
      const size_t taken = fl2test::model_taken(filled + c.in);
      ASSERT_TRUE(r.out.size() >= fill_answers.size() &&
                  r.out.compare(0, fill_answers.size(), fill_answers) == 0)
          << "case \"" << c.what << "\" " << offset
          << " bytes before a read's end: the lines before it";
      ASSERT_EQ(escaped(r.out.substr(fill_answers.size())), escaped(c.out))
          << "case \"" << c.what << "\" " << offset << " bytes before a read's end";
      ASSERT_EQ(r.offset, static_cast<off_t>(taken))
          << "case \"" << c.what << "\" " << offset
          << " bytes before a read's end: the file's offset";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, LineRules, testing::ValuesIn(targets), target_name);

// ---------------------------------------------------------------------------
// Streams

class Streams : public OnTarget {};

// Random streams against the model of the line rules (model.hpp), from a
// file and from a pipe in turn: 3000, or FL2_STREAMS.
TEST_P(Streams, RandomStreamsAgainstModel)
{
  const char* env = std::getenv("FL2_STREAMS");
  const long streams = env != nullptr ? std::strtol(env, nullptr, 10) : 3000;
  std::mt19937 rng(20270103);
  for (long i = 0; i < streams; ++i) {
    const std::string in = fl2test::random_stream(rng);
    const Source source = i % 2 == 0 ? Source::file : Source::pipe;
    const std::string m = check_run(in, source, fl2test::model_output(in));
    ASSERT_EQ(m, "") << "stream " << i << " " << source_name(source) << ": \"" << escaped(in)
                     << "\"";
  }
}

// Lines of every kind, then an overlong line and one that must not be
// answered, after every count of lines up to three chunks, then in steps
// past a batch's end (4 KiB). The n a line holds are those fl2 keeps the
// answers of, n <= 32767, in lines of every length; with the table, large n
// too (without it, each takes real work: a minute at -O0 in all).
TEST_P(Streams, OverlongLineAtEveryPlaceInABatch)
{
  using namespace std::string_literals;
  std::vector<std::string> kinds = {"ab7",  "ab0012345", "x", "ab32767", "ab",     "ab-12",
                                    "ab 9", "ab4x",      "",  "ab09999", "ab12345"};
  if (FL2_ANSWER_TABLE) // a cycle of 13 lines, as of 11: a prime length
    kinds.insert(kinds.end(), {"ab1234567", "ab65536"});
  for (const Source source : {Source::file, Source::pipe})
    for (const std::string& overlong : {"ab12345678"s, "abcdefghijklmnopqrstuvwxyz"s})
      for (size_t lines = 0; lines < 900; lines += lines < 40 ? 1 : 7) {
        std::string in;
        for (size_t l = 0; l < lines; ++l)
          in += kinds[l % kinds.size()] + "\n";
        in += overlong + "\nab5\n";
        const std::string m = check_run(in, source, fl2test::model_output(in));
        ASSERT_EQ(m, "") << "an overlong \"" << overlong << "\" after " << lines << " lines, "
                         << source_name(source);
      }
}

INSTANTIATE_TEST_SUITE_P(Targets, Streams, testing::ValuesIn(targets), target_name);

// ---------------------------------------------------------------------------
// Answers

class Answers : public OnTarget {};

// n = 2^k and its neighbours, whose answers run up to seven digits, each
// alone and among small lines at every place of a block of 64.
TEST_P(Answers, LargeAnswersAgainstCandidateLoop)
{
  std::vector<int32_t> large;
  for (int k = 12; k <= 23; ++k)
    for (const int32_t d : {-2, 0, 2})
      large.push_back((1 << k) + d);
  std::vector<int32_t> ns;
  for (size_t i = 0; i < large.size(); ++i) {
    for (size_t k = 0; k < 64; ++k)
      ns.push_back(k == i % 64 ? large[i] : static_cast<int32_t>(k + 1));
    ns.push_back(large[i]);
  }
  std::string want;
  for (const int32_t n : ns)
    want += std::to_string(fl2test::cached_count(n)) + '\n';
  for (const Source source : {Source::file, Source::pipe})
    ASSERT_EQ(check_run(fl2test::lines_for(ns), source, want), "") << source_name(source);
}

#if FL2_ANSWER_TABLE
// The table file as the build made it (tests/table_test.cpp checks it
// against the candidate loop): byte n, or for 255 the answer in the list.
const std::vector<int32_t>& table_answers()
{
  static const std::vector<int32_t> a = [] {
    std::ifstream in(FL2_ANSWER_TABLE_FILE, std::ios::binary);
    const std::vector<unsigned char> f(std::istreambuf_iterator<char>(in), {});
    std::vector<int32_t> v(f.begin(), f.begin() + std::min<std::ptrdiff_t>(std::ssize(f), table_n));
    const auto word = [&](size_t at) {
      uint32_t w = 0;
      for (size_t b = 0; b < 4; ++b)
        w |= uint32_t{f[at + b]} << (8 * b);
      return w;
    };
    for (size_t at = table_n; at + 8 <= f.size(); at += 8)
      if (word(at) < v.size())
        v[word(at)] = static_cast<int32_t>(word(at + 4));
    return v;
  }();
  return a;
}
#endif

// Every n the table holds, and the negative ones, in one run: the answers
// the table file holds, byte or list. From a file, as fl2's reads of 256 KiB
// fill its batches.
TEST_P(Answers, EveryNOfTheTable)
{
#if FL2_ANSWER_TABLE
  ASSERT_EQ(table_answers().size(), table_n) << FL2_ANSWER_TABLE_FILE;
  std::vector<int32_t> ns;
  std::string want;
  for (int32_t n = -999999; n < static_cast<int32_t>(table_n); ++n) {
    ns.push_back(n);
    want += std::to_string(n <= 0 ? 0 : table_answers()[static_cast<size_t>(n)]);
    want += '\n';
  }
  const Outcome r = run_filter(fl2test::lines_for(ns), Source::file);
  if (r.out != want) {
    const auto diff = std::mismatch(r.out.begin(), r.out.end(), want.begin(), want.end());
    const auto line = std::count(r.out.begin(), diff.first, '\n');
    FAIL() << "first wrong answer for n = " << ns[static_cast<size_t>(line)];
  }
#else
  GTEST_SKIP() << "this build has no answer table";
#endif
}

// The n whose answer is 255 or more (the table's list), each at every
// place of a block of 64 lines among lines the table answers, then all of
// them in reverse order, answered from what fl2 keeps of them.
TEST_P(Answers, EscapedNAtEveryPlaceOfABlock)
{
#if FL2_ANSWER_TABLE
  std::vector<int32_t> escapes;
  for (size_t n = 1; n < table_answers().size(); ++n)
    if (table_answers()[n] >= 255)
      escapes.push_back(static_cast<int32_t>(n));
  ASSERT_GT(escapes.size(), 500u);
  std::vector<int32_t> ns;
  for (size_t i = 0; i < escapes.size(); ++i)
    for (size_t k = 0; k < 64; ++k)
      ns.push_back(k == i % 64 ? escapes[i] : escapes[i] - static_cast<int32_t>(k + 1));
  ns.insert(ns.end(), escapes.rbegin(), escapes.rend());
  std::string want;
  for (const int32_t n : ns)
    want += std::to_string(table_answers()[static_cast<size_t>(n)]) + '\n';
  for (const Source source : {Source::file, Source::pipe})
    ASSERT_EQ(check_run(fl2test::lines_for(ns), source, want).substr(0, 300), "")
        << source_name(source);
#else
  GTEST_SKIP() << "this build has no answer table";
#endif
}

INSTANTIATE_TEST_SUITE_P(Targets, Answers, testing::ValuesIn(targets), target_name);

// choose_target takes the best target this CPU runs, or the one the build
// pins.
TEST(Targets, ChooseTargetTakesTheBestTheCpuRuns)
{
  const target_code& chosen = choose_target();
  EXPECT_EQ(&chosen, active);
#ifdef FL2_TARGET
  EXPECT_EQ(chosen.id, target::FL2_TARGET);
#else
  for (const target_code& t : targets)
    EXPECT_TRUE(!t.cpu_has() || t.id <= chosen.id)
        << t.name << " runs here, but " << chosen.name << " was chosen";
  EXPECT_TRUE(chosen.cpu_has());
#endif
}

} // namespace
