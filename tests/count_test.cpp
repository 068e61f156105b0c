// The count fl2 writes for n, checked through the binary against known values
// and against counts computed independently in the test.

#include "oracle.hpp"
#include "run.hpp"

#include <gtest/gtest.h>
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
      {-999999, 0}, {-3, 0},     {0, 0},         {1, 1},      {2, 2},      {3, 2},
      {4, 3},       {5, 2},      {6, 5},         {7, 2},      {9, 3},      {12, 8},
      {24, 11},     {60, 23},    {100, 13},      {32767, 14}, {32768, 16}, {32769, 23},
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

// Around the start of the wrap, where wrapped and exact products part ways.
TEST(Count, WrapStartAgainstCandidateLoop)
{
  std::vector<int32_t> ns;
  for (int32_t n = 32760; n <= 33000; ++n)
    ns.push_back(n);
  const auto got = counts(ns);
  for (size_t i = 0; i < ns.size(); ++i)
    if (got[i] != candidate_count(ns[i])) {
      ADD_FAILURE() << "first difference at n = " << ns[i] << ": fl2 " << got[i]
                    << ", candidate loop " << candidate_count(ns[i]);
      break;
    }
}

} // namespace
