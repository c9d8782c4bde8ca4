#pragma once
// Saves several files as one: either every file gets its new contents, or every file keeps its
// previous ones.
//
// Each file is given with the function that writes its contents to a stream. Prepare() runs
// every function into memory and prepares every file's protected save (platform/
// TProtectedSave.h): the new contents are on the disk beside each target, or room is reserved
// for them, before any target changes. Commit() then puts the files in place in the order they
// were added; the previous version of each is kept until the last file is in place, and when a
// later file fails, the files already replaced get their previous contents back. Nothing is
// left behind either way: no temporary file, no kept copy (a kept copy that cannot be removed
// after a successful save is named in the notes that Commit() returns).
//
// The pair is one transaction for failures that the program sees, not for a crash or a power
// loss: the files are replaced one after the other, so a crash between the two renames leaves
// the new first file beside the old second one.
//
// Errors are those of the write functions and of the protected save (EFCreateError,
// EWriteError), whose messages name the file that failed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TProtectedSave;
class TStream;

class TSaveTransaction {
public:
    using TWriteFunction = std::function<void(TStream&)>;

    TSaveTransaction();
    TSaveTransaction(const TSaveTransaction&) = delete;
    TSaveTransaction& operator=(const TSaveTransaction&) = delete;
    ~TSaveTransaction();

    void Add(const std::string& fileName, TWriteFunction write);

    // Writes every file's contents and prepares its save; no target changes. Raises on the
    // first failure (what was prepared is discarded).
    void Prepare();
    // Prepares (unless done) and puts every file in place, or none. Raises on failure. Returns
    // what the user should know about a save that succeeded: one text for each previous version
    // that could not be removed ("NAME was saved; its previous version could not be removed:
    // BACKUP (reason)") and for each one that an interrupted save left ("An interrupted save left
    // the previous version of NAME as BACKUP"), none normally.
    [[nodiscard]] std::vector<std::string> Commit();

private:
    struct TEntry {
        std::string FileName;
        TWriteFunction Write;
        std::unique_ptr<TProtectedSave> Save;
    };
    std::vector<TEntry> FEntries;
    bool FPrepared = false;
};
