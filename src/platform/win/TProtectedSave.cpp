// The protected save on Windows.
//
// Replacement: the temporary file is created beside the target with CREATE_NEW, written and
// flushed with FlushFileBuffers; the commit puts it in place with ReplaceFileW, which keeps the
// target's attributes, security descriptor, alternate data streams and creation time (and, with
// Commit(true), leaves the previous file under a hidden backup name), or, for a target that does
// not exist yet, with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
//
// In place, as on POSIX, for a file with more than one hard link (every link must see the new
// contents), for a reparse point (a symbolic link or junction is written through, so that it stays
// what it is), and when no temporary file can be made beside the target: the old contents are
// kept in memory, the new ones written over them, and on a failure the old ones written back.
//
// Refused at once: a name that Windows keeps for a device (CON, NUL, COM1, ...), before anything
// is written; a folder, a device or pipe, a read-only file (FILE_ATTRIBUTE_READONLY), a missing
// folder. Names are UTF-8 and reach the system as UTF-16, whatever the ANSI code page.
//
// Leftovers of an interrupted save: the temporary file is ".NAME.~vantrel-tmp-XXXXXX" and the
// kept previous version ".NAME.~vantrel-old-XXXXXX". A running save holds its temporary file open
// without sharing until it is written, and its kept version open for reading until Finish() or
// Rollback(), so that another save cannot open either without sharing. A save removes the marked
// temporary files of its target that are older than a minute and that it can open without
// sharing; it reports each kept version that it can open so.
#include "platform/TProtectedSave.h"

#include "WindowsSupport_p.h"
#include "base/EFCreateError.h"
#include "base/EWriteError.h"
#include "platform/TWindowsDeviceName.h"

#include <algorithm>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

using WindowsSupport::ErrorText;
using WindowsSupport::Wide;

namespace {

// Names tried for the temporary file before the folder counts as unusable.
constexpr int kTempAttempts = 64;
// The marks that set a save's own files apart from every other name in the folder; only names of
// exactly the form "." + the target's name + mark + six letters or digits are ever removed or
// reported by a later save.
constexpr std::string_view kTemporaryMark = ".~vantrel-tmp-";
constexpr std::string_view kBackupMark = ".~vantrel-old-";
constexpr std::size_t kSuffixLength = 6;
// The target's part of a marked name is cut to this many bytes of its UTF-8, between two
// characters. That keeps the whole (1 + 234 + 14 + 6 = 255) within the 255-unit limit of a
// Windows file name and within the 255-byte one of the file systems that Wine puts below it (a
// UTF-16 unit never takes less than one byte of UTF-8).
constexpr std::size_t kMaxTempBaseBytes = 234;
// A marked temporary file older than this is the leftover of an interrupted save, when no running
// save holds it open (a save closes it between writing it and renaming it).
constexpr ULONGLONG kLeftoverAge = 60ull * 10'000'000ull;  // in the 100 ns units of FILETIME
// The largest file whose previous contents the in-place path keeps in memory.
constexpr std::int64_t kMaxKeptBytes = 512ll * 1024 * 1024;
// The attributes that a replacement carries over itself: Wine's ReplaceFileW does not (Windows'
// does). Read-only never occurs: such a target is refused.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::string RandomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[pick(random)];
    return suffix;
}

// The first characters of a UTF-8 name that take at most maxBytes bytes; never cuts a character
// (its sequence of bytes, so neither a surrogate pair) in two.
std::string CutName(const std::string& utf8, std::size_t maxBytes)
{
    std::size_t length = std::min(utf8.size(), maxBytes);
    // Back off over continuation bytes (10xxxxxx) to the first byte of a character.
    while (length > 0 && length < utf8.size() && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
        --length;
    return utf8.substr(0, length);
}

// What every marked name of the target starts with: "." + the target's name (cut) + the mark.
std::string MarkedPrefix(const std::string& baseName, std::string_view mark)
{
    std::string name(1, '.');
    name.append(CutName(baseName, kMaxTempBaseBytes));
    name.append(mark);
    return name;
}

// A new marked name for a temporary file or a kept previous version of the target.
std::string MarkedName(const std::string& baseName, std::string_view mark)
{
    return MarkedPrefix(baseName, mark) + RandomSuffix();
}

// Whether name is prefix followed by exactly the suffix that MarkedName() adds.
bool IsMarked(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

ULONGLONG Ticks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

struct TProtectedSave::TImpl {
    enum class TStage { Opened, Prepared, Committed, Done };

    std::string FileName;
    std::string TargetName;
    std::string Folder;    // the target's folder with its final separator (a full path)
    std::string BaseName;  // the target's name inside its folder
    HANDLE File = INVALID_HANDLE_VALUE;  // the temporary file, or the target on the in-place path
    bool InPlace = false;
    bool Existed = false;
    DWORD Attributes = INVALID_FILE_ATTRIBUTES;  // the target's, when it existed
    TStage Stage = TStage::Opened;
    std::string TempName;    // inside the folder; empty when there is none
    std::string BackupName;  // the previous file, kept by Commit(true)
    HANDLE BackupHold = INVALID_HANDLE_VALUE;  // the kept previous file, open while it is kept
    bool KeepBackup = false; // the backup is the only copy left: never removed
    std::vector<std::uint8_t> Previous;  // the previous contents (in place)
    std::vector<std::uint8_t> Bytes;     // the new contents (in place)
    std::vector<std::string> Notes;      // for the user, returned by Finish()

    ~TImpl()
    {
        if (File != INVALID_HANDLE_VALUE)
            CloseHandle(File);
        ReleaseBackup();
        if (!TempName.empty())
            DeleteFileW(Wide(Folder + TempName).c_str());
        if (!BackupName.empty() && !KeepBackup)
            DeleteFileW(Wide(Folder + BackupName).c_str());
    }

    [[noreturn]] void CreateFailed(const std::string& reason) const
    {
        throw EFCreateError("Cannot create file \"" + FileName + "\". " + reason);
    }

    // A failure that left the target as it was (or that met no previous file).
    [[noreturn]] void WriteFailed(const std::string& reason) const
    {
        throw EWriteError("Cannot write " + FileName + ": " + reason + "." +
                          (Existed ? " The file was left as it was." : ""));
    }

    std::wstring Path(const std::string& name) const { return Wide(Folder + name); }

    void ReleaseBackup() noexcept
    {
        if (BackupHold != INVALID_HANDLE_VALUE)
            CloseHandle(std::exchange(BackupHold, INVALID_HANDLE_VALUE));
    }

    // Opens a marked file of the folder without sharing: that fails while a running save holds it.
    HANDLE OpenUnshared(const std::string& name, DWORD flags) const
    {
        return CreateFileW(Path(name).c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
    }

    // Removes the marked temporary files of this target that interrupted saves left: older than
    // a minute and held by no running save. A kept previous version is never removed, only named
    // in a note: after a Save project that was interrupted it may be the one copy of the menu that
    // matches the project.
    void RemoveLeftovers()
    {
        const std::string temporaryPrefix = MarkedPrefix(BaseName, kTemporaryMark);
        const std::string backupPrefix = MarkedPrefix(BaseName, kBackupMark);
        std::vector<std::string> temporaries;
        std::vector<std::string> backups;
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW(Path("*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do {
            if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
                continue;
            const std::string name = WindowsSupport::Narrow(found.cFileName);
            if (IsMarked(name, temporaryPrefix) && Ticks(now) > Ticks(found.ftLastWriteTime) + kLeftoverAge)
                temporaries.push_back(name);
            else if (IsMarked(name, backupPrefix))
                backups.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        std::sort(backups.begin(), backups.end());
        for (const std::string& name : temporaries) {
            const HANDLE file = OpenUnshared(name, FILE_FLAG_DELETE_ON_CLOSE);
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
        }
        for (const std::string& name : backups) {
            const HANDLE file = OpenUnshared(name, 0);
            if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION)
                continue;
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
            Notes.push_back("An interrupted save left the previous version of " + BaseName + " as " + name);
        }
    }

    void DiscardTemporary() noexcept
    {
        if (!InPlace && File != INVALID_HANDLE_VALUE) {
            CloseHandle(File);
            File = INVALID_HANDLE_VALUE;
        }
        if (!TempName.empty()) {
            DeleteFileW(Path(TempName).c_str());
            TempName.clear();
        }
    }

    // Creates the temporary file. Returns 0 or the error code.
    DWORD CreateTemporary()
    {
        for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
            const std::string name = MarkedName(BaseName, kTemporaryMark);
            const HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                const DWORD error = GetLastError();
                if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                    continue;
                return error;
            }
            File = file;
            TempName = name;
            return 0;
        }
        return ERROR_FILE_EXISTS;
    }

    void OpenInPlace()
    {
        InPlace = true;
        const HANDLE file = CreateFileW(Wide(TargetName).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            CreateFailed(ErrorText(GetLastError()));
        File = file;
        const DWORD type = GetFileType(file);
        if (type != FILE_TYPE_DISK)
            CreateFailed(WindowsSupport::NotRegularText(type, Attributes));
    }

    // Reads the whole target into Previous. Returns 0 or the error code.
    DWORD KeepContents()
    {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(File, &size))
            return GetLastError();
        if (size.QuadPart > kMaxKeptBytes)
            return ERROR_FILE_TOO_LARGE;
        Previous.resize(static_cast<std::size_t>(size.QuadPart));
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(File, zero, nullptr, FILE_BEGIN))
            return GetLastError();
        std::size_t done = 0;
        while (done < Previous.size()) {
            DWORD got = 0;
            const auto piece = static_cast<DWORD>(std::min<std::size_t>(Previous.size() - done, 1u << 30));
            if (!ReadFile(File, Previous.data() + done, piece, &got, nullptr))
                return GetLastError();
            if (got == 0)
                return ERROR_HANDLE_EOF;
            done += got;
        }
        return 0;
    }

    // Makes sure that the new contents fit on the disk. Returns 0 or the error code.
    DWORD Reserve(std::size_t size) const
    {
        if (size <= Previous.size())
            return 0;
        ULARGE_INTEGER available{};
        const std::wstring folder = Wide(Folder.empty() ? std::string(".") : Folder);
        if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr))
            return GetLastError();
        return size - Previous.size() > available.QuadPart ? ERROR_DISK_FULL : 0;
    }

    // Overwrites the target with bytes, cuts it to their length and flushes it.
    DWORD Overwrite(const std::vector<std::uint8_t>& bytes) const
    {
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(File, zero, nullptr, FILE_BEGIN))
            return GetLastError();
        if (const DWORD error = WindowsSupport::WriteAll(File, bytes.data(), bytes.size()))
            return error;
        if (!SetEndOfFile(File) || !FlushFileBuffers(File))
            return GetLastError();
        return 0;
    }

    // Writes bytes over the target; on failure puts Previous back and raises.
    void OverwriteProtected(const std::vector<std::uint8_t>& bytes) const
    {
        const DWORD error = Overwrite(bytes);
        if (error == 0)
            return;
        const DWORD restore = Overwrite(Previous);
        if (restore == 0)
            WriteFailed(ErrorText(error));
        throw EWriteError("Cannot write " + FileName + ": " + ErrorText(error) +
                          ". Putting back its previous contents failed too (" + ErrorText(restore) +
                          "): the file is damaged.");
    }
};

TProtectedSave::TProtectedSave(const std::string& fileName) : FImpl(std::make_unique<TImpl>())
{
    TImpl& s = *FImpl;
    s.FileName = fileName;
    // Writing to such a name would write to the device; refused before anything is made.
    if (TWindowsDeviceName::Is(fileName))
        s.CreateFailed("The name is reserved for a device on Windows.");
    // Full paths throughout: ReplaceFileW (Wine's, at least) fails for a name without a folder.
    s.TargetName = WindowsSupport::FullPath(fileName);
    s.Folder = WindowsSupport::FolderOf(s.TargetName);
    s.BaseName = WindowsSupport::BaseOf(s.TargetName);

    s.Attributes = GetFileAttributesW(Wide(s.TargetName).c_str());
    s.Existed = s.Attributes != INVALID_FILE_ATTRIBUTES;
    if (const DWORD error = s.Existed ? 0 : GetLastError(); error != 0 && error != ERROR_FILE_NOT_FOUND)
        s.CreateFailed(ErrorText(error));  // a missing folder, a name the system refuses
    if (s.Existed && (s.Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        s.CreateFailed(WindowsSupport::NotRegularText(FILE_TYPE_UNKNOWN, s.Attributes));
    if (s.Existed && (s.Attributes & FILE_ATTRIBUTE_READONLY) != 0)
        s.CreateFailed(ErrorText(ERROR_ACCESS_DENIED));
    if (s.BaseName.empty())
        s.CreateFailed(WindowsSupport::NotRegularText(FILE_TYPE_UNKNOWN, FILE_ATTRIBUTE_DIRECTORY));
    s.RemoveLeftovers();

    if (s.Existed) {
        if ((s.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            s.OpenInPlace();
            return;
        }
        // Every hard link must see the new contents: a replacement would split them.
        const HANDLE query = CreateFileW(Wide(s.TargetName).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool linked = query != INVALID_HANDLE_VALUE && GetFileInformationByHandle(query, &info)
            && info.nNumberOfLinks > 1;
        if (query != INVALID_HANDLE_VALUE)
            CloseHandle(query);
        if (linked) {
            s.OpenInPlace();
            return;
        }
    }
    const DWORD error = s.CreateTemporary();
    if (error == 0)
        return;
    if (!s.Existed)
        s.CreateFailed(ErrorText(error));
    s.OpenInPlace();
}

TProtectedSave::~TProtectedSave() = default;

void TProtectedSave::Prepare(std::span<const std::uint8_t> bytes)
{
    TImpl& s = *FImpl;
    if (s.Stage != TImpl::TStage::Opened)
        throw EWriteError("Cannot write " + s.FileName + ": the save was already prepared");
    if (s.InPlace) {
        if (const DWORD error = s.KeepContents())
            s.WriteFailed(error == ERROR_FILE_TOO_LARGE ? std::string("It is too large to be replaced in place")
                                                        : "Cannot keep its previous contents (" + ErrorText(error) + ")");
        if (const DWORD error = s.Reserve(bytes.size()))
            s.WriteFailed(ErrorText(error));
        s.Bytes.assign(bytes.begin(), bytes.end());
    } else {
        DWORD error = WindowsSupport::WriteAll(s.File, bytes.data(), bytes.size());
        if (error == 0 && !FlushFileBuffers(s.File))
            error = GetLastError();
        if (error == 0 && !CloseHandle(std::exchange(s.File, INVALID_HANDLE_VALUE)))
            error = GetLastError();
        if (error != 0) {
            s.DiscardTemporary();
            s.WriteFailed(ErrorText(error));
        }
    }
    s.Stage = TImpl::TStage::Prepared;
}

void TProtectedSave::Commit(bool keepPrevious)
{
    TImpl& s = *FImpl;
    if (s.Stage != TImpl::TStage::Prepared)
        throw EWriteError("Cannot write " + s.FileName + ": the save was not prepared");
    s.Stage = TImpl::TStage::Done;
    if (s.InPlace) {
        s.OverwriteProtected(s.Bytes);
        s.Bytes.clear();
        s.Bytes.shrink_to_fit();
        s.Stage = TImpl::TStage::Committed;
        return;
    }
    const std::wstring target = Wide(s.TargetName);
    const std::wstring temporary = s.Path(s.TempName);
    if (!s.Existed) {
        if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const DWORD error = GetLastError();
            s.DiscardTemporary();
            s.WriteFailed(ErrorText(error));
        }
        s.TempName.clear();
        s.Stage = TImpl::TStage::Committed;
        return;
    }
    if ((s.Attributes & kKeptAttributes) != 0)
        SetFileAttributesW(temporary.c_str(), s.Attributes & kKeptAttributes);
    std::wstring backup;
    if (keepPrevious) {
        s.BackupName = MarkedName(s.BaseName, kBackupMark);
        backup = s.Path(s.BackupName);
    }
    if (!ReplaceFileW(target.c_str(), temporary.c_str(), keepPrevious ? backup.c_str() : nullptr,
                      REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        // After ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 the previous file has its backup name (when
        // one was given): it goes back to its own.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && keepPrevious
            && MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            s.BackupName.clear();
        s.DiscardTemporary();
        if (!s.BackupName.empty() && GetFileAttributesW(backup.c_str()) == INVALID_FILE_ATTRIBUTES)
            s.BackupName.clear();
        if (!s.BackupName.empty()) {
            s.KeepBackup = true;
            throw EWriteError("Cannot write " + s.FileName + ": " + ErrorText(error) + ". The previous file is kept in " +
                              s.Folder + s.BackupName + ".");
        }
        s.WriteFailed(ErrorText(error));
    }
    s.TempName.clear();
    if (keepPrevious) {
        // Held open so that another save does not take it for the leftover of an interrupted one;
        // shared, so that it can still be renamed back or removed.
        const HANDLE hold = CreateFileW(backup.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hold != INVALID_HANDLE_VALUE)
            s.BackupHold = hold;
    }
    s.Stage = TImpl::TStage::Committed;
}

void TProtectedSave::Rollback()
{
    TImpl& s = *FImpl;
    if (s.Stage != TImpl::TStage::Committed)
        return;
    s.Stage = TImpl::TStage::Done;
    const auto failed = [&s](DWORD error, const std::string& where) {
        throw EWriteError("Cannot put back the previous contents of " + s.FileName + ": " + ErrorText(error) + "." +
                          where);
    };
    if (s.InPlace) {
        if (const DWORD error = s.Overwrite(s.Previous))
            failed(error, " The file is damaged.");
        return;
    }
    const std::wstring target = Wide(s.TargetName);
    s.ReleaseBackup();
    if (!s.BackupName.empty()) {
        if (!MoveFileExW(s.Path(s.BackupName).c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const DWORD error = GetLastError();
            s.KeepBackup = true;
            failed(error, " They are kept in " + s.Folder + s.BackupName + ".");
        }
        s.BackupName.clear();
        return;
    }
    if (!s.Existed && !DeleteFileW(target.c_str()))
        failed(GetLastError(), " The new file was not removed.");
}

std::vector<std::string> TProtectedSave::Finish() noexcept
{
    TImpl& s = *FImpl;
    std::vector<std::string> notes;
    std::swap(notes, s.Notes);
    s.ReleaseBackup();
    if (!s.BackupName.empty()) {
        if (!DeleteFileW(s.Path(s.BackupName).c_str())) {
            const DWORD error = GetLastError();
            try {
                notes.push_back(s.FileName + " was saved; its previous version could not be removed: " + s.Folder +
                                s.BackupName + " (" + ErrorText(error) + ")");
            } catch (...) {
                // Out of memory for the text: the save itself is done.
            }
        }
        s.BackupName.clear();
    }
    s.Previous.clear();
    s.Previous.shrink_to_fit();
    s.Stage = TImpl::TStage::Done;
    return notes;
}

const std::string& TProtectedSave::FileName() const
{
    return FImpl->FileName;
}

const std::string& TProtectedSave::TargetName() const
{
    return FImpl->TargetName;
}

bool TProtectedSave::InPlace() const
{
    return FImpl->InPlace;
}
