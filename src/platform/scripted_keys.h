#pragma once
// Keys from a list, for tests. A script that runs out throws ScriptExhausted
// from ReadKey, so a screen that waits for more keys than the test gave ends
// the test with a failure instead of hanging it.

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/key_source.h"

namespace gp {

// Deliberately not a std::exception: program code that catches those must
// not swallow the end of a script.
struct ScriptExhausted {
  std::size_t keysRead = 0;
  const char* what() const { return "the key script ran out"; }
};

// One piece of a script: a text (each character a plain key) or a PcKey.
struct ScriptItem {
  ScriptItem(const char* text) : text(text) {}
  ScriptItem(std::string_view text) : text(text) {}
  ScriptItem(PcKey key) : key(key), isKey(true) {}
  std::string_view text;
  PcKey key;
  bool isKey = false;
};

// KeyScript({"abc", Ext(key::Up), Plain(27)}).
std::vector<PcKey> KeyScript(std::initializer_list<ScriptItem> items);
constexpr PcKey Plain(std::uint8_t code) { return PcKey{code, false}; }
constexpr PcKey Ext(std::uint8_t scanCode) { return PcKey{scanCode, true}; }

class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  explicit ScriptedKeys(std::vector<PcKey> keys) : keys_(std::move(keys)) {}
  ScriptedKeys(std::initializer_list<ScriptItem> items) : keys_(KeyScript(items)) {}

  PcKey ReadKey() override;
  bool KeyWaiting() override { return next_ < keys_.size(); }

  void Add(std::initializer_list<ScriptItem> items);
  std::size_t Remaining() const { return keys_.size() - next_; }
  std::size_t Read() const { return next_; }

 private:
  std::vector<PcKey> keys_;
  std::size_t next_ = 0;
};

}  // namespace gp
