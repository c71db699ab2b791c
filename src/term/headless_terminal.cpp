/*
 * Plays a queue of scripted inputs, size changes and burst markers from front to back as reads ask
 * for them. A size change takes effect in two steps: the read that delivers it stores the new
 * size, and the next repaint judges whether that size fits.
 */
#include "term/headless_terminal.h"

#include <algorithm>

#include "term/key_decoder.h"
#include "term/scripted_keys.h"
#include "term/terminal_size.h"

namespace gp {

HeadlessTerminal::HeadlessTerminal(int cols, int rows)
    : cols_(cols), rows_(rows), tooSmall_(!FitsScreen(cols, rows)) {}

HeadlessTerminal& HeadlessTerminal::Type(std::string_view bytes) {
  for (char b : bytes) Input(static_cast<unsigned char>(b));
  return *this;
}

HeadlessTerminal& HeadlessTerminal::Input(int code) {
  script_.push_back({Item::Kind::Input, code, 0, 0});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::ResizeTo(int cols, int rows) {
  script_.push_back({Item::Kind::Resize, termkey::Resize, cols, rows});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::Later() {
  script_.push_back({Item::Kind::Later, 0, 0, 0});
  return *this;
}

int HeadlessTerminal::ReadInput(int waitMs) {
  // Between two bursts a read that does not block finds nothing.
  while (!script_.empty() && script_.front().kind == Item::Kind::Later) {
    script_.pop_front();
    // This one empty answer spends the marker, so the next poll already sees the following burst;
    // a blocking read passes over markers instead.
    if (waitMs >= 0) return kNoInput;
  }
  if (script_.empty()) {
    if (waitMs < 0) throw ScriptExhausted{read_};
    return kNoInput;
  }
  Item item = script_.front();
  script_.pop_front();
  ++read_;
  if (item.kind == Item::Kind::Resize) {
    cols_ = item.cols;
    rows_ = item.rows;
  }
  return item.code;
}

void HeadlessTerminal::Resized() {
  ++repaints_;
  tooSmall_ = !FitsScreen(cols_, rows_);
}

void HeadlessTerminal::DiscardTypedAhead() {
  ++discards_;
  // With A, a size change, B, a marker and C queued, the size change, the marker and C remain.
  auto burstEnd = std::find_if(script_.begin(), script_.end(),
                               [](const Item& i) { return i.kind == Item::Kind::Later; });
  script_.erase(std::remove_if(script_.begin(), burstEnd,
                               [](const Item& i) { return i.kind == Item::Kind::Input; }),
                burstEnd);
}

}  // namespace gp
