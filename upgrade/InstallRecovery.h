#pragma once

// The start after an installation of an upgrade was cut short (a power cut, a crash): settles what its install
// journal (core/InstallJournal.h) says, before anything opens the database.
namespace InstallRecovery {

// First, with or without a journal: what the older flow staged ("update/staged") is removed, and what an installation
// left in the unpack folder ("update/new") unless a root file system waits there for the updater (its flag is set,
// or settling a journal that reads as one records its version), so that the room a failed unpack or copies staged
// before a cut took is back before anything below writes. Neither is followed through a link, and a tree of any
// depth goes. Then, without a journal:
// nothing, false. With one: puts the set-aside database back unless the live file is the one the journal names;
// completes the renames of a component whose files were all staged, or removes the temporary copies of one that was
// still being copied; sets the root-file-system flag that a cut kept from being set; writes into the installed
// version record exactly the versions whose files are all in place; removes the package and the working folder;
// and removes the journal last. The journal stays (for the next start) only when the database could not be put
// back or the record could not be written. A journal that names no set-aside database while a copy stands under
// the set-aside name is damaged, as is one that names anything but the installer's own files; once it is set
// aside, the unpack folder goes unless the flag is set. True when there was a journal.
bool settleAtStart();

} // namespace InstallRecovery
