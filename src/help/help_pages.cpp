/*
 * Holds the help texts and hands them out in two forms: a topic as a run of kPages entries, and
 * the body of one page as lines with their screen rows. A text array reaches the screen through
 * its kPages entry, which adds the topic, the title and the title's position. HelpTopicPages finds
 * a topic's entries in that table, and BodyLines then places the text of one of them for drawing.
 * Table and texts are constants, so nothing has to be set up first and the spans handed out stay
 * valid for the whole run.
 */
#include "help/help_pages.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace gp {

namespace {

// One array of lines per screen, one line a row from two rows below the
// title on; an empty line leaves its row blank, parting the paragraphs.

constexpr std::string_view kLicence[] = {
    "Copyright (c) 2026 The GleamyPolish authors",
    "  Permission is hereby granted, free of charge, to any person obtaining a copy",
    "of this software and associated documentation files (the \"Software\"), to deal",
    "in the Software without restriction, including without limitation the rights",
    "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell",
    "copies of the Software, and to permit persons to whom the Software is",
    "furnished to do so, subject to the following conditions:",
    "  The above copyright notice and this permission notice shall be included in",
    "all copies or substantial portions of the Software.",
    "  THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR",
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,",
    "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE",
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER",
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,",
    "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE",
    "SOFTWARE.",
};

constexpr std::string_view kInitialization[] = {
    "GleamyPolish is a single program file, gp. Start it in a terminal of at least",
    "80 columns and 25 rows by typing  gp  (or  gp /D  to open the file list of",
    "the start directory first, at this start and at every later one).",
    "Drive C: is the directory gp is started in, unless GP_DRIVE_C names another;",
    "the drives A: to Z: are the directories named by GP_DRIVE_A ... GP_DRIVE_Z.",
    "The first start creates the settings file gpprms.dat in the root directory",
    "of the start drive; each orderly end writes the settings back into it.",
    "Press M on the directory tree for the main menu. Two items matter first:",
    "  Item 4, Install, sets the screen (colour or monochrome), how a copy to a",
    "  floppy starts, and whether gp opens in the tree or in the file list.",
    "  Item 2 clears the archive bit of every file once, so that from then on",
    "  the tree highlights exactly the directories with files changed since.",
};

// Sixteen lines from row 7 end on row 22, one short of the last row DrawHelpPage clears. The
// number of patterns is written out as a word and does not follow kGdsPatterns; likewise "item 2"
// has to stay the number that heads kMenuItems2.
constexpr std::string_view kIntroduction1[] = {
    "Every file carries an archive bit. It is set whenever the file is written,",
    "so a set bit marks a file that has changed since it was last backed up.",
    "GleamyPolish keeps the bit of each file in the extended attribute",
    "user.DOSATTRIB, as Samba and the DOS emulators do: a file that any program",
    "has written since its back-up reads as changed, and so does a file that was",
    "never backed up. To see the value stored for a file, type in a shell:",
    "      getfattr -d -m - FILE",
    "",
    "Clear the bit of every file once, with item 2 of the main menu. From then",
    "on, each start of GleamyPolish shows at once which directories hold files",
    "that need backing up: they are highlighted in the directory tree, and",
    "opening one lists just its changed files, newest first.",
    "GleamyPolish also purges clutter: up to seven wildcard patterns, such as",
    "*.BAK or *.TMP, name the files you never want to keep, and one key erases",
    "the matching files of a directory after showing them to you. There is no",
    "catalogue: the archive bits on the disk are the whole record of the work.",
};

// The empty eighth line parts the two paragraphs on row 14: the title is on row 5, the body starts
// on row 7, and the eighth line is seven rows further. It has to be really empty, since a single
// space would make BodyLines hand out a line to draw.
constexpr std::string_view kIntroduction2[] = {
    "Backing up is nearly always under-estimated. An automatic system copies",
    "what it was told to copy when it was set up, long before the files that",
    "matter today existed; it fills its media with the same unchanged files",
    "again and again, and nobody looks at what it missed. The hard part of a",
    "back-up is not the copying but the administration: knowing which files",
    "changed, where they are, which of them are worth keeping and which are",
    "clutter that should be deleted instead.",
    "",
    "GleamyPolish supports that administrative side. It needs no extra",
    "hardware and no schedule: any directory of this computer can be a drive,",
    "such as a mounted USB stick, a network share or a second disk, and the",
    "copies are ordinary files that every program can read back.",
    "Around the back-up it offers the usual file-shell functions, geared to",
    "it: copy, erase, rename and view files, change their attributes, create",
    "and remove directories, change drives and check the space on a drive.",
};

// This is page 3 of the introduction by its place in kPages alone, while the "Screen 3 of 4" of
// its title is typed by hand. Moving a page therefore means changing both. The body takes rows 7
// to 20.
constexpr std::string_view kIntroduction3[] = {
    "First, and only once: press M on the directory tree for the main menu and",
    "choose item 2. It clears the archive bit of every file in every directory",
    "of the drive, so that all files as they are now count as backed up. Do it",
    "when they are: when a copy of them exists, or none is needed.",
    "From then on the bit tells GleamyPolish what to do.",
    "",
    "Afterwards, each start of gp scans every directory of the drive and counts",
    "the files whose archive bit is set: the files created or written since,",
    "by GleamyPolish or by any other program. The directories that hold such",
    "files are highlighted in the tree.",
    "Visit each highlighted directory in turn: press RETURN on it, copy the",
    "files worth a back-up with C, purge the clutter with X and clear the",
    "archive bit of the rest with F2. When no directory is highlighted any",
    "more, everything is backed up.",
};

// The last page the pager reaches in this topic, since HelpSetLastPage gives 4 for
// HelpSet::Topics. That number is shared with the menu items: raising it for a fifth introduction
// page calls for a fifth menu page as well, or RunPagedTopic would index past the end of their
// span.
constexpr std::string_view kIntroduction4[] = {
    "When the tree appears, the cursor stands on the directory gp was started",
    "in, and the arrow keys, PgUp, PgDn, Home and End move it only among the",
    "highlighted directories, those that hold changed files. F1 switches this",
    "off, so that the cursor reaches every directory, and on again; the top",
    "row shows the state of the switch. RETURN on a directory lists its",
    "changed files, newest first; ESC goes back to the tree. Names show in DOS",
    "8.3 form: a longer name shows as a stable alias, such as LETTE~53.TXT.",
    "",
    "Each of the three menus has help of its own: press H on the directory",
    "tree, H in the file list of a directory, or M and then H for the help of",
    "the main menu, where this introduction is.",
};

// The items are broken into lines by hand: two blanks and a dash open an item, four blanks carry
// it on. BodyLines does not wrap, so an item that grows has to be broken anew, and each added line
// moves the rest of the page down a row. The 15 lines now end on row 21.
constexpr std::string_view kFeatures[] = {
    "  - Built-in installation: colour or monochrome, floppy copies, start screen.",
    "",
    "  - A directory tree of the whole drive, with every directory that holds",
    "    changed files (archive bit set) highlighted.",
    "",
    "  - Any directory can be opened to list its changed files, newest first, or",
    "    all of its files; files are tagged one by one with the SPACE BAR or all",
    "    at once with T.",
    "",
    "  - Tagged files are copied to another drive or directory, erased, or have",
    "    their archive bit cleared; a file is renamed or viewed as text.",
    "  - Directories are created and removed, drives changed, free space shown.",
    "",
    "  - The file list can be limited by a wildcard such as *.TXT and by the",
    "    attributes archive, system, hidden and read-only, which F5 can change.",
};

// Seven is kGdsPatterns, and the patterns are kept because EncodeSettings writes them into the
// settings record, 15 characters each. The remark on blank patterns fits the rule in Settings that
// an entry of blanks is empty. The same purge is described from the file list's side in
// kDirectoryHelp2 and kDirectoryHelp8, so a change in how it behaves touches all three texts.
constexpr std::string_view kMenuItems1[] = {
    "1 = Enter Global Delete Specification",
    "",
    "Up to seven wildcard patterns naming clutter: files you never want to back",
    "up or keep, such as *.BAK or *.TMP. The patterns follow the DOS rules for",
    "8.3 names: * stands for the rest of the name or of the extension, ? for",
    "one character. Move between the entries with the arrow keys or RETURN,",
    "type over them and leave with ESC; the patterns are kept in gpprms.dat",
    "when the program ends.",
    "",
    "The patterns are used one directory at a time: open a directory and press",
    "X or F6. Every file that matches one of them is listed and tagged, changed",
    "or not (hidden files, and so the names that start with a dot, are left",
    "out). Check the list: RETURN erases the files shown, but not read-only",
    "ones; ESC leaves them all alone. Use it in each directory you visit for",
    "a back-up, after copying, so that the clutter never piles up. With every",
    "pattern blank, X and F6 only report that no file matched.",
};

// The advice on when to run item 2 carries weight: a cleared bit makes a file count as backed up
// although no copy of it was made. kIntroduction3 gives the same advice in other words, so the two
// should be kept in step. The body fills rows 7 to 22.
constexpr std::string_view kMenuItems2[] = {
    "2 = Clear Archive Bit - All Files in All Directories",
    "",
    "A file that GleamyPolish has never backed up reads as changed: its archive",
    "bit is set. On a disk that has been in use for a while that is nearly",
    "every file, so at first almost every directory of the tree is highlighted",
    "and the tree cannot show what really needs backing up.",
    "Item 2 clears the archive bit of every file in every directory of the",
    "drive whose tree is shown, once you confirm with Y; row 25 counts the",
    "files and the directories as they are cleared.",
    "",
    "Run it once, when the files as they are now are safe (backed up with",
    "another tool, or not worth a back-up). From then on only the files",
    "written since, by any program, read as changed, and the tree highlights",
    "exactly the directories that need a back-up. Afterwards the F1 switch of",
    "the tree is OFF, so the cursor reaches every directory. Any key but Y at",
    "the question leaves every bit as it was.",
};

// This page is full: 17 lines from row 7 end on row 23, the last row DrawHelpPage clears. One more
// line would land on row 24 and not be wiped when the page changes. Item 4 therefore breaks off
// here, and its closing line relies on kMenuItems4 being the next entry of the topic.
constexpr std::string_view kMenuItems3[] = {
    "3 = Check Space on Drive",
    "",
    "Type the letter of a drive: the total space, the space used and the space",
    "available are shown in bytes, for the file system that holds its root.",
    "",
    "A letter that names no drive gives \"Invalid drive letter\"; a drive whose",
    "directory is missing, or a floppy drive with no directory set, gives",
    "\"Drive not ready\". ESC at the question, or after the report, returns.",
    "",
    "4 = Install",
    "",
    "Three switches of the program, set here once and kept from then on. Move",
    "between them with the Up and Down arrow keys and flip the one selected",
    "with the Space Bar; ESC returns to the menu. The switches are kept in the",
    "settings file gpprms.dat in the root directory of the start drive, which",
    "is written when the program ends, so that every later start uses them.",
    "The three switches are explained on the next screen.",
};

// The three switches are CrtColor, CopyImmediate and StartInTree of Settings, one byte each at
// offsets 105 to 107 of the settings record. The title stands on row 6, one lower than on the
// other menu pages, so these 16 lines already reach row 23. An added line needs the title moved up
// to row 5.
constexpr std::string_view kMenuItems4[] = {
    "4 = Install (continued)",
    "",
    "CRT: Color or Monochrome. Color draws every screen in the colours of the",
    "terminal; Monochrome in shades of grey only, where colours do not suit.",
    "",
    "Copy to Floppy: Return required or Immediate. With Return required, a copy",
    "to drive A: or B: first lists the files to copy and starts when you press",
    "RETURN; with Immediate it starts as soon as the drive letter is typed.",
    "A copy to any other drive always waits for RETURN.",
    "",
    "Load To: Tree or Directory. Tree starts gp in the directory tree;",
    "Directory opens the file list of the start directory first, as  gp /D",
    "does, and ESC there leads to the tree.",
    "",
    "5 = Back Up All Changed Files - Whole Tree: after a review, every changed",
    "file of the tree is copied to the directory asked, under its own path.",
};

// "ON, as at every start" holds because ArchiveDirsOnly begins as true and has no place in the
// settings record, so an OFF is not carried into the next run. With the title on row 7 the 13
// lines take rows 9 to 21.
constexpr std::string_view kTreeHelp1[] = {
    "F1 = Access Directories with Archive Files Only (ON or OFF)",
    "With the switch ON, as at every start, the cursor moves only among the",
    "highlighted directories: those that hold files whose archive bit is set.",
    "Press F1 (or Alt-1, where the terminal keeps F1 for itself) to turn it",
    "OFF and reach every directory, and again to turn it back ON. The cursor",
    "stays where it is; the top row shows the state of the switch.",
    "",
    "The Right and Down arrow keys move to the next directory, Left and Up to",
    "the previous one. PgDn and PgUp (or Ctrl-C and Ctrl-R) move up to 18 rows",
    "down or up the tree, Home and End go to the first and the last directory.",
    "",
    "RETURN opens the directory under the cursor: its files are listed, at",
    "first only the changed ones, newest first. ESC there returns to the tree.",
};

// The quoted messages are copies of what the program shows and have to follow any change of its
// wording. Each escaped quote takes one column on the screen, so these lines look wider in the
// source than they are. The 16 lines end on row 22, which leaves room for one more.
constexpr std::string_view kTreeHelp2[] = {
    "C = Create Directory",
    "Put the cursor on the directory that is to hold the new one, press C,",
    "type the name of the new subdirectory (at most 8 characters, letters are",
    "made upper-case) and press RETURN; ESC gives up. The new directory shows",
    "in the tree below the cursor, which stays where it is.",
    "",
    "R = Remove Directory",
    "Here too the cursor stands one level above: put it on the parent, press",
    "R and type the name of the subdirectory to remove. With the cursor on the",
    "directory itself the answer is \"Not found\".",
    "",
    "An empty directory is removed at once. For one that still holds files the",
    "message \"contains File(s)\" asks \"Do you want to erase? [Y/N]\": Y erases",
    "its files, read-only ones included, and removes the directory; N leaves",
    "everything as it was. A directory that holds another directory is not",
    "removed: remove the inner one first.",
};

// "These three screens" repeats HelpSetLastPage for HelpSet::Tree, and the paging keys named are
// those of kPagerKeys, so a change to either has to reach this text. The tree of just one earlier
// drive is reused because Program holds two tree slots: going from C: to D: and back finds the
// tree of C:, while going on to E: first does not.
constexpr std::string_view kTreeHelp3[] = {
    "H = Help: these three screens. Home, PgUp, PgDn and End page; ESC or Q quit.",
    "",
    "F3 = Change Drive: type the letter of the drive. A drive is a directory of",
    "this computer, named by GP_DRIVE_A ... GP_DRIVE_Z; C: is the directory gp",
    "was started in unless GP_DRIVE_C names another. The new drive is scanned",
    "and its tree shown; going back to the drive shown just before reuses its",
    "tree, and F3 with the letter of the drive shown scans that drive again.",
    "",
    "M = Menu: the main menu, with the Global Delete Specification, the",
    "one-time clear of all archive bits, the space on a drive, the Install",
    "switches, the back-up of the whole tree, more help. ESC returns to the tree.",
    "",
    "Q = Quit (or ESC, F10): saves the settings, ends gp, gives the terminal back.",
};

// The alias LETTE~53.TXT also stands in kIntroduction4; here the long name it belongs to is given
// with it, so the two places have to change together. The function keys map to the digits in
// keyboard order, which is why F10 is Alt-0. Rows 8 to 20 are used.
constexpr std::string_view kDirectoryHelp1[] = {
    "The file list shows the files of the directory chosen in the tree, whose",
    "path is on the top row. At first it lists only the changed files, those",
    "whose archive bit is set, newest first: the files that need a back-up.",
    "",
    "Each row shows a file's name, size, date and time; the highlighted row is",
    "the file the commands act on when no file is tagged. The boxes at the top",
    "left count the files listed and the files tagged, with their sizes.",
    "Names show in DOS 8.3 form; a longer name shows as a stable alias, such as",
    "LETTE~53.TXT for \"Letter to the bank.txt\", and a copy keeps the long name.",
    "Files count as changed when their archive bit, kept in the extended",
    "attribute user.DOSATTRIB, is set: never backed up, or written since by any",
    "program. The legend at the bottom names every key; the screens that follow",
    "explain them. F1 ... F10 may also be typed as Alt-1 ... Alt-0.",
};

// "See screen 5" is a typed page number that means kDirectoryHelp5, so a page inserted before that
// one makes it wrong. The order of the steps matters too: the method ends by clearing the bits of
// all files left over, and a file worth keeping that was not copied by then would count as backed
// up without a copy.
constexpr std::string_view kDirectoryHelp2[] = {
    "The changed files of a directory are usually of four kinds:",
    "  1. files worth a back-up: your own work, new or changed;",
    "  2. clutter named by the Global Delete Specification, such as *.BAK;",
    "  3. other files that are no longer needed;",
    "  4. files that change all the time but need no back-up (logs, caches,",
    "     build output).",
    "",
    "The recommended method, in each highlighted directory:",
    "  First tag the files worth a back-up with the SPACE BAR and press C to",
    "  copy them to the back-up drive or directory (see screen 5). A copied",
    "  file loses its archive bit at once.",
    "  Then press X or F6 to purge the clutter: the files that match the",
    "  Global Delete Specification are listed and erased when you press",
    "  RETURN (ESC keeps them).",
};

// Carries on the method begun in kDirectoryHelp2, hence the indented opening, so the two pages
// have to stay neighbours in kPages. The paragraph on the small dot explains why a copied file is
// still seen in a list of changed files: it goes when the directory is next opened, not when its
// bit is cleared.
constexpr std::string_view kDirectoryHelp3[] = {
    "  Erase the files that are no longer needed with F1 or E. Last, press T",
    "  to tag every file that is left and F2 to clear their archive bits:",
    "  they count as backed up from now on, until a program writes them",
    "  again. When no changed file is left, the directory is no longer",
    "  highlighted in the tree.",
    "",
    "A copied file loses its archive bit but stays in the list, untagged and",
    "marked with a small dot, until you leave the directory: the next time it",
    "is opened the file is no longer listed. So the same files can be tagged",
    "and copied to several places, one after the other, without leaving the",
    "directory. Files whose archive bit F2 cleared are marked the same way.",
    "To list the files whose archive bit is clear as well, press F4 or A; F4",
    "or A again lists only the changed files.",
};

// A page step is 15 files in a list of 16 rows, one less than the list shows: from file 16 on the
// bottom row, PgDn goes to file 31. Both numbers are typed here and have to follow the height of
// the list.
constexpr std::string_view kDirectoryHelp4[] = {
    "The Up and Down arrow keys (or Ctrl-E and Ctrl-X) move the highlight by",
    "one file; Home and End go to the first and the last file of the list.",
    "",
    "PgDn (or Ctrl-C) moves the highlight to the bottom row of the list, and",
    "from there a page of 15 files further; PgUp (or Ctrl-R) moves it to the",
    "top row, and from there 15 files back. Ctrl-C only pages down here: it",
    "never stops the program. The list holds 16 rows; longer lists scroll as",
    "the highlight moves.",
    "",
    "The SPACE BAR tags the highlighted file (a triangle marks it) and moves",
    "down; on a tagged file it removes the tag. T tags every file of the list",
    "and a second T removes every tag; the Tagged box counts them.",
};

// The remark on a drive "shown before" rests on the second tree slot of Program, which can still
// hold that drive's tree and the directory chosen in it. Immediate is the CopyImmediate setting,
// which kMenuItems4 explains in full; both texts limit it to A: and B:, so they have to change
// together.
constexpr std::string_view kDirectoryHelp5[] = {
    "C = Copy the tagged files, or the highlighted one when none is tagged.",
    "Type the letter of the destination drive. On the drive shown, its tree",
    "appears to choose the directory; another drive takes its root, or the",
    "directory chosen in its tree when it was the drive shown before. The files",
    "are listed first and copied on RETURN, or at once to A: or B: when Install",
    "has Copy to Floppy Immediate. ESC stops the copy between two files.",
    "",
    "V = View the highlighted file as text, page by page; a file that is not",
    "text is refused. Nothing is written.",
    "",
    "F1 or E = Erase the tagged files, or the highlighted one when none is",
    "tagged. The files are listed first for review: RETURN erases them, ESC",
    "erases nothing. Read-only files are not erased. Erased files leave the",
    "list at once; there is no way to bring them back.",
};

// The title is on row 5, one higher than on the pages before and after, so that these 15 lines end
// on row 21 just as the 14 lines of those pages do. "Screen 3" is a typed reference to
// kDirectoryHelp3, and the getfattr command repeats the one in kIntroduction1.
constexpr std::string_view kDirectoryHelp6[] = {
    "F2 = Clear Archive Bit of the tagged files, or of the highlighted one when",
    "none is tagged, after a review: RETURN clears, ESC does nothing. The",
    "files then count as backed up without being copied, and the directory's",
    "count in the tree goes down with them.",
    "Use it for the files left after copying and purging (screen 3), and after",
    "copying files into a new directory of the same drive: the copies carry",
    "the archive bit, as every new file does, so clear it there as well, or",
    "the new directory is highlighted as changed. The stored value of a file",
    "can be seen in a shell with  getfattr -d -m - FILE",
    "",
    "F3 = Change Drive: type the letter of the drive. A drive is a directory",
    "of this computer: C: is the directory gp was started in unless GP_DRIVE_C",
    "names another, A: to Z: come from GP_DRIVE_A ... GP_DRIVE_Z. The list",
    "then shows the directory the tree of that drive is on, its root after a",
    "scan; ESC at the question leaves everything as it was.",
};

// The files listed at first follow from the initial values in Program: ArchiveFilesOnly is true,
// and of the display filter only Arc is set. The filters add up: with ARC and HID at YES a hidden
// file is listed even when its archive bit is clear. Neither the switch nor the filter is part of
// the settings record, so both last only for the run.
constexpr std::string_view kDirectoryHelp7[] = {
    "F4 or A = Archive Only (ON or OFF, shown in the legend)",
    "ON, as at every start, lists the files that the settings of F5 select:",
    "at first the files whose archive bit is set. OFF lists every file of the",
    "directory, changed or not. The switch holds for every directory until",
    "it is pressed again or the program ends.",
    "",
    "F5 or F = File Display and Change Attribute. The first stage, FILE",
    "DISPLAY, chooses the files listed by their attributes ARC (archive), SYS",
    "(system), HID (hidden) and R/O (read-only): a file is listed when it has",
    "one of those set to YES; ALL YES lists every file. Move between them with",
    "the Left and Right arrow keys; F1 turns the one selected between YES and",
    "NO, and the list is loaded again at once.",
    "",
    "C goes on to the second stage (next screen); ESC returns to the list.",
};

// Takes up F5 where the last line of kDirectoryHelp7 sends the reader to the next screen, so this
// page has to follow that one. The word "exactly" matters: the four values replace the old ones
// instead of being added, so a system file loses SYS when RETURN is pressed with SYS at NO.
constexpr std::string_view kDirectoryHelp8[] = {
    "F5, second stage: CHANGE ATTRIBUTE. Choose with Left, Right and F1 the",
    "new values of ARC, SYS, HID and R/O; move and tag in the list as usual.",
    "RETURN shows the new attributes and RETURN again sets exactly these on the",
    "tagged files, or on the highlighted one; ESC leaves them as they were.",
    "",
    "F6 or X = Execute the Global Delete Specification (main menu item 1) in",
    "this directory: every file that matches one of its patterns is listed and",
    "tagged, changed or not; hidden files are left out. Review the list: RETURN",
    "erases the files shown (read-only ones stay), ESC keeps every one. With",
    "no match, \"No file matched\" is shown and the list stays as it was.",
    "Afterwards the list of the directory is loaded again.",
};

// The "every name" of a blank field is kDefaultSearchSpec, "*.*" padded to 15 characters. The
// pattern holds across directories because it is kept once, in Program, and it ends with the run:
// seven patterns of 15 characters and three switches already fill the 108 bytes of the settings
// record.
constexpr std::string_view kDirectoryHelp9[] = {
    "F7 or S = Search Specification: a wildcard such as *.TXT or REPORT?.*",
    "that limits the names listed, in this and every other directory, until",
    "it is changed. RETURN loads the list again with it; a blank field lists",
    "every name (*.*); ESC keeps the text typed for the next load.",
    "",
    "F8 or R = Rename the highlighted file: type the new name (8.3 form) and",
    "press RETURN; ESC gives up. Ctrl-R brings the old name back into the",
    "field, to be edited. A name that is taken or not valid gives \"Cannot",
    "rename file\" and the file keeps its name.",
    "",
    "D or ESC (also F10) = back to the directory tree. The tree is drawn again",
    "and a directory left without changed files is no longer highlighted.",
};

// The text opens with an empty line, so with the title on row 8 the first words stand on row 11,
// not on row 10. "These ten screens" repeats HelpSetLastPage for HelpSet::Directory, and the same
// ten is typed into the titles of the topic; a page more or less changes all of them.
constexpr std::string_view kDirectoryHelp10[] = {
    "",
    "M = Menu: the main menu, with the Global Delete Specification, the",
    "one-time clear of all archive bits, the space on a drive, the Install",
    "switches and the help topics. ESC returns to the file list.",
    "",
    "H = Help: these ten screens. Home, PgUp, PgDn and End page; ESC or Q quit.",
    "",
    "Q = Quit: ends gp from the file list at once and gives the terminal back.",
};

// Topic by topic, each topic's pages in order: HelpTopicPages hands out a
// topic as the run of its entries.
constexpr HelpPage kPages[] = {
    {HelpTopic::Licence, "GLEAMYPOLISH LICENCE (MIT) - Screen 1 of 1", 20, 6, kLicence},
    {HelpTopic::Initialization, "GLEAMYPOLISH INITIALIZATION - Screen 1 of 1", 19, 6, kInitialization},
    {HelpTopic::Introduction, "GLEAMY POLISH - THE MISSING LINK IN FILE BACKUP - Screen 1 of 4", 8, 5,
     kIntroduction1},
    {HelpTopic::Introduction, "WHY AUTOMATIC BACKUP SYSTEMS DON'T WORK - Screen 2 of 4", 14, 5,
     kIntroduction2},
    {HelpTopic::Introduction, "HOW GLEAMYPOLISH WORKS - Screen 3 of 4", 20, 5, kIntroduction3},
    {HelpTopic::Introduction, "GLEAMYPOLISH DIRECTORY TREE - Screen 4 of 4", 18, 5, kIntroduction4},
    {HelpTopic::Features, "GLEAMYPOLISH PROGRAM FEATURES (Screen 1 of 1)", 18, 5, kFeatures},
    {HelpTopic::MenuItems, "GLEAMYPOLISH MENU ITEM EXPLANATIONS (Screen 1 of 4)", 14, 5, kMenuItems1},
    {HelpTopic::MenuItems, "GLEAMYPOLISH MENU ITEM EXPLANATIONS (Screen 2 of 4)", 14, 5, kMenuItems2},
    {HelpTopic::MenuItems, "GLEAMYPOLISH MENU ITEM EXPLANATIONS (Screen 3 of 4)", 14, 5, kMenuItems3},
    {HelpTopic::MenuItems, "GLEAMYPOLISH MENU ITEM EXPLANATIONS (Screen 4 of 4)", 14, 6, kMenuItems4},
    {HelpTopic::Tree, "GLEAMYPOLISH DIRECTORY TREE - MENU ITEMS (Screen 1 of 3)", 14, 7, kTreeHelp1},
    {HelpTopic::Tree, "GLEAMYPOLISH DIRECTORY TREE - MENU ITEMS (Screen 2 of 3)", 15, 5, kTreeHelp2},
    {HelpTopic::Tree, "GLEAMYPOLISH DIRECTORY TREE - MENU ITEMS (Screen 3 of 3)", 12, 6, kTreeHelp3},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 1 of 10)", 11, 6,
     kDirectoryHelp1},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 2 of 10", 11, 6,
     kDirectoryHelp2},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 3 of 10)", 11, 6,
     kDirectoryHelp3},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 4 of 10)", 11, 6,
     kDirectoryHelp4},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 5 of 10)", 11, 6,
     kDirectoryHelp5},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 6 of 10)", 11, 5,
     kDirectoryHelp6},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 7 of 10)", 11, 6,
     kDirectoryHelp7},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 8 of 10)", 11, 7,
     kDirectoryHelp8},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 9 of 10)", 11, 7,
     kDirectoryHelp9},
    {HelpTopic::Directory, "GLEAMYPOLISH DIRECTORY FILES - MENU ITEMS (Screen 10 of 10)", 10, 8,
     kDirectoryHelp10},
};

}  // namespace

// Walks the text with a row counter that moves on for each array line, while only lines with text
// enter the result. The rows handed out can therefore have gaps, and a line's index says nothing
// about its row: the eight lines of kDirectoryHelp10, three of them empty, give five results on
// rows 11, 12, 13, 15 and 17. No limit is checked here. The last array line falls on page.Row + 1
// + the number of lines, which must not pass 23; 16 lines under a title on row 6 just fit.
std::vector<HelpLine> BodyLines(const HelpPage& page) {
  std::vector<HelpLine> lines;
  // Keeps the row right under the title free: a title on row 7 gives a body from row 9 on.
  int row = page.Row + 2;
  for (std::string_view text : page.Text) {
    // Leaving the line out is enough for a blank row, because DrawHelpPage clears rows 3 to 23
    // before it writes. A caller that draws without clearing would leave old text standing there.
    if (!text.empty()) lines.push_back({row, text});
    // Counts empty lines too. Inside the condition above, it would close the gaps between the
    // paragraphs.
    ++row;
  }
  return lines;
}

// Cuts the topic out of kPages with two searches, one for its first entry and one for the first
// entry after it that belongs to another topic. For HelpTopic::Tree these are entries 11 and 14,
// counted from 0, which makes three pages. The entries of a topic must stand together: one placed
// elsewhere in the table would be left out without notice. A topic with no entry gives an empty
// span, which RunPagedTopic must not be given, as it reads pages[0] at once.
std::span<const HelpPage> HelpTopicPages(HelpTopic topic) {
  // Shared by both searches, so that the start and the end of the run are judged by the same test.
  const auto same = [topic](const HelpPage& page) { return page.Topic == topic; };
  const auto first = std::find_if(std::begin(kPages), std::end(kPages), same);
  // Searches on from the topic's first entry. From the start of the table, the licence page would
  // stop the search at once for every other topic.
  const auto last = std::find_if_not(first, std::end(kPages), same);
  // The end is exclusive. For HelpTopic::Directory, the last topic of the table, it is the end of
  // kPages: 24 entries less the 14 before it give the ten pages that HelpSetLastPage promises.
  return {first, last};
}

}  // namespace gp
