#pragma once
// DOS 8.3 names for host entries.
//
// A host name that is a valid 8.3 name once upper-cased keeps it; any other
// gets an alias BASE~XX.EXT computed from the host name alone. Within one
// directory every DOS name belongs to exactly one host entry. At the first
// look at a directory:
//   1. names that upper-case to the same valid 8.3 name: the host name that
//      is already that upper-case name keeps it, else the first in byte order;
//   2. every other entry, in byte order of host names, takes its alias; an
//      alias already taken moves to the next free value (linear probing from
//      the hash), and when all 256 two-digit values of that BASE and EXT are
//      taken, to BAS~XXX.EXT, then BA~XXXX.EXT.
// Once given, a name stays with its entry while entries come and go around
// it (KeepDosNames): a new entry takes the name it would have been given
// alone, or the first free one after it, never one that is taken. The one
// name that moves is one claimed by a host name that is exactly that DOS
// name (only another program can make such a case variant): the exact
// name always owns it, as every lookup takes it first.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace gp {

// Characters of a DOS name besides A-Z and 0-9 (upper-case form).
bool IsDosNameChar(char c);
// Upper-cases the ASCII letters only.
std::string DosUpper(std::string_view name);
// A valid 8.3 name in either case: 1..8 name characters, optionally a dot
// and 1..3 more; no separators, blanks, wildcards or control characters;
// "." and ".." are not names.
bool IsValidDosName(std::string_view name);
// A host name that is its own DOS name: valid and upper-case already.
bool IsExactDosName(std::string_view hostName);
// The host name of an entry as the screens show it beside its DOS name:
// empty where the DOS name is the host name in any case (readme.txt is
// README.TXT), so that an entry of an 8.3 name shows nothing more.
std::string_view HostNameBeside(std::string_view dosName, std::string_view hostName);

// The hash the aliases are made from (32-bit FNV-1a over the host name's bytes).
std::uint32_t AliasHash(std::string_view hostName);
// A key of the host name to remember its DOS name by (64-bit FNV-1a): two
// host names of one directory sharing one are as unlikely as a fault of the
// machine.
std::uint64_t HostNameKey(std::string_view hostName);
// The alias with `digits` hex digits (2..4) of value `slot`.
std::string MakeAlias(std::string_view hostName, int digits, std::uint32_t slot);
// The alias a host name gets when nothing collides with it.
std::string PreferredAlias(std::string_view hostName);

// The first alias of hostName, in the order of rule 2 above, that claim
// takes (claim gives true where the alias was free and is now this one's);
// empty where none is left. Where claim never gives a taken alias back,
// fullShapes (kept from call to call) lets the shapes already found full be
// passed over.
std::string FreeAlias(std::string_view hostName, const std::function<bool(const std::string&)>& claim,
                      std::unordered_set<std::string>* fullShapes = nullptr);

// DOS names of all entries of one directory, index for index; an empty
// string for an entry that cannot be given one (only when some 65,000
// aliases share one base). The order of hostNames does not matter.
std::vector<std::string> AssignDosNames(const std::vector<std::string>& hostNames);

// The DOS names of a directory's entries, index for index, after entries
// came and went since names were last given there: previous(i) is the name
// entry i was given then, or null for an entry new since. Every entry keeps
// its name but for one an exact host name claims; the others take theirs as
// AssignDosNames would, natives first, then in byte order of host names.
// With no previous names at all it gives what AssignDosNames gives.
std::vector<std::string> KeepDosNames(const std::vector<std::string>& hostNames,
                                      const std::function<const std::string*(std::size_t)>& previous);

// Index of the host entry whose DOS name is dosName (either case), or -1.
// Agrees with AssignDosNames, but does the cheap native test first.
int FindDosName(const std::vector<std::string>& hostNames, std::string_view dosName);

}  // namespace gp
