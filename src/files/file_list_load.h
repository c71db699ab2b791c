#pragma once
// Reading a directory into the file list, and the list of
// Global Delete Specification matches.

#include <cstdint>
#include <string_view>

#include "files/file_list.h"

namespace gp {

struct DirectoryState;
struct FrameState;
struct Machine;
struct DisplayFilterFlags;

// Whether a file with attribute byte `attributes` is loaded: always when
// `filter` is false, else when one of its ARC, SYS, HID or R/O bits has its
// flag set, or ALL is set.
bool PassesDisplayFilter(std::uint8_t attributes, const DisplayFilterFlags& flags, bool filter);

// Both searches ask for attr::AllEntries: hidden and system files,
// directories and the volume label are all returned, and skipped as needed.

// Reads directory `path` (ending in a backslash) through dir.SearchSpec into
// `list` (whose previous entries the caller has released) newest first and
// adds every file to FileCount and TotalSize; a symbolic link passes the
// filter by its target's attributes but the archive bit, which is the
// target's alone. A blank SearchSpec becomes "*.*" for good. A pattern names
// files of `path` itself: one holding "\", "/" or ":" matches nothing, and
// none is cut, however long the path. A missing directory gives an empty
// list. Returns false, the list left empty, when the host refused to list
// the directory (access denied): the caller must not show that as a
// directory without files. An exhausted heap ends the program
// (HeapExhausted).
[[nodiscard]] bool LoadFileList(Machine& m, const FrameState& frame, DirectoryState& dir,
                                FileList& list, std::string_view path, bool filter);

// The files of frame.CurrentPath that match the seven GlobalDeleteSpec
// patterns, each once, in the order found pattern by pattern, all tagged;
// hidden files are never included. Each pattern is searched as SearchSpec
// is, and a file listed under an alias matches only when its host name
// matches the pattern too (HostNameWildcardMatch). Size and Time are 0.
// Counts are left alone.
FileChain BuildGdsList(Machine& m, const FrameState& frame);

}  // namespace gp
