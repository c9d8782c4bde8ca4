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
// Refused at once: a folder, a device or pipe, a read-only file (FILE_ATTRIBUTE_READONLY), a
// missing folder. Names are UTF-8 and reach the system as UTF-16, whatever the ANSI code page.
#include "platform/TProtectedSave.h"

#include "WindowsSupport_p.h"
#include "base/EFCreateError.h"
#include "base/EWriteError.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

using WindowsSupport::ErrorText;
using WindowsSupport::Wide;

namespace {

// Names tried for the temporary file before the folder counts as unusable.
constexpr int kTempAttempts = 64;
// The temporary name is "." + the target's name + "." + six characters; the target's part is cut
// to this many bytes of its UTF-8, between two characters. That keeps the whole within the
// 255-unit limit of a Windows file name and within the 255-byte one of the file systems that
// Wine puts below it (a UTF-16 unit never takes less than one byte of UTF-8).
constexpr std::size_t kMaxTempBaseBytes = 240;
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

// "." + the target's name (cut) + "." + six random characters.
std::string TemporaryName(const std::string& baseName)
{
    std::string name(1, '.');
    name.append(CutName(baseName, kMaxTempBaseBytes));
    name.push_back('.');
    name.append(RandomSuffix());
    return name;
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
    bool KeepBackup = false; // the backup is the only copy left: never removed
    std::vector<std::uint8_t> Previous;  // the previous contents (in place)
    std::vector<std::uint8_t> Bytes;     // the new contents (in place)

    ~TImpl()
    {
        if (File != INVALID_HANDLE_VALUE)
            CloseHandle(File);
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
            const std::string name = TemporaryName(BaseName);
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
        s.BackupName = TemporaryName(s.BaseName);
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

std::string TProtectedSave::Finish() noexcept
{
    TImpl& s = *FImpl;
    std::string note;
    if (!s.BackupName.empty()) {
        if (!DeleteFileW(s.Path(s.BackupName).c_str())) {
            const DWORD error = GetLastError();
            try {
                note = s.FileName + " was saved; its previous version could not be removed: " + s.Folder + s.BackupName +
                       " (" + ErrorText(error) + ")";
            } catch (...) {
                // Out of memory for the text: the save itself is done.
            }
        }
        s.BackupName.clear();
    }
    s.Previous.clear();
    s.Previous.shrink_to_fit();
    s.Stage = TImpl::TStage::Done;
    return note;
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
