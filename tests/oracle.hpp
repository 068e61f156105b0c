// Slow, obviously correct counts to check fl2 against.
#pragma once

#include <cstdint>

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

} // namespace fl2test
