#pragma once
// Test aid: a small tmpfs mounted on a new folder for the scope, to make a disk fill up or run
// out of inodes for real. Mounting needs the right to mount (root in the initial namespace, or a
// suitable container); where it is missing, Mounted() is false and Reason() says why, for
// GTEST_SKIP(). The file system is unmounted (lazily, so that nothing left open keeps it) and
// the folder removed when the object goes, also when the test failed.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class TmpfsMount {
public:
    // options as for mount -o, such as "size=64k" or "size=64k,nr_inodes=2".
    explicit TmpfsMount(const std::string& options)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-tmpfs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            FReason = std::string("cannot make a mount point: ") + std::strerror(errno);
            return;
        }
        FPath = pattern;
        const std::string all = "mode=0755," + options;
        if (mount("vantrel-test", FPath.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, all.c_str()) != 0) {
            FReason = "cannot mount a tmpfs (" + all + "): " + std::strerror(errno);
            return;
        }
        FMounted = true;
    }
    ~TmpfsMount()
    {
        if (FMounted)
            umount2(FPath.c_str(), MNT_DETACH);
        if (!FPath.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(FPath, ignored);
        }
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return FMounted; }
    const std::string& Reason() const { return FReason; }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
    bool FMounted = false;
    std::string FReason;
};
