/*
 * Plays a prepared list of keys back in order through one index, which reading advances and
 * polling only inspects.
 */
#include "term/scripted_keys.h"

namespace gp {

std::vector<PcKey> KeyScript(std::initializer_list<ScriptItem> items) {
  std::vector<PcKey> keys;
  for (const ScriptItem& item : items) {
    if (item.isKey) {
      keys.push_back(item.key);
      continue;
    }
    for (char ch : item.text) keys.push_back(PcKey{static_cast<std::uint8_t>(ch), false});
  }
  return keys;
}

PcKey ScriptedKeys::ReadKey() {
  if (next_ >= keys_.size()) throw ScriptExhausted{next_};
  return keys_[next_++].key;
}

bool ScriptedKeys::KeyWaiting() {
  // The callback runs before the index is looked at, so keys it adds count in this same poll.
  if (onPoll) onPoll();
  return next_ < keys_.size() && keys_[next_].ahead;
}

void ScriptedKeys::Append(const std::vector<PcKey>& keys, bool ahead) {
  for (const PcKey& key : keys) keys_.push_back(Typed{key, ahead});
}

}  // namespace gp
