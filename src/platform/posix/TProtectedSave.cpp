#include "platform/TProtectedSave.h"

#include "PosixSupport_p.h"
#include "base/EFCreateError.h"
#include "base/EWriteError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

using PosixSupport::ErrorText;

namespace {

// Symbolic links followed before giving up, as the kernel does for a path (its ELOOP limit).
constexpr int kMaxLinkHops = 40;
// Names tried for a temporary or backup file before the folder counts as unusable.
constexpr int kTempAttempts = 64;
// The marks that set a save's own files apart from every other name in the folder: a temporary
// file ".shop.pum.~vantrel-tmp-XXXXXX" and a kept previous version ".shop.pum.~vantrel-old-XXXXXX".
// Only names of exactly this form are ever removed or reported by a later save.
constexpr std::string_view kTemporaryMark = ".~vantrel-tmp-";
constexpr std::string_view kBackupMark = ".~vantrel-old-";
constexpr std::size_t kSuffixLength = 6;
// A marked name is "." + the target's name + mark + six characters; the target's part is cut
// (between two characters of its UTF-8) so that the whole stays within the usual 255-byte limit
// of a file name: 1 + 234 + 14 + 6 = 255.
constexpr std::size_t kMaxTempBaseLength = 234;
// A marked temporary file older than this, which no running save holds, is the leftover of an
// interrupted save. The age keeps the file of a save that has just created it and not yet locked
// it (or of one on a file system without locks) from being taken for a leftover.
constexpr std::time_t kLeftoverAge = 60;
// Largest previous file kept in memory for the in-place path. A larger one is not written in
// place (its contents could not be put back), far above any menu or project file.
constexpr std::int64_t kMaxKeptBytes = 512ll * 1024 * 1024;
// Largest list of extended attribute names, and largest single value, copied to a replacement
// (the kernel's own limits are 64 KiB for both).
constexpr std::size_t kMaxXattrBytes = 64 * 1024;

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the kernel's protection of shared folders (fs.protected_symlinks = 1, the default of
// Debian and most distributions) lets this process follow the link: in a sticky folder that
// everyone may write, only a link of this user's own or of the folder's owner is followed.
bool MayFollowLink(const struct stat& link, const struct stat& folder)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// Walks every component of the path as the kernel would and refuses it when it passes a
// symbolic link that the protection of shared folders forbids to follow, whatever this
// machine's own setting: a save must not be turned to another file by a link that someone else
// planted in /tmp. What cannot be looked up ends the walk; the save then reports it itself.
void CheckLinksMayBeFollowed(const std::string& fileName)
{
    const auto split = [](const std::string& path) {
        std::deque<std::string> parts;
        for (std::size_t at = 0; at <= path.size();) {
            const std::size_t end = std::min(path.find('/', at), path.size());
            if (end > at)
                parts.emplace_back(path, at, end - at);
            at = end + 1;
        }
        return parts;
    };
    // The folders walked so far, none of them a link: from the root, or from the current folder
    // (then ".." may lead above it).
    bool absolute = !fileName.empty() && fileName.front() == '/';
    std::vector<std::string> walked;
    const auto folderName = [&]() {
        std::string name = absolute ? "/" : (walked.empty() ? "." : "");
        for (std::size_t i = 0; i < walked.size(); ++i)
            name += (i > 0 ? "/" : "") + walked[i];
        return name;
    };
    std::deque<std::string> rest = split(fileName);
    for (int hops = 0; !rest.empty();) {
        const std::string part = std::move(rest.front());
        rest.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            if (!walked.empty() && walked.back() != "..")
                walked.pop_back();
            else if (!absolute)
                walked.push_back(part);
            continue;
        }
        const std::string folder = folderName();
        const std::string path = (folder == "/" ? std::string() : folder) + "/" + part;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0)
            return;
        if (!S_ISLNK(info.st_mode)) {
            walked.push_back(part);
            continue;
        }
        struct stat folderInfo {};
        if (stat(folder.c_str(), &folderInfo) != 0)
            return;
        if (!MayFollowLink(info, folderInfo))
            throw EFCreateError("Cannot create file \"" + fileName + "\". The symbolic link " + path +
                                " is not followed: it lies in a shared folder with the sticky bit and belongs "
                                "neither to this user nor to the folder's owner.");
        if (++hops > kMaxLinkHops)
            return;  // the loop is reported by the save itself
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t length = readlink(path.c_str(), target.data(), target.size());
            if (length < 0)
                return;
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (!target.empty() && target.front() == '/') {
            absolute = true;
            walked.clear();
        }
        std::deque<std::string> parts = split(target);
        rest.insert(rest.begin(), parts.begin(), parts.end());
    }
}

// Follows the last component of the path through symbolic links to the file that a write would
// reach. A missing file (or a link pointing at one) ends the walk: that is the file to create.
std::string ResolveLinks(const std::string& fileName)
{
    std::string current = fileName;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t length = readlink(current.c_str(), link.data(), link.size());
            if (length < 0)
                return current;  // vanished or unreadable meanwhile: let the open report it
            if (static_cast<std::size_t>(length) < link.size()) {
                link.resize(static_cast<std::size_t>(length));
                break;
            }
            link.resize(link.size() * 2);
        }
        if (link.empty() || link.front() != '/') {
            const std::string folder = FolderOf(current);
            link = (folder == "/" ? std::string("/") : folder + "/") + link;
        }
        current = link;
    }
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + ErrorText(ELOOP));
}

// The names in a list as listxattr returns it (each ended by a zero byte). Returns 0 or errno;
// a file system without extended attributes gives an empty list.
int ListXattrs(const std::string& path, int fd, std::vector<std::string>& names)
{
    names.clear();
    std::vector<char> list(1024);
    for (;;) {
        const ssize_t length = fd >= 0 ? flistxattr(fd, list.data(), list.size())
                                       : listxattr(path.c_str(), list.data(), list.size());
        if (length >= 0) {
            list.resize(static_cast<std::size_t>(length));
            break;
        }
        if (errno == ENOTSUP)
            return 0;
        if (errno != ERANGE || list.size() >= kMaxXattrBytes)
            return errno;
        list.resize(kMaxXattrBytes);
    }
    for (std::size_t at = 0; at < list.size();) {
        const auto end = static_cast<std::size_t>(std::find(list.begin() + static_cast<std::ptrdiff_t>(at), list.end(), '\0') - list.begin());
        if (end > at)
            names.emplace_back(list.data() + at, end - at);
        at = end + 1;
    }
    return 0;
}

// Gives the file open as fd exactly the extended attributes of the file at source (access
// control lists are extended attributes too). Returns 0 or the errno of what failed.
int CopyXattrs(const std::string& source, int fd)
{
    std::vector<std::string> wanted;
    if (const int error = ListXattrs(source, -1, wanted))
        return error;
    // Attributes the new file got on its own (a folder's default access list) but the old one
    // does not have are taken away.
    std::vector<std::string> present;
    if (const int error = ListXattrs(std::string(), fd, present))
        return error;
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && fremovexattr(fd, name.c_str()) != 0)
            return errno;
    std::vector<char> value(256);
    for (const std::string& name : wanted) {
        ssize_t length;
        for (;;) {
            length = getxattr(source.c_str(), name.c_str(), value.data(), value.size());
            if (length >= 0 || errno != ERANGE || value.size() >= kMaxXattrBytes)
                break;
            value.resize(kMaxXattrBytes);
        }
        if (length < 0)
            return errno;
        if (fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0)
            return errno;
    }
    return 0;
}


// The permission bits that a new file gets from open(2) with 0666: those less the umask.
mode_t NewFileMode()
{
    // Read where the system shows it (Linux 4.7 and later): setting the umask to read it back
    // would change it for every thread meanwhile.
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(0666 & ~mask);
    }
    const mode_t mask = umask(077);
    umask(mask);
    return 0666 & ~mask;
}

// The largest file this process may write (RLIMIT_FSIZE, `ulimit -f`).
rlim_t FileSizeLimit()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<rlim_t>::max();
    return limit.rlim_cur;
}

std::string RandomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 random(std::random_device {}());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[pick(random)];
    return suffix;
}

// What every marked name of the target starts with: "." + the target's name, cut so that no
// UTF-8 character is split, + the mark.
std::string MarkedPrefix(const std::string& baseName, std::string_view mark)
{
    std::size_t length = std::min(baseName.size(), kMaxTempBaseLength);
    // Back off over continuation bytes (10xxxxxx) to the first byte of a character.
    while (length > 0 && length < baseName.size() && (static_cast<unsigned char>(baseName[length]) & 0xC0) == 0x80)
        --length;
    std::string name(1, '.');
    name.append(baseName, 0, length);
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

// Opens a file of the folder without following a link, for a lock only: for reading, or for
// writing where reading is not allowed. Returns -1 when neither can be done.
int OpenForLock(int folderFd, const char* name)
{
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    const int fd = openat(folderFd, name, O_RDONLY | kFlags);
    return fd >= 0 ? fd : openat(folderFd, name, O_WRONLY | kFlags);
}

}  // namespace

struct TProtectedSave::TImpl {
    enum class TStage { Opened, Prepared, Committed, Done };

    std::string FileName;
    std::string TargetName;
    std::string Folder;    // the target's folder
    std::string BaseName;  // the target's name inside its folder
    int FolderFd = -1;     // for the calls inside the folder only (O_PATH): it need not be readable
    int Fd = -1;           // the temporary file, or the target on the in-place path
    int LockFd = -1;       // holds the lock on the temporary file until it is renamed or removed
    int BackupLockFd = -1; // holds the lock on the kept previous version
    bool InPlace = false;
    bool Existed = false;
    bool Unnamed = false;  // the temporary file has no name until Commit() (O_TMPFILE)
    mode_t Mode = 0;       // the permission bits the new file gets at Commit()
    TStage Stage = TStage::Opened;
    std::string TempName;    // inside the folder; empty when there is none
    std::string BackupName;  // a hard link to the previous file, kept by Commit(true)
    bool KeepBackup = false; // the backup is the only copy left: never removed
    bool HavePrevious = false;
    std::vector<std::uint8_t> Previous;  // the previous contents, when kept in memory
    std::vector<std::uint8_t> Bytes;     // the new contents (in place)
    std::vector<std::string> Notes;      // for the user, returned by Finish()

    ~TImpl()
    {
        if (Fd >= 0)
            close(Fd);
        if (FolderFd >= 0) {
            if (!TempName.empty())
                unlinkat(FolderFd, TempName.c_str(), 0);
            if (!BackupName.empty() && !KeepBackup)
                unlinkat(FolderFd, BackupName.c_str(), 0);
            close(FolderFd);
        }
        ReleaseLock(LockFd);
        ReleaseLock(BackupLockFd);
    }

    static void ReleaseLock(int& fd) noexcept
    {
        if (fd >= 0)
            close(std::exchange(fd, -1));
    }

    // Takes a shared lock on the file open as fd, held through a second descriptor of the same
    // open file (the lock lasts until the last of them is closed) so that fd itself can be
    // closed on its own. A later save that gets an exclusive lock knows that no save holds the
    // file. Where the file system has no locks the file goes without one: the age of a leftover
    // still protects it.
    static int HoldLock(int fd) noexcept
    {
        if (flock(fd, LOCK_SH | LOCK_NB) != 0)
            return -1;
        return fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }

    // Removes what interrupted saves of this target left beside it: marked temporary files that
    // belong to this user, are older than a minute and that no running save holds. A kept
    // previous version is never removed, only named in a note: after a Save project that was
    // interrupted it may be the one copy of the menu that matches the project. A folder that
    // cannot be listed is not searched.
    void RemoveLeftovers()
    {
        const int listFd = openat(FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listFd < 0)
            return;
        DIR* folder = fdopendir(listFd);
        if (folder == nullptr) {
            close(listFd);
            return;
        }
        const std::string temporaryPrefix = MarkedPrefix(BaseName, kTemporaryMark);
        const std::string backupPrefix = MarkedPrefix(BaseName, kBackupMark);
        std::vector<std::string> temporaries;
        std::vector<std::string> backups;
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (IsMarked(name, temporaryPrefix))
                temporaries.push_back(name);
            else if (IsMarked(name, backupPrefix))
                backups.push_back(name);
        }
        closedir(folder);
        std::sort(backups.begin(), backups.end());

        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        for (const std::string& name : temporaries) {
            struct stat info {};
            if (fstatat(FolderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
                info.st_uid != geteuid() || now.tv_sec - info.st_mtim.tv_sec <= kLeftoverAge)
                continue;
            const int fd = OpenForLock(FolderFd, name.c_str());
            if (fd < 0)
                continue;
            struct stat opened {};
            // Still the same file, and no running save holds it.
            if (fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino &&
                flock(fd, LOCK_EX | LOCK_NB) == 0)
                unlinkat(FolderFd, name.c_str(), 0);
            close(fd);
        }
        for (const std::string& name : backups) {
            struct stat info {};
            if (fstatat(FolderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
                continue;
            // The previous version that a running save keeps is no leftover.
            if (const int fd = OpenForLock(FolderFd, name.c_str()); fd >= 0) {
                const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
                close(fd);
                if (held)
                    continue;
            }
            Notes.push_back("An interrupted save left the previous version of " + BaseName + " as " + name);
        }
    }

    // Opens the target's folder for the calls inside it. Reading it is not needed, so a folder
    // that may be written but not listed (mode 1733) serves too; it is opened for reading only
    // to flush it.
    int OpenFolder() const
    {
#ifdef O_PATH
        return open(Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
        return open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    }

    // A name inside the target's folder as the user can find it.
    std::string InFolder(const std::string& name) const
    {
        return (Folder == "/" ? std::string() : Folder) + "/" + name;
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

    void DiscardTemporary() noexcept
    {
        if (!InPlace && Fd >= 0) {
            close(Fd);
            Fd = -1;
        }
        if (!TempName.empty()) {
            unlinkat(FolderFd, TempName.c_str(), 0);
            TempName.clear();
        }
        ReleaseLock(LockFd);
    }

    // Opens a new file beside the target that no other user can open while the new contents are
    // written: an unnamed one (O_TMPFILE) that gets a name only in Commit(), or, where the file
    // system or the system has none, a named one that only its owner may read or write. Returns
    // the descriptor or -1 with errno set.
    int OpenTemporary(mode_t mode)
    {
        // Linking an unnamed file needs /proc (or a privilege that a user does not have).
        if (access("/proc/self/fd", X_OK) == 0) {
            const int fd = openat(FolderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fd >= 0) {
                Unnamed = true;
                return fd;
            }
            // Other errors (no room, no inodes, no write access) are the folder's.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
                return -1;
        }
        for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
            const std::string name = MarkedName(BaseName, kTemporaryMark);
            const int fd = openat(FolderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                TempName = name;
                return fd;
            }
            if (errno != EEXIST)
                return -1;
        }
        errno = EEXIST;
        return -1;
    }

    // Creates the temporary file with the previous file's owner and extended attributes; its
    // mode follows in Commit(), just before the rename, so that the new contents are never open
    // to more users than the owner before then. Returns 0 or the errno of what failed (nothing
    // is left behind then).
    int CreateTemporary(const struct stat& target)
    {
        // A new file is created unnamed with the mode of an ordinary new one (0666 less the umask,
        // or what the folder's default access list gives); a named one waits with 0600.
        const int fd = OpenTemporary(Existed ? 0600 : 0666);
        if (fd < 0)
            return errno;
        Fd = fd;
        LockFd = HoldLock(fd);
        struct stat created {};
        int error = fstat(fd, &created) != 0 ? errno : 0;
        if (!Existed) {
            Mode = Unnamed ? created.st_mode & 07777 : NewFileMode();
            if (error != 0)
                DiscardTemporary();
            return error;
        }
        Mode = target.st_mode & 07777;
        // The owner first: changing it may clear the set-id bits that the mode then restores.
        if (error == 0 && (created.st_uid != target.st_uid || created.st_gid != target.st_gid) &&
            fchown(fd, target.st_uid, target.st_gid) != 0)
            error = errno;
        if (error == 0)
            error = CopyXattrs(TargetName, fd);
        // The access list copied with the attributes may open the file to others: until the
        // commit only the owner keeps access. This also proves that the mode can be set.
        if (error == 0 && fchmod(fd, Mode & 0700) != 0)
            error = errno;
        if (error != 0)
            DiscardTemporary();
        return error;
    }

    // Gives the written temporary file its final mode and, when it is unnamed, a name beside the
    // target, then closes it. Returns 0 or errno (the temporary file is discarded then).
    int FinishTemporary()
    {
        int error = fchmod(Fd, Mode) != 0 ? errno : 0;
        if (error == 0 && Unnamed) {
            const std::string self = "/proc/self/fd/" + std::to_string(Fd);
            error = EEXIST;
            for (int attempt = 0; attempt < kTempAttempts && error == EEXIST; ++attempt) {
                const std::string name = MarkedName(BaseName, kTemporaryMark);
                error = linkat(AT_FDCWD, self.c_str(), FolderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
                if (error == 0)
                    TempName = name;
            }
        }
        if (error == 0 && close(std::exchange(Fd, -1)) != 0)
            error = errno;
        if (error != 0)
            DiscardTemporary();
        return error;
    }

    void OpenInPlace()
    {
        InPlace = true;
        const int fd = open(TargetName.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            CreateFailed(ErrorText(errno));
        Fd = fd;
        struct stat info {};
        if (fstat(fd, &info) != 0)
            CreateFailed(ErrorText(errno));
        if (!S_ISREG(info.st_mode))
            CreateFailed(PosixSupport::NotRegularText(info.st_mode));
    }

    // Reads the whole file open as fd into Previous. Returns 0 or errno.
    int KeepContents(int fd)
    {
        struct stat info {};
        if (fstat(fd, &info) != 0)
            return errno;
        if (info.st_size > kMaxKeptBytes)
            return EFBIG;
        Previous.resize(static_cast<std::size_t>(info.st_size));
        if (const int error = PosixSupport::ReadAllAt(fd, Previous.data(), Previous.size(), 0))
            return error;
        HavePrevious = true;
        return 0;
    }

    // Makes sure that size bytes fit into the file open as fd without changing its contents or
    // its length. Returns 0 or errno.
    static int Reserve(int fd, std::size_t size, std::size_t oldSize)
    {
        if (size == 0)
            return 0;
        if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
            return 0;
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            return errno;
        // No reservation on this file system: at least the free space must suffice.
        if (size <= oldSize)
            return 0;
        struct statvfs space {};
        if (fstatvfs(fd, &space) != 0)
            return errno;
        const std::uint64_t block = space.f_frsize ? space.f_frsize : space.f_bsize;
        const std::uint64_t grow = size - oldSize;
        const std::uint64_t blocks = block ? (grow + block - 1) / block : 0;
        return blocks > space.f_bavail ? ENOSPC : 0;
    }

    // Overwrites the file open as fd with bytes, cuts it to their length and flushes it.
    static int Overwrite(int fd, const std::vector<std::uint8_t>& bytes)
    {
        if (const int error = PosixSupport::WriteAllAt(fd, bytes.data(), bytes.size(), 0))
            return error;
        if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
            return errno;
        if (fsync(fd) != 0)
            return errno;
        return 0;
    }

    // Writes bytes over the file open as fd; on failure puts Previous back and raises.
    void OverwriteProtected(int fd, const std::vector<std::uint8_t>& bytes)
    {
        const int error = Overwrite(fd, bytes);
        if (error == 0)
            return;
        const int restore = Overwrite(fd, Previous);
        if (restore == 0)
            WriteFailed(ErrorText(error));
        throw EWriteError("Cannot write " + FileName + ": " + ErrorText(error) +
                          ". Putting back its previous contents failed too (" + ErrorText(restore) +
                          "): the file is damaged.");
    }

    void SyncFolder() const
    {
        // Makes the directory entries durable. The files are in place when this fails, so a
        // failure here is not a failed save; nor is a folder that this user may not read (mode
        // 1733), which cannot be flushed at all.
        const int fd = openat(FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        (void)fsync(fd);
        close(fd);
    }
};

TProtectedSave::TProtectedSave(const std::string& fileName) : FImpl(std::make_unique<TImpl>())
{
    TImpl& s = *FImpl;
    s.FileName = fileName;
    CheckLinksMayBeFollowed(fileName);
    s.TargetName = ResolveLinks(fileName);
    s.Folder = FolderOf(s.TargetName);
    s.BaseName = BaseOf(s.TargetName);

    struct stat target {};
    s.Existed = stat(s.TargetName.c_str(), &target) == 0;
    if (!s.Existed && errno != ENOENT)
        s.CreateFailed(ErrorText(errno));
    if (s.Existed && !S_ISREG(target.st_mode))
        s.CreateFailed(PosixSupport::NotRegularText(target.st_mode));
    if (s.Existed && faccessat(AT_FDCWD, s.TargetName.c_str(), W_OK, AT_EACCESS) != 0)
        s.CreateFailed(ErrorText(errno));
    if (s.BaseName.empty())
        s.CreateFailed(ErrorText(EISDIR));
    s.FolderFd = s.OpenFolder();
    if (s.FolderFd < 0)
        s.CreateFailed(ErrorText(errno));
    s.RemoveLeftovers();

    // Every hard link must see the new contents: a replacement would split them.
    if (s.Existed && target.st_nlink > 1) {
        s.OpenInPlace();
        return;
    }
    const int error = s.CreateTemporary(target);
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
        if (const int error = s.KeepContents(s.Fd))
            s.WriteFailed(error == EFBIG ? std::string("It is too large to be replaced in place")
                                         : "Cannot keep its previous contents (" + ErrorText(error) + ")");
        // Contents past the file-size limit cannot be written, and the old ones, larger than
        // the limit themselves perhaps, could not be put back after the write failed half-way:
        // refused before a byte changes, whether or not the file system checks the limit when
        // room is reserved.
        if (bytes.size() > FileSizeLimit())
            s.WriteFailed(ErrorText(EFBIG));
        if (const int error = TImpl::Reserve(s.Fd, bytes.size(), s.Previous.size()))
            s.WriteFailed(ErrorText(error));
        s.Bytes.assign(bytes.begin(), bytes.end());
    } else {
        int error = PosixSupport::WriteAllAt(s.Fd, bytes.data(), bytes.size(), 0);
        if (error == 0 && fsync(s.Fd) != 0)
            error = errno;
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
        s.OverwriteProtected(s.Fd, s.Bytes);
        s.Bytes.clear();
        s.Bytes.shrink_to_fit();
        s.Stage = TImpl::TStage::Committed;
        return;
    }
    if (const int error = s.FinishTemporary())
        s.WriteFailed(ErrorText(error));
    if (keepPrevious && s.Existed) {
        // A hard link keeps the previous file whole, attributes and all, at no cost; where the
        // file system has no hard links its contents are kept in memory instead.
        // The lock is taken before the second name exists, so that another save never takes
        // the kept version of a running one for the leftover of an interrupted one.
        if (const int fd = OpenForLock(s.FolderFd, s.BaseName.c_str()); fd >= 0) {
            s.BackupLockFd = TImpl::HoldLock(fd);
            close(fd);
        }
        for (int attempt = 0; attempt < kTempAttempts && s.BackupName.empty(); ++attempt) {
            const std::string name = MarkedName(s.BaseName, kBackupMark);
            if (linkat(s.FolderFd, s.BaseName.c_str(), s.FolderFd, name.c_str(), 0) == 0)
                s.BackupName = name;
            else if (errno != EEXIST)
                break;
        }
        if (s.BackupName.empty())
            TImpl::ReleaseLock(s.BackupLockFd);
        if (s.BackupName.empty()) {
            const int fd = openat(s.FolderFd, s.BaseName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            const int error = fd < 0 ? errno : s.KeepContents(fd);
            if (fd >= 0)
                close(fd);
            if (error != 0) {
                s.DiscardTemporary();
                s.WriteFailed("Cannot keep its previous contents (" + ErrorText(error) + ")");
            }
        }
    }
    if (renameat(s.FolderFd, s.TempName.c_str(), s.FolderFd, s.BaseName.c_str()) != 0) {
        const int error = errno;
        s.DiscardTemporary();
        std::string left;
        if (!s.BackupName.empty() && unlinkat(s.FolderFd, s.BackupName.c_str(), 0) != 0)
            left = " A second name of the file, " + s.InFolder(s.BackupName) + ", could not be removed (" +
                   ErrorText(errno) + ").";
        s.BackupName.clear();
        TImpl::ReleaseLock(s.BackupLockFd);
        if (!left.empty())
            throw EWriteError("Cannot write " + s.FileName + ": " + ErrorText(error) + ". The file was left as it was." +
                              left);
        s.WriteFailed(ErrorText(error));
    }
    s.TempName.clear();
    TImpl::ReleaseLock(s.LockFd);
    s.SyncFolder();
    s.Stage = TImpl::TStage::Committed;
}

void TProtectedSave::Rollback()
{
    TImpl& s = *FImpl;
    if (s.Stage != TImpl::TStage::Committed)
        return;
    s.Stage = TImpl::TStage::Done;
    const auto failed = [&s](int error, const std::string& where) {
        throw EWriteError("Cannot put back the previous contents of " + s.FileName + ": " + ErrorText(error) + "." +
                          where);
    };
    if (s.InPlace) {
        if (const int error = TImpl::Overwrite(s.Fd, s.Previous))
            failed(error, " The file is damaged.");
        return;
    }
    if (!s.BackupName.empty()) {
        if (renameat(s.FolderFd, s.BackupName.c_str(), s.FolderFd, s.BaseName.c_str()) != 0) {
            const int error = errno;
            s.KeepBackup = true;
            failed(error, " They are kept in " + s.InFolder(s.BackupName) + ".");
        }
        s.BackupName.clear();
        TImpl::ReleaseLock(s.BackupLockFd);
        s.SyncFolder();
        return;
    }
    if (s.HavePrevious) {
        const int fd = openat(s.FolderFd, s.BaseName.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        const int error = fd < 0 ? errno : TImpl::Overwrite(fd, s.Previous);
        if (fd >= 0)
            close(fd);
        if (error != 0)
            failed(error, " The file holds the new contents.");
        return;
    }
    if (!s.Existed && unlinkat(s.FolderFd, s.BaseName.c_str(), 0) != 0)
        failed(errno, " The new file was not removed.");
    s.SyncFolder();
}

std::vector<std::string> TProtectedSave::Finish() noexcept
{
    TImpl& s = *FImpl;
    std::vector<std::string> notes;
    std::swap(notes, s.Notes);
    if (!s.BackupName.empty()) {
        if (unlinkat(s.FolderFd, s.BackupName.c_str(), 0) != 0) {
            const int error = errno;
            try {
                notes.push_back(s.FileName + " was saved; its previous version could not be removed: " +
                                s.InFolder(s.BackupName) + " (" + ErrorText(error) + ")");
            } catch (...) {
                // Out of memory for the text: the save itself is done.
            }
        }
        s.BackupName.clear();
        s.SyncFolder();
    }
    TImpl::ReleaseLock(s.BackupLockFd);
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
