#include "help/help_pages.h"

#include <algorithm>
#include <iterator>

namespace gp {

namespace {

// One array of lines per screen. Rows left out stay blank: they part the
// paragraphs.

constexpr HelpLine kLicence[] = {
    {8, "Copyright (c) 2026 The GleamyPolish authors"},
    {9, "  Permission is hereby granted, free of charge, to any person obtaining a copy"},
    {10, "of this software and associated documentation files (the \"Software\"), to deal"},
    {11, "in the Software without restriction, including without limitation the rights"},
    {12, "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell"},
    {13, "copies of the Software, and to permit persons to whom the Software is"},
    {14, "furnished to do so, subject to the following conditions:"},
    {15, "  The above copyright notice and this permission notice shall be included in"},
    {16, "all copies or substantial portions of the Software."},
    {17, "  THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR"},
    {18, "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,"},
    {19, "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE"},
    {20, "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER"},
    {21, "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,"},
    {22, "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE"},
    {23, "SOFTWARE."},
};

constexpr HelpLine kInitialization[] = {
    {8, "GleamyPolish is a single program file, gp. Start it in a terminal of at least"},
    {9, "80 columns and 25 rows by typing  gp  (or  gp /D  to open the file list of"},
    {10, "the start directory first, at this start and at every later one)."},
    {11, "Drive C: is the directory gp is started in, unless GP_DRIVE_C names another;"},
    {12, "the drives A: to Z: are the directories named by GP_DRIVE_A ... GP_DRIVE_Z."},
    {13, "The first start creates the settings file gpprms.dat in the root directory"},
    {14, "of the start drive; each orderly end writes the settings back into it."},
    {15, "Press M on the directory tree for the main menu. Two items matter first:"},
    {16, "  Item 4, Install, sets the screen (colour or monochrome), how a copy to a"},
    {17, "  floppy starts, and whether gp opens in the tree or in the file list."},
    {18, "  Item 2 clears the archive bit of every file once, so that from then on"},
    {19, "  the tree highlights exactly the directories with files changed since."},
};

constexpr HelpLine kIntroduction1[] = {
    {7, "Every file carries an archive bit. It is set whenever the file is written,"},
    {8, "so a set bit marks a file that has changed since it was last backed up."},
    {9, "GleamyPolish keeps the bit of each file in the extended attribute"},
    {10, "user.DOSATTRIB, as Samba and the DOS emulators do: a file that any program"},
    {11, "has written since its back-up reads as changed, and so does a file that was"},
    {12, "never backed up. To see the value stored for a file, type in a shell:"},
    {13, "      getfattr -d -m - FILE"},
    {15, "Clear the bit of every file once, with item 2 of the main menu. From then"},
    {16, "on, each start of GleamyPolish shows at once which directories hold files"},
    {17, "that need backing up: they are highlighted in the directory tree, and"},
    {18, "opening one lists just its changed files, newest first."},
    {19, "GleamyPolish also purges clutter: up to seven wildcard patterns, such as"},
    {20, "*.BAK or *.TMP, name the files you never want to keep, and one key erases"},
    {21, "the matching files of a directory after showing them to you. There is no"},
    {22, "catalogue: the archive bits on the disk are the whole record of the work."},
};

constexpr HelpLine kIntroduction2[] = {
    {7, "Backing up is nearly always under-estimated. An automatic system copies"},
    {8, "what it was told to copy when it was set up, long before the files that"},
    {9, "matter today existed; it fills its media with the same unchanged files"},
    {10, "again and again, and nobody looks at what it missed. The hard part of a"},
    {11, "back-up is not the copying but the administration: knowing which files"},
    {12, "changed, where they are, which of them are worth keeping and which are"},
    {13, "clutter that should be deleted instead."},
    {15, "GleamyPolish supports that administrative side. It needs no extra"},
    {16, "hardware and no schedule: any directory of this computer can be a drive,"},
    {17, "such as a mounted USB stick, a network share or a second disk, and the"},
    {18, "copies are ordinary files that every program can read back."},
    {19, "Around the back-up it offers the usual file-shell functions, geared to"},
    {20, "it: copy, erase, rename and view files, change their attributes, create"},
    {21, "and remove directories, change drives and check the space on a drive."},
};

constexpr HelpLine kIntroduction3[] = {
    {7, "First, and only once: press M on the directory tree for the main menu and"},
    {8, "choose item 2. It clears the archive bit of every file in every directory"},
    {9, "of the drive, so that all files as they are now count as backed up. Do it"},
    {10, "when they are: when a copy of them exists, or none is needed."},
    {11, "From then on the bit tells GleamyPolish what to do."},
    {13, "Afterwards, each start of gp scans every directory of the drive and counts"},
    {14, "the files whose archive bit is set: the files created or written since,"},
    {15, "by GleamyPolish or by any other program. The directories that hold such"},
    {16, "files are highlighted in the tree."},
    {17, "Visit each highlighted directory in turn: press RETURN on it, copy the"},
    {18, "files worth a back-up with C, purge the clutter with X and clear the"},
    {19, "archive bit of the rest with F2. When no directory is highlighted any"},
    {20, "more, everything is backed up."},
};

constexpr HelpLine kIntroduction4[] = {
    {7, "When the tree appears, the cursor stands on the directory gp was started"},
    {8, "in, and the arrow keys, PgUp, PgDn, Home and End move it only among the"},
    {9, "highlighted directories, those that hold changed files. F1 switches this"},
    {10, "off, so that the cursor reaches every directory, and on again; the top"},
    {11, "row shows the state of the switch. RETURN on a directory lists its"},
    {12, "changed files, newest first; ESC goes back to the tree. Names show in DOS"},
    {13, "8.3 form: a longer name shows as a stable alias, such as LETTE~53.TXT."},
    {15, "Each of the three menus has help of its own: press H on the directory"},
    {16, "tree, H in the file list of a directory, or M and then H for the help of"},
    {17, "the main menu, where this introduction is."},
};

constexpr HelpLine kFeatures[] = {
    {7, "  - Built-in installation: colour or monochrome, floppy copies, start screen."},
    {9, "  - A directory tree of the whole drive, with every directory that holds"},
    {10, "    changed files (archive bit set) highlighted."},
    {12, "  - Any directory can be opened to list its changed files, newest first, or"},
    {13, "    all of its files; files are tagged one by one with the SPACE BAR or all"},
    {14, "    at once with T."},
    {16, "  - Tagged files are copied to another drive or directory, erased, or have"},
    {17, "    their archive bit cleared; a file is renamed or viewed as text."},
    {18, "  - Directories are created and removed, drives changed, free space shown."},
    {20, "  - The file list can be limited by a wildcard such as *.TXT and by the"},
    {21, "    attributes archive, system, hidden and read-only, which F5 can change."},
};

constexpr HelpLine kMenuItems1[] = {
    {7, "1 = Enter Global Delete Specification"},
    {9, "Up to seven wildcard patterns naming clutter: files you never want to back"},
    {10, "up or keep, such as *.BAK or *.TMP. The patterns follow the DOS rules for"},
    {11, "8.3 names: * stands for the rest of the name or of the extension, ? for"},
    {12, "one character. Move between the entries with the arrow keys or RETURN,"},
    {13, "type over them and leave with ESC; the patterns are kept in gpprms.dat"},
    {14, "when the program ends."},
    {16, "The patterns are used one directory at a time: open a directory and press"},
    {17, "X or F6. Every file that matches one of them is listed and tagged, changed"},
    {18, "or not (hidden files, and so the names that start with a dot, are left"},
    {19, "out). Check the list: RETURN erases the files shown, but not read-only"},
    {20, "ones; ESC leaves them all alone. Use it in each directory you visit for"},
    {21, "a back-up, after copying, so that the clutter never piles up. With every"},
    {22, "pattern blank, X and F6 only report that no file matched."},
};

constexpr HelpLine kMenuItems2[] = {
    {7, "2 = Clear Archive Bit - All Files in All Directories"},
    {9, "A file that GleamyPolish has never backed up reads as changed: its archive"},
    {10, "bit is set. On a disk that has been in use for a while that is nearly"},
    {11, "every file, so at first almost every directory of the tree is highlighted"},
    {12, "and the tree cannot show what really needs backing up."},
    {13, "Item 2 clears the archive bit of every file in every directory of the"},
    {14, "drive whose tree is shown, once you confirm with Y; row 25 counts the"},
    {15, "files and the directories as they are cleared."},
    {17, "Run it once, when the files as they are now are safe (backed up with"},
    {18, "another tool, or not worth a back-up). From then on only the files"},
    {19, "written since, by any program, read as changed, and the tree highlights"},
    {20, "exactly the directories that need a back-up. Afterwards the F1 switch of"},
    {21, "the tree is OFF, so the cursor reaches every directory. Any key but Y at"},
    {22, "the question leaves every bit as it was."},
};

constexpr HelpLine kMenuItems3[] = {
    {7, "3 = Check Space on Drive"},
    {9, "Type the letter of a drive: the total space, the space used and the space"},
    {10, "available are shown in bytes, for the file system that holds its root."},
    {12, "A letter that names no drive gives \"Invalid drive letter\"; a drive whose"},
    {13, "directory is missing, or a floppy drive with no directory set, gives"},
    {14, "\"Drive not ready\". ESC at the question, or after the report, returns."},
    {16, "4 = Install"},
    {18, "Three switches of the program, set here once and kept from then on. Move"},
    {19, "between them with the Up and Down arrow keys and flip the one selected"},
    {20, "with the Space Bar; ESC returns to the menu. The switches are kept in the"},
    {21, "settings file gpprms.dat in the root directory of the start drive, which"},
    {22, "is written when the program ends, so that every later start uses them."},
    {23, "The three switches are explained on the next screen."},
};

constexpr HelpLine kMenuItems4[] = {
    {8, "4 = Install (continued)"},
    {10, "CRT: Color or Monochrome. Color draws every screen in the colours of the"},
    {11, "terminal; Monochrome in shades of grey only, where colours do not suit."},
    {13, "Copy to Floppy: Return required or Immediate. With Return required, a copy"},
    {14, "to drive A: or B: first lists the files to copy and starts when you press"},
    {15, "RETURN; with Immediate it starts as soon as the drive letter is typed."},
    {16, "A copy to any other drive always waits for RETURN."},
    {18, "Load To: Tree or Directory. Tree starts gp in the directory tree;"},
    {19, "Directory opens the file list of the start directory first, as  gp /D"},
    {20, "does, and ESC there leads to the tree."},
};

constexpr HelpLine kTreeHelp1[] = {
    {9, "F1 = Access Directories with Archive Files Only (ON or OFF)"},
    {10, "With the switch ON, as at every start, the cursor moves only among the"},
    {11, "highlighted directories: those that hold files whose archive bit is set."},
    {12, "Press F1 (or Alt-1, where the terminal keeps F1 for itself) to turn it"},
    {13, "OFF and reach every directory, and again to turn it back ON. The cursor"},
    {14, "stays where it is; the top row shows the state of the switch."},
    {16, "The Right and Down arrow keys move to the next directory, Left and Up to"},
    {17, "the previous one. PgDn and PgUp (or Ctrl-C and Ctrl-R) move up to 18 rows"},
    {18, "down or up the tree, Home and End go to the first and the last directory."},
    {20, "RETURN opens the directory under the cursor: its files are listed, at"},
    {21, "first only the changed ones, newest first. ESC there returns to the tree."},
};

constexpr HelpLine kTreeHelp2[] = {
    {7, "C = Create Directory"},
    {8, "Put the cursor on the directory that is to hold the new one, press C,"},
    {9, "type the name of the new subdirectory (at most 8 characters, letters are"},
    {10, "made upper-case) and press RETURN; ESC gives up. The new directory shows"},
    {11, "in the tree below the cursor, which stays where it is."},
    {13, "R = Remove Directory"},
    {14, "Here too the cursor stands one level above: put it on the parent, press"},
    {15, "R and type the name of the subdirectory to remove. With the cursor on the"},
    {16, "directory itself the answer is \"Not found\"."},
    {18, "An empty directory is removed at once. For one that still holds files the"},
    {19, "message \"contains File(s)\" asks \"Do you want to erase? [Y/N]\": Y erases"},
    {20, "its files, read-only ones included, and removes the directory; N leaves"},
    {21, "everything as it was. A directory that holds another directory is not"},
    {22, "removed: remove the inner one first."},
};

constexpr HelpLine kTreeHelp3[] = {
    {8, "H = Help: these three screens. Home, PgUp, PgDn and End page; ESC or Q quit."},
    {10, "F3 = Change Drive: type the letter of the drive. A drive is a directory of"},
    {11, "this computer, named by GP_DRIVE_A ... GP_DRIVE_Z; C: is the directory gp"},
    {12, "was started in unless GP_DRIVE_C names another. The new drive is scanned"},
    {13, "and its tree shown; going back to the drive shown just before reuses its"},
    {14, "tree, and F3 with the letter of the drive shown scans that drive again."},
    {16, "M = Menu: the main menu, with the Global Delete Specification, the"},
    {17, "one-time clear of all archive bits, the space on a drive, the Install"},
    {18, "switches, the back-up of the whole tree, more help. ESC returns to the tree."},
    {20, "Q = Quit (or ESC, F10): saves the settings, ends gp, gives the terminal back."},
};

constexpr HelpLine kDirectoryHelp1[] = {
    {8, "The file list shows the files of the directory chosen in the tree, whose"},
    {9, "path is on the top row. At first it lists only the changed files, those"},
    {10, "whose archive bit is set, newest first: the files that need a back-up."},
    {12, "Each row shows a file's name, size, date and time; the highlighted row is"},
    {13, "the file the commands act on when no file is tagged. The boxes at the top"},
    {14, "left count the files listed and the files tagged, with their sizes."},
    {15, "Names show in DOS 8.3 form; a longer name shows as a stable alias, such as"},
    {16, "LETTE~53.TXT for \"Letter to the bank.txt\", and a copy keeps the long name."},
    {17, "Files count as changed when their archive bit, kept in the extended"},
    {18, "attribute user.DOSATTRIB, is set: never backed up, or written since by any"},
    {19, "program. The legend at the bottom names every key; the screens that follow"},
    {20, "explain them. F1 ... F10 may also be typed as Alt-1 ... Alt-0."},
};

constexpr HelpLine kDirectoryHelp2[] = {
    {8, "The changed files of a directory are usually of four kinds:"},
    {9, "  1. files worth a back-up: your own work, new or changed;"},
    {10, "  2. clutter named by the Global Delete Specification, such as *.BAK;"},
    {11, "  3. other files that are no longer needed;"},
    {12, "  4. files that change all the time but need no back-up (logs, caches,"},
    {13, "     build output)."},
    {15, "The recommended method, in each highlighted directory:"},
    {16, "  First tag the files worth a back-up with the SPACE BAR and press C to"},
    {17, "  copy them to the back-up drive or directory (see screen 5). A copied"},
    {18, "  file loses its archive bit at once."},
    {19, "  Then press X or F6 to purge the clutter: the files that match the"},
    {20, "  Global Delete Specification are listed and erased when you press"},
    {21, "  RETURN (ESC keeps them)."},
};

constexpr HelpLine kDirectoryHelp3[] = {
    {8, "  Erase the files that are no longer needed with F1 or E. Last, press T"},
    {9, "  to tag every file that is left and F2 to clear their archive bits:"},
    {10, "  they count as backed up from now on, until a program writes them"},
    {11, "  again. When no changed file is left, the directory is no longer"},
    {12, "  highlighted in the tree."},
    {14, "A copied file loses its archive bit but stays in the list, untagged and"},
    {15, "marked with a small dot, until you leave the directory: the next time it"},
    {16, "is opened the file is no longer listed. So the same files can be tagged"},
    {17, "and copied to several places, one after the other, without leaving the"},
    {18, "directory. Files whose archive bit F2 cleared are marked the same way."},
    {19, "To list the files whose archive bit is clear as well, press F4 or A; F4"},
    {20, "or A again lists only the changed files."},
};

constexpr HelpLine kDirectoryHelp4[] = {
    {8, "The Up and Down arrow keys (or Ctrl-E and Ctrl-X) move the highlight by"},
    {9, "one file; Home and End go to the first and the last file of the list."},
    {11, "PgDn (or Ctrl-C) moves the highlight to the bottom row of the list, and"},
    {12, "from there a page of 15 files further; PgUp (or Ctrl-R) moves it to the"},
    {13, "top row, and from there 15 files back. Ctrl-C only pages down here: it"},
    {14, "never stops the program. The list holds 16 rows; longer lists scroll as"},
    {15, "the highlight moves."},
    {17, "The SPACE BAR tags the highlighted file (a triangle marks it) and moves"},
    {18, "down; on a tagged file it removes the tag. T tags every file of the list"},
    {19, "and a second T removes every tag; the Tagged box counts them."},
};

constexpr HelpLine kDirectoryHelp5[] = {
    {8, "C = Copy the tagged files, or the highlighted one when none is tagged."},
    {9, "Type the letter of the destination drive. On the drive shown, its tree"},
    {10, "appears to choose the directory; another drive takes its root, or the"},
    {11, "directory chosen in its tree when it was the drive shown before. The files"},
    {12, "are listed first and copied on RETURN, or at once to A: or B: when Install"},
    {13, "has Copy to Floppy Immediate. ESC stops the copy between two files."},
    {15, "V = View the highlighted file as text, page by page; a file that is not"},
    {16, "text is refused. Nothing is written."},
    {18, "F1 or E = Erase the tagged files, or the highlighted one when none is"},
    {19, "tagged. The files are listed first for review: RETURN erases them, ESC"},
    {20, "erases nothing. Read-only files are not erased. Erased files leave the"},
    {21, "list at once; there is no way to bring them back."},
};

constexpr HelpLine kDirectoryHelp6[] = {
    {7, "F2 = Clear Archive Bit of the tagged files, or of the highlighted one when"},
    {8, "none is tagged, after a review: RETURN clears, ESC does nothing. The"},
    {9, "files then count as backed up without being copied, and the directory's"},
    {10, "count in the tree goes down with them."},
    {11, "Use it for the files left after copying and purging (screen 3), and after"},
    {12, "copying files into a new directory of the same drive: the copies carry"},
    {13, "the archive bit, as every new file does, so clear it there as well, or"},
    {14, "the new directory is highlighted as changed. The stored value of a file"},
    {15, "can be seen in a shell with  getfattr -d -m - FILE"},
    {17, "F3 = Change Drive: type the letter of the drive. A drive is a directory"},
    {18, "of this computer: C: is the directory gp was started in unless GP_DRIVE_C"},
    {19, "names another, A: to Z: come from GP_DRIVE_A ... GP_DRIVE_Z. The list"},
    {20, "then shows the directory the tree of that drive is on, its root after a"},
    {21, "scan; ESC at the question leaves everything as it was."},
};

constexpr HelpLine kDirectoryHelp7[] = {
    {8, "F4 or A = Archive Only (ON or OFF, shown in the legend)"},
    {9, "ON, as at every start, lists the files that the settings of F5 select:"},
    {10, "at first the files whose archive bit is set. OFF lists every file of the"},
    {11, "directory, changed or not. The switch holds for every directory until"},
    {12, "it is pressed again or the program ends."},
    {14, "F5 or F = File Display and Change Attribute. The first stage, FILE"},
    {15, "DISPLAY, chooses the files listed by their attributes ARC (archive), SYS"},
    {16, "(system), HID (hidden) and R/O (read-only): a file is listed when it has"},
    {17, "one of those set to YES; ALL YES lists every file. Move between them with"},
    {18, "the Left and Right arrow keys; F1 turns the one selected between YES and"},
    {19, "NO, and the list is loaded again at once."},
    {21, "C goes on to the second stage (next screen); ESC returns to the list."},
};

constexpr HelpLine kDirectoryHelp8[] = {
    {9, "F5, second stage: CHANGE ATTRIBUTE. Choose with Left, Right and F1 the"},
    {10, "new values of ARC, SYS, HID and R/O; move and tag in the list as usual."},
    {11, "RETURN shows the new attributes and RETURN again sets exactly these on the"},
    {12, "tagged files, or on the highlighted one; ESC leaves them as they were."},
    {14, "F6 or X = Execute the Global Delete Specification (main menu item 1) in"},
    {15, "this directory: every file that matches one of its patterns is listed and"},
    {16, "tagged, changed or not; hidden files are left out. Review the list: RETURN"},
    {17, "erases the files shown (read-only ones stay), ESC keeps every one. With"},
    {18, "no match, \"No file matched\" is shown and the list stays as it was."},
    {19, "Afterwards the list of the directory is loaded again."},
};

constexpr HelpLine kDirectoryHelp9[] = {
    {9, "F7 or S = Search Specification: a wildcard such as *.TXT or REPORT?.*"},
    {10, "that limits the names listed, in this and every other directory, until"},
    {11, "it is changed. RETURN loads the list again with it; a blank field lists"},
    {12, "every name (*.*); ESC keeps the text typed for the next load."},
    {14, "F8 or R = Rename the highlighted file: type the new name (8.3 form) and"},
    {15, "press RETURN; ESC gives up. Ctrl-R brings the old name back into the"},
    {16, "field, to be edited. A name that is taken or not valid gives \"Cannot"},
    {17, "rename file\" and the file keeps its name."},
    {19, "D or ESC (also F10) = back to the directory tree. The tree is drawn again"},
    {20, "and a directory left without changed files is no longer highlighted."},
};

constexpr HelpLine kDirectoryHelp10[] = {
    {11, "M = Menu: the main menu, with the Global Delete Specification, the"},
    {12, "one-time clear of all archive bits, the space on a drive, the Install"},
    {13, "switches and the help topics. ESC returns to the file list."},
    {15, "H = Help: these ten screens. Home, PgUp, PgDn and End page; ESC or Q quit."},
    {17, "Q = Quit: ends gp from the file list at once and gives the terminal back."},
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

std::span<const HelpPage> HelpTopicPages(HelpTopic topic) {
  const auto same = [topic](const HelpPage& page) { return page.Topic == topic; };
  const auto first = std::find_if(std::begin(kPages), std::end(kPages), same);
  const auto last = std::find_if_not(first, std::end(kPages), same);
  return {first, last};
}

}  // namespace gp
