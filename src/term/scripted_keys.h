#pragma once
// Keys from a list, for tests. A script that runs out throws ScriptExhausted
// from ReadKey, so a screen that waits for more keys than the test gave ends
// the test with a failure instead of hanging it. Keys are typed at a pace: a
// key is typed either ahead, so that a poll for a waiting key (between two
// files of a batch) finds it, or only when the program waits for one.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "term/key_source.h"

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
  explicit ScriptedKeys(const std::vector<PcKey>& keys) { Append(keys, true); }
  ScriptedKeys(std::initializer_list<ScriptItem> items) { Add(items); }

  PcKey ReadKey() override;
  // Whether the next key was typed ahead; onPoll runs first.
  bool KeyWaiting() override;

  // Keys typed ahead: a poll sees them.
  void Add(std::initializer_list<ScriptItem> items) { Append(KeyScript(items), true); }
  // Keys typed only when the program waits for one: a poll never sees them.
  void Wait(std::initializer_list<ScriptItem> items) { Append(KeyScript(items), false); }
  std::size_t Remaining() const { return keys_.size() - next_; }
  std::size_t Read() const { return next_; }

  // Called at every look for a waiting key (between two files of a batch
  // run), after the screen was shown if its pace allowed it.
  std::function<void()> onPoll;

 private:
  struct Typed {
    PcKey key;
    bool ahead;
  };
  void Append(const std::vector<PcKey>& keys, bool ahead);

  std::vector<Typed> keys_;
  std::size_t next_ = 0;
};

}  // namespace gp
