#pragma once
// What a batch does. The numbers select the texts of the batch screen and
// must not be reordered.

namespace gp {

enum class BatchKind {
  ImmediateCopy = 0,  // a copy to floppy A or B with "Immediate" set: no review
  Copy = 1,
  Erase = 2,  // also the Global Delete Specification purge
  ClearArchive = 3,
  ChangeAttributes = 4,  // run by the attribute screen with the screen pieces
};

constexpr bool IsCopy(BatchKind kind) {
  return kind == BatchKind::ImmediateCopy || kind == BatchKind::Copy;
}

}  // namespace gp
