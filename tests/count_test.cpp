// The count fl2 writes for n, checked through the binary against known values
// and against counts computed independently in the test.

#include "oracle.hpp"
#include "run.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace fl2test;

namespace {

// fl2's answers for each n, all in one run.
std::vector<int32_t> counts(const std::vector<int32_t>& ns)
{
  std::string in;
  for (int32_t n : ns)
    in += "ab" + std::to_string(n) + "\n";
  const Result r = run(in);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited0()) << r.status;
  std::vector<int32_t> got;
  std::istringstream s(r.out);
  for (long v; s >> v;)
    got.push_back(static_cast<int32_t>(v));
  EXPECT_EQ(got.size(), ns.size()) << "one answer per line";
  got.resize(ns.size(), -1);
  return got;
}

TEST(Count, KnownValues)
{
  const std::pair<int32_t, int32_t> known[] = {
      {-999999, 0}, {-3, 0},     {0, 0},         {1, 1},       {2, 2},        {3, 2},
      {4, 3},       {5, 2},      {6, 5},         {7, 2},       {9, 3},        {12, 8},
      {24, 11},     {60, 23},    {100, 13},      {32767, 14},  {32768, 16},   {32769, 23},
      {32771, 3},   {40000, 89}, {65536, 32769}, {100000, 31}, {9999999, 12},
  };
  std::vector<int32_t> ns;
  for (const auto& k : known)
    ns.push_back(k.first);
  const auto got = counts(ns);
  for (size_t i = 0; i < ns.size(); ++i)
    EXPECT_EQ(got[i], known[i].second) << "n = " << ns[i];
}

// Below 32768 no product wraps and the count is a divisor count of n^2.
TEST(Count, EveryNBelowTheWrapAgainstDivisorCount)
{
  std::vector<int32_t> ns;
  for (int32_t n = 1; n <= 32767; ++n)
    ns.push_back(n);
  const auto got = counts(ns);
  for (size_t i = 0; i < ns.size(); ++i)
    if (got[i] != divisor_count(ns[i])) {
      ADD_FAILURE() << "first difference at n = " << ns[i] << ": fl2 " << got[i]
                    << ", divisors of n^2 up to n " << divisor_count(ns[i]);
      break;
    }
}

// fl2 against the candidate loop on the given n, reporting the first n on
// which they differ.
void expect_candidate_loop(const std::vector<int32_t>& ns)
{
  const auto got = counts(ns);
  for (size_t i = 0; i < ns.size(); ++i) {
    const int32_t want = candidate_count(ns[i]);
    if (got[i] != want) {
      ADD_FAILURE() << "first difference at n = " << ns[i] << ": fl2 " << got[i]
                    << ", candidate loop " << want;
      return;
    }
  }
}

std::vector<int32_t> range(int32_t from, int32_t to)
{
  std::vector<int32_t> ns;
  for (int32_t n = from; n <= to; ++n)
    ns.push_back(n);
  return ns;
}

// Every n from -1000 past 2^17, which covers the start of the wrap and every
// point where the method changes below the top of the range; in slices so
// that they can run side by side.
class EveryN : public testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(EveryN, AgainstCandidateLoop)
{
  expect_candidate_loop(range(GetParam().first, GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(Count, EveryN,
                         testing::Values(std::pair{-1000, 60000}, std::pair{60001, 85000},
                                         std::pair{85001, 102000}, std::pair{102001, 116000},
                                         std::pair{116001, 128000}, std::pair{128001, 140000}));

TEST(Count, SpecialPointsAgainstCandidateLoop)
{
  std::vector<int32_t> ns = range(9999990, 9999999);
  for (int32_t n = 65536; n <= 9999999; n += 65536)
    ns.push_back(n);
  for (int k = 1; k <= 23; ++k)
    for (int32_t n : {(1 << k) - 1, 1 << k, (1 << k) + 1})
      ns.push_back(n);
  // Multiples of large powers of two, where the quotient side counts whole
  // residue classes.
  for (int32_t n : {256 * 39061, 1024 * 9765, 4096 * 2441, 16384 * 610, 32768 * 305, 196608,
                    3 * 65536 + 256, 9999872, 9999360})
    ns.push_back(n);
  // Many factors of two, where n - t runs through every class of 2-adic
  // order: the two largest odd multiples of 2^k below the top, and one in
  // the middle.
  for (int k = 3; k <= 22; ++k) {
    const int32_t top = ((9999999 >> k) - 1) | 1;
    for (int32_t m : {top, top - 2, (top / 2) | 1})
      if (m > 0)
        ns.push_back(m << k);
  }
  // n = 2^a times an odd number, a = 1 to 9, on either side of each split
  // 2^(16-a+s) between small and large offsets that lies above 2^16 (and
  // below 2^24): just below it the quotient side for s has nothing to count.
  for (int a = 1; a <= 9; ++a)
    for (int s = std::max(0, 2 * a - 7); s <= 2 * a && 16 - a + s < 24; ++s) {
      const int32_t split = 1 << (16 - a + s);
      if (split > 65536)
        for (int32_t m : {-3, -1, 1, 3})
          ns.push_back(split + m * (1 << a));
    }
  expect_candidate_loop(ns);
}

TEST(Count, RandomSampleAgainstCandidateLoop)
{
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<int32_t> whole(1, 9999999);
  std::uniform_int_distribution<int32_t> negative(-999999, 0);
  std::vector<int32_t> ns;
  ns.reserve(340);
  for (int i = 0; i < 320; ++i)
    ns.push_back(whole(rng));
  for (int i = 0; i < 20; ++i)
    ns.push_back(negative(rng));
  expect_candidate_loop(ns);
}

} // namespace
