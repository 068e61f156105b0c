// Slow, obviously correct counts to check fl2 against.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fl2test {

// The definition, candidate by candidate: x runs over (n, 2n]; the product
// n*x is taken exactly in 64 bits and then wrapped to signed 32 bits; x counts
// when x - n divides it with a zero truncating remainder. O(n).
inline int32_t candidate_count(int32_t n)
{
  int32_t count = 0;
  const int64_t n64 = n;
  for (int64_t x = n64 + 1; x <= 2 * n64; ++x) {
    const auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(n64 * x));
    if (wrapped % static_cast<int32_t>(x - n) == 0)
      ++count;
  }
  return count;
}

// Number of divisors of n*n that do not exceed n, from the factorisation of n:
// n = prod p^e gives tau(n^2) = prod (2e + 1), and the divisors pair up as
// (d, n^2/d) around n, so (tau + 1) / 2 of them are at most n. Equals the count
// for 1 <= n <= 32767, where no product wraps. O(sqrt n).
inline int32_t divisor_count(int32_t n)
{
  int32_t tau = 1;
  for (int32_t p = 2; p * p <= n; ++p) {
    int32_t e = 0;
    while (n % p == 0) {
      n /= p;
      ++e;
    }
    tau *= 2 * e + 1;
  }
  if (n > 1)
    tau *= 3;
  return (tau + 1) / 2;
}

// Counts checked by hand or by other means, where the method changes: the
// wrap at 32768, the split at 65536, the top of the domain.
inline const std::pair<int32_t, int32_t> known_counts[] = {
    {-999999, 0}, {-3, 0},     {0, 0},         {1, 1},       {2, 2},        {3, 2},
    {4, 3},       {5, 2},      {6, 5},         {7, 2},       {9, 3},        {12, 8},
    {24, 11},     {60, 23},    {100, 13},      {32767, 14},  {32768, 16},   {32769, 23},
    {32771, 3},   {40000, 89}, {65536, 32769}, {100000, 31}, {9999999, 12},
};

// The n up to 9999999 where the count's method changes or is at its edges:
// the top of the domain, multiples of 2^16, either side of each power of two,
// multiples of large powers of two, and either side of each split between
// small and large offsets.
inline std::vector<int32_t> special_points()
{
  std::vector<int32_t> ns;
  for (int32_t n = 9999990; n <= 9999999; ++n)
    ns.push_back(n);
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
  return ns;
}

// The input of one line "ab<n>" for each n, in order.
inline std::string lines_for(const std::vector<int32_t>& ns)
{
  std::string in;
  in.reserve(ns.size() * 10);
  for (const int32_t n : ns) {
    in += "ab";
    in += std::to_string(n);
    in += '\n';
  }
  return in;
}

} // namespace fl2test
