#pragma once
// The one shape of a screen's key table: rows whose `keys` member names the
// keys of the row, the rest being the screen's own (a command, an action, a
// function to run), and one lookup over them.

#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "term/key_source.h"

namespace gp {

// How a row's codes are matched. Most screens act on the code whatever the
// extended flag, so an extended key with a listed code acts too (Alt-F10,
// 113, as q); Plain and Extended are for the codes a typed character and an
// extended key share (';' and F1 are both 59).
enum class KeyMatch : std::uint8_t { Code, Plain, Extended };

// The key codes of one row, at most four, and how they are matched.
class KeyCodes {
 public:
  static constexpr int kMost = 4;

  // A row listing more than kMost codes does not compile: the table is a
  // constant and the write past the end is no constant expression.
  constexpr KeyCodes(std::initializer_list<std::uint8_t> codes, KeyMatch match = KeyMatch::Code)
      : match_(match) {
    for (std::uint8_t code : codes) codes_[count_++] = code;
  }

  constexpr bool Matches(PcKey key) const {
    if (match_ == KeyMatch::Plain && key.extended) return false;
    if (match_ == KeyMatch::Extended && !key.extended) return false;
    for (const std::uint8_t code : *this) {
      if (code == key.code) return true;
    }
    return false;
  }

  constexpr const std::uint8_t* begin() const { return codes_; }
  constexpr const std::uint8_t* end() const { return codes_ + count_; }

 private:
  std::uint8_t codes_[kMost] = {};
  int count_ = 0;
  KeyMatch match_;
};

// One typed key only, or one extended key only.
constexpr KeyCodes PlainKey(std::uint8_t code) { return KeyCodes({code}, KeyMatch::Plain); }
constexpr KeyCodes ExtendedKey(std::uint8_t code) { return KeyCodes({code}, KeyMatch::Extended); }

// The first row of `table` whose keys match `key`, or null.
template <class Table>
constexpr auto FindKey(const Table& table, PcKey key) -> decltype(&*std::begin(table)) {
  for (const auto& row : table) {
    if (row.keys.Matches(key)) return &row;
  }
  return nullptr;
}

}  // namespace gp
