// fl2 built with its answer table, over the whole domain: every n that a line
// can carry, answered as the computing fl2 answered it when the build made the
// table, the few n that the table leaves to its list checked against the
// candidate loop, and the memory the table costs.

#include "oracle.hpp"
#include "run.hpp"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <utility>

#ifndef FL2_ANSWER_TABLE_FILE
#error "FL2_ANSWER_TABLE_FILE must name the table built into FL2_BINARY"
#endif

using namespace fl2test;

namespace {

constexpr int32_t n_max = 9999999;
constexpr unsigned char escape = 255;

// The file as the build made it: 10,000,000 bytes, byte n being the
// computing fl2's answer for n or 255 where that is 255 or more, then a list
// of those n and their answers.
const std::vector<unsigned char>& file()
{
  static const std::vector<unsigned char> f = [] {
    std::ifstream in(FL2_ANSWER_TABLE_FILE, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }();
  return f;
}

// The table: the file's first 10,000,000 bytes.
const std::vector<unsigned char>& table()
{
  static const std::vector<unsigned char> t(
      file().begin(), file().begin() + std::min<std::ptrdiff_t>(
                                           static_cast<std::ptrdiff_t>(file().size()), 10000000));
  return t;
}

// The list after the table: (n, answer) pairs, each four bytes with the least
// significant first.
std::vector<std::pair<int32_t, int32_t>> listed()
{
  std::vector<std::pair<int32_t, int32_t>> l;
  const auto word = [](size_t at) {
    uint32_t v = 0;
    for (size_t b = 0; b < 4; ++b)
      v |= uint32_t{file()[at + b]} << (8 * b);
    return static_cast<int32_t>(v);
  };
  for (size_t at = 10000000; at + 8 <= file().size(); at += 8)
    l.emplace_back(word(at), word(at + 4));
  return l;
}

std::vector<int32_t> escaped_ns()
{
  std::vector<int32_t> ns;
  for (int32_t n = 1; n <= n_max; ++n)
    if (table()[static_cast<size_t>(n)] == escape)
      ns.push_back(n);
  return ns;
}

// One run of fl2 over the given n, one line each; the answers in order.
std::vector<int32_t> answers(const std::vector<int32_t>& ns)
{
  const Result r = run(lines_for(ns));
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0()) << r.status;
  std::vector<int32_t> got;
  got.reserve(ns.size());
  const char* p = r.out.c_str();
  for (char* end; *p != '\0'; p = end + 1) {
    got.push_back(static_cast<int32_t>(std::strtol(p, &end, 10)));
    if (*end != '\n')
      break;
  }
  EXPECT_EQ(got.size(), ns.size()) << "one answer per line";
  got.resize(ns.size(), -1);
  return got;
}

TEST(Table, HasEveryAnswer)
{
  ASSERT_EQ(table().size(), size_t{10000000}) << FL2_ANSWER_TABLE_FILE;
  EXPECT_EQ(table()[0], 0);
  // Every answer for n >= 1 is at least 1, and the table's escapes are rare.
  EXPECT_EQ(std::count(table().begin() + 1, table().end(), 0), 0);
  const auto escaped = escaped_ns();
  EXPECT_LT(escaped.size(), 10000u);
  // The list holds exactly the escaped n, in order, each with an answer in
  // [255, n].
  ASSERT_EQ((file().size() - 10000000) % 8, 0u) << "a list of 8-byte entries";
  const auto list = listed();
  ASSERT_EQ(list.size(), escaped.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const auto [n, v] = list[i];
    ASSERT_EQ(n, escaped[i]) << "entry " << i;
    EXPECT_TRUE(v >= 255 && v <= n) << "n = " << n << ": " << v;
  }
}

// Every n from -999999 to 9999999 in one run: the negative end answers 0,
// every other n what the table holds, or for an escaped n what the list does.
TEST(Table, EveryNAsComputed)
{
  ASSERT_EQ(table().size(), size_t{10000000});
  std::vector<int32_t> big(table().size(), -1);
  for (const auto& [n, v] : listed())
    if (n > 0 && static_cast<size_t>(n) < big.size())
      big[static_cast<size_t>(n)] = v;
  std::vector<int32_t> ns;
  ns.reserve(11000000);
  for (int32_t n = -999999; n <= n_max; ++n)
    ns.push_back(n);
  const auto got = answers(ns);
  for (size_t i = 0; i < ns.size(); ++i) {
    const int32_t n = ns[i];
    int32_t entry = n <= 0 ? 0 : table()[static_cast<size_t>(n)];
    const bool listed_n = entry == escape;
    if (listed_n)
      entry = big[static_cast<size_t>(n)];
    if (got[i] != entry) {
      ADD_FAILURE() << "first difference at n = " << n << ": fl2 " << got[i] << ", "
                    << (listed_n ? "list " : "table ") << entry;
      return;
    }
  }
}

// The n that the table leaves to its list, each against the candidate loop:
// alone, among lines that the table answers, and again in reverse order, when
// fl2 answers from what it has kept (two escaped n may share a slot there).
TEST(Table, EscapesAgainstCandidateLoop)
{
  const auto escaped = escaped_ns();
  ASSERT_FALSE(escaped.empty());
  std::vector<int32_t> ns;
  for (const int32_t n : escaped) {
    ns.push_back(n);
    ns.push_back(n - 1);
  }
  ns.insert(ns.end(), escaped.rbegin(), escaped.rend());
  const auto got = answers(ns);
  std::vector<int32_t> want(ns.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    want[2 * i] = candidate_count(escaped[i]);
    want[2 * i + 1] = got[2 * i + 1]; // answered from the table, checked above
    want[ns.size() - 1 - i] = want[2 * i];
  }
  for (size_t i = 0; i < ns.size(); ++i)
    if (got[i] != want[i]) {
      ADD_FAILURE() << "first difference at n = " << ns[i] << " (line " << i + 1 << "): fl2 "
                    << got[i] << ", candidate loop " << want[i];
      return;
    }
}

// The table is paged in as it is touched: 10 MB at most, whatever the length
// of the input. Growth with the input is looked for in fl2's own memory only:
// in the whole resident set, the C library's code pages moved by up to
// 270 KiB from one run to the next, and once made ten times the input look
// like 276 KiB more memory.
TEST(Table, MemoryStaysBounded)
{
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> any(1, n_max);
  std::string in;
  for (int i = 0; i < 2'000'000; ++i)
    in += "ab" + std::to_string(any(rng)) + "\n";
  Memory big;
  Memory some;
  EXPECT_TRUE(run_measured(in, 2'000'000, big).exited0());
  EXPECT_TRUE(
      run_measured(in.substr(0, in.find('\n', in.size() / 10) + 1), 200'000, some).exited0());
  ASSERT_GT(big.peak_kib, 0);
  ASSERT_GT(big.anon_kib, 0);
  ASSERT_GT(some.anon_kib, 0);
  EXPECT_LE(big.peak_kib, 16 * 1024) << "peak memory over 16 MiB";
  EXPECT_LE(big.anon_kib, some.anon_kib + 64)
      << "fl2's own memory grew with the input: " << some.anon_kib << " KiB on 200,000 lines, "
      << big.anon_kib << " KiB on 2,000,000";
}

} // namespace
