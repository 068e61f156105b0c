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
  std::vector<int32_t> ns;
  for (const auto& k : known_counts)
    ns.push_back(k.first);
  const auto got = counts(ns);
  for (size_t i = 0; i < ns.size(); ++i)
    EXPECT_EQ(got[i], known_counts[i].second) << "n = " << ns[i];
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
  expect_candidate_loop(special_points());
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
