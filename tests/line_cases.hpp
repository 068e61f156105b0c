// The line rules as a table of cases: an input and the whole output fl2 must
// write for it. LineRules.Table runs each as the whole input; the tests of
// chunk_test.cpp run each again with lines around it, so that it is read where
// the line reader of each CPU reads it.
#pragma once

#include <string>

namespace fl2test {

using std::string_literals::operator""s;

// Ties one input to the exact bytes expected back. It is an aggregate filled by position, here and
// in braces at call sites such as expect_run, so the order of the members must stay as it is.
struct Case {
  // Label for failure messages only. The pointer is borrowed, so a caller passing c_str() must
  // keep that string alive while the case is used.
  const char* what;
  // A std::string, since inputs may hold NUL bytes. If the last byte is not a newline, place()
  // takes the case to be about the end of the input and puts no trailer after it.
  std::string in;
  std::string out;
};

// Answers count the divisors of n^2 up to n: for 12, the divisors of 144 up to 12 are 1, 2, 3, 4,
// 6, 8, 9 and 12, hence "8". Literals with an embedded NUL need the s suffix, or the conversion to
// std::string would stop at that NUL. "\xa0" and "12" are separate literals because a hex escape
// takes in every hex digit that follows.
inline const Case line_cases[] = {
    {"the example", "ab12\n", "8\n"},
    {"the prefix is not examined", "xy12\n", "8\n"},
    {"digits in the prefix are skipped", "1234\n", "5\n"},
    {"empty number field", "ab\n", "0\n"},
    {"no digits", "abc\n", "0\n"},
    {"negative n", "ab-5\n", "0\n"},
    {"minus zero", "ab-0\n", "0\n"},
    {"plus sign", "ab+6\n", "5\n"},
    {"two signs", "ab+-6\n", "0\n"},
    {"sign then space", "ab- 6\n", "0\n"},
    {"leading spaces", "ab  6\n", "5\n"},
    {"leading tab, vertical tab, form feed, CR", "ab\t\v\f\r6\n", "5\n"},
    {"white space then sign", "ab -6\n", "0\n"},
    {"text after the digits", "ab6x\n", "5\n"},
    {"space inside the number", "ab1 2\n", "1\n"},
    {"leading zeros", "ab0006\n", "5\n"},
    {"CR before LF", "ab12\r\n", "8\n"},
    {"CR counts toward the length", "ab1234567\r\nab6\n", ""},
    {"lone CR is not a line end", "ab1\rab6\n", "1\n"},
    {"NUL ends the digits", "ab1\0002\n"s, "1\n"},
    {"NUL in the prefix", "\0\00012\n"s, "8\n"},
    {"non-ASCII prefix",
     "\xc3\xa9"
     "12\n",
     "8\n"},
    {"non-ASCII after the digits", "ab12\xff\n", "8\n"},
    {"non-ASCII before the digits",
     "ab\xa0"
     "12\n",
     "0\n"},
    {"nine characters", "ab0000012\n", "8\n"},
    {"nine characters, largest n", "ab9999999\n", "12\n"},
    {"nine characters, most negative n", "ab-999999\n", "0\n"},
    {"nine characters at the end of the input", "ab0000012", "8\n"},
    {"ten characters end the run", "ab00000012\nab6\n", ""},
    {"ten characters at the end of the input", "ab00000012", ""},
    {"earlier answers stay", "ab6\nab00000012\nab12\n", "5\n"},
    {"ten white-space characters", "          \nab6\n", ""},
    {"last line without newline", "ab12", "8\n"},
    {"no input", "", ""},
    {"one per line, in order", "ab12\nab6\nab24\n", "8\n5\n11\n"},
    {"empty line", "ab12\n\nab6\n", "8\n0\n5\n"},
    {"one character", "ab12\nx\n", "8\n0\n"},
    {"one digit", "ab12\n7\n", "8\n0\n"},
    {"lone CR", "ab12\n\r\n", "8\n0\n"},
    {"short line first", "\nab6\n", "0\n5\n"},
    {"short line does not reuse an old field", "ab99\nab\n9\nab12\n", "8\n0\n0\n8\n"},
    {"longer line, then a shorter one", "ab1234567\nab6\n", "10\n5\n"},
    {"CRLF mixed with LF", "ab6\r\nab12\nab24\r\n", "5\n8\n11\n"},
    {"blank lines only", "\n\n\n", "0\n0\n0\n"},
    {"twenty lines in 50 bytes: more than 16 in a chunk",
     "ab6\n\nab6\n\nab6\n\nab6\n\nab6\n\nab6\n\nab6\n\nab6\n\nab6\n\nab6\n\n",
     "5\n0\n5\n0\n5\n0\n5\n0\n5\n0\n5\n0\n5\n0\n5\n0\n5\n0\n5\n0\n"},
};

} // namespace fl2test
