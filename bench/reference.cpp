// The obvious filter, for comparison: the same line rules as fl2, the count
// by the candidate loop (one division per candidate), a flush after every
// line.

#include "../tests/oracle.hpp"

#include <cstdlib>
#include <iostream>

int main()
{
  char line[10] = {};
  while (std::cin.getline(line, sizeof line)) {
    const std::streamsize len = std::cin.gcount() - (std::cin.eof() ? 0 : 1);
    const auto n = len < 2 ? 0 : static_cast<int32_t>(std::strtol(line + 2, nullptr, 10));
    std::cout << fl2test::candidate_count(n) << '\n' << std::flush;
  }
  return 0;
}
