/*
 * Runs a save of several files in two phases over the entries, in the order they were added.
 * Prepare turns each write function's output into a prepared TProtectedSave. Commit puts each save
 * in place and on a failure rolls back the ones before it in reverse order. On success it gathers
 * every entry's Finish() notes. Both paths drop all saves and clear FPrepared, so a later Commit
 * runs the write functions again.
 */
#include "stream/TSaveTransaction.h"

#include "base/EWriteError.h"
#include "platform/TProtectedSave.h"
#include "stream/TMemoryStream.h"

#include <exception>
#include <utility>

TSaveTransaction::TSaveTransaction() = default;

TSaveTransaction::~TSaveTransaction() = default;

void TSaveTransaction::Add(const std::string& fileName, TWriteFunction write)
{
    // Save stays null until Prepare creates it, so an entry carries only its name and function
    // until then.
    FEntries.push_back({fileName, std::move(write), nullptr});
}

void TSaveTransaction::Prepare()
{
    // A Commit after an explicit Prepare reaches this return and does not run the write functions
    // a second time.
    if (FPrepared)
        return;
    try {
        for (TEntry& entry : FEntries) {
            TMemoryStream contents;
            entry.Write(contents);
            entry.Save = std::make_unique<TProtectedSave>(entry.FileName);
            entry.Save->Prepare(contents.Bytes());
        }
    } catch (...) {
        // One failing entry discards the saves of all entries; FPrepared stays false, so the next
        // call starts over from the first.
        for (TEntry& entry : FEntries)
            entry.Save.reset();
        throw;
    }
    FPrepared = true;
}

std::vector<std::string> TSaveTransaction::Commit()
{
    Prepare();
    // The last file needs no way back: nothing after it can fail.
    std::size_t committed = 0;
    try {
        for (; committed < FEntries.size(); ++committed)
            FEntries[committed].Save->Commit(committed + 1 < FEntries.size());
    } catch (...) {
        // The file that failed has put itself back; the ones before it are put back here.
        std::string more;
        while (committed > 0) {
            try {
                // Pre-decrementing skips the entry that failed and rolls back the earlier ones
                // from the last to the first.
                FEntries[--committed].Save->Rollback();
            } catch (const std::exception& rollback) {
                more += std::string(" ") + rollback.what();
            }
        }
        for (TEntry& entry : FEntries)
            entry.Save.reset();
        FPrepared = false;
        // Without a rollback failure the original exception goes out unchanged; otherwise its text
        // is rethrown as an EWriteError with every rollback message appended.
        if (more.empty())
            throw;
        try {
            throw;
        } catch (const std::exception& failure) {
            throw EWriteError(failure.what() + more);
        }
    }
    std::vector<std::string> notes;
    for (TEntry& entry : FEntries) {
        for (std::string& note : entry.Save->Finish())
            notes.push_back(std::move(note));
        entry.Save.reset();
    }
    FPrepared = false;
    return notes;
}
