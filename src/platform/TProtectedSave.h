#pragma once
// Replaces one file by new contents so that a failure leaves the previous file as it was.
//
// A save has three steps, so that several files can be replaced as one transaction:
//   Prepare(bytes)  everything that can fail before the target changes: the new contents are
//                   written to a temporary file beside the target and flushed to the disk, or,
//                   on the in-place path, room for them is reserved and the old contents kept.
//   Commit(keep)    puts the new contents in place. With keep, the previous file stays at hand
//                   so that Rollback() can put it back later.
//   Rollback()      after a Commit(true): puts the previous file back.
//   Finish()        after a Commit(true): lets the previous file go. A previous version that cannot
//                   be removed does not undo the save: Finish() returns a note saying where it is.
//                   Finish() also returns the notes about leftovers of interrupted saves (below).
// A save destroyed before its commit removes what it made; the target was never touched.
//
// Two paths:
// - Replacement (the usual one): a temporary file in the target's folder, with the target's
//   owner and group and all its extended attributes (access control lists included), is
//   renamed over the target; the folder is flushed after the rename where it may be read (a
//   folder that may be written but not listed, mode 1733, is saved into without that flush). No
//   other user can open it
//   while the new contents are written: it has no name (O_TMPFILE) or only its owner's access
//   until Commit() gives it the target's mode, last, just before the rename. The previous file is kept
//   as a hidden hard link until Finish() or Rollback() (or, on a file system without hard links,
//   in memory). Attributes that the system hides from this process (trusted.* ones from an
//   ordinary user) cannot be seen, so they cannot be carried over.
// - In place, when a replacement cannot be made or would not be the same file: no temporary
//   file can be made beside the target (a read-only folder holding a writable file, no free
//   inodes), the owner or an extended attribute cannot be carried over, or the file has more
//   than one hard link (every link must see the new contents). Before a byte changes the new
//   size is reserved on the disk and the old contents are read into memory; the file is then
//   overwritten, cut to its new length and flushed. On any failure the old contents and length
//   are written back and the error says that the file was left as it was (or, if even that
//   fails, that it was not). This path cannot survive a power loss in the middle of the write.
//
// Leftovers: where the file system gives no unnamed files, and on Windows, the temporary file is
// named ".NAME.~vantrel-tmp-XXXXXX" and a kept previous version ".NAME.~vantrel-old-XXXXXX"; each
// save holds a lock on its temporary file and on its kept version (POSIX: flock; Windows: the
// temporary file is open without sharing). A save removes the marked temporary files of its target
// that an interrupted save left behind: those of this user, older than a minute, that no running
// save holds. It never removes a kept previous version or any other file; for each kept version
// that no running save holds, Finish() returns "An interrupted save left the previous version of
// NAME as BACKUP".
//
// Refused at once with EFCreateError: a target that exists and is no regular file (a folder, a
// named pipe, a device), an existing file that this process may not write (the rename must not
// turn a read-only file into a writable save), a missing folder, and on Windows a name that the
// system keeps for a device (CON, NUL, COM1, ...: TWindowsDeviceName). A symbolic link is followed
// to the file it names, which is the one replaced; the link stays a link. On POSIX a link is
// followed only where the kernel's protection of shared folders (fs.protected_symlinks = 1) would
// follow it, whatever the machine's own setting: a link in a sticky folder that everyone may write
// is refused unless it belongs to this user or to the folder's owner.
//
// Write failures raise EWriteError naming the file as given and the system's reason, such as
// "Cannot write /tmp/x/shop.pum: No space left on device. The file was left as it was."
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TProtectedSave {
public:
    // Resolves the target and chooses the path (creating the temporary file or opening the
    // target). Raises EFCreateError when the file cannot be saved at all.
    explicit TProtectedSave(const std::string& fileName);
    TProtectedSave(const TProtectedSave&) = delete;
    TProtectedSave& operator=(const TProtectedSave&) = delete;
    ~TProtectedSave();

    // Once, before Commit(). The target is not changed. Raises EWriteError.
    void Prepare(std::span<const std::uint8_t> bytes);
    // Once, after Prepare(). Raises EWriteError; the target then holds its previous contents.
    void Commit(bool keepPrevious = false);
    // After Commit(true), before Finish(): the previous contents are put back. Raises
    // EWriteError when they cannot be, saying where they are if they still exist.
    void Rollback();
    // After Commit(): the previous contents are let go. Never fails: when the previous version
    // cannot be removed, the save still counts as done and a note says so ("NAME was saved; its
    // previous version could not be removed: BACKUP (reason)"). Returns that note and those about
    // previous versions that interrupted saves left (see above); normally none.
    [[nodiscard]] std::vector<std::string> Finish() noexcept;

    // The name as given, and the file actually written (symbolic links resolved).
    const std::string& FileName() const;
    const std::string& TargetName() const;
    // True when the target itself is written (no temporary file).
    bool InPlace() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
