#pragma once
// Test aid: makes chosen system calls of the project's own code fail, to reach failures that no
// real file system gives on demand (a previous version that cannot be removed after the save,
// a write that fails half-way after its room was reserved). The executable is linked with
// -Wl,--wrap=unlinkat -Wl,--wrap=pwrite (see tests/CMakeLists.txt): the project's static
// libraries then call the wrappers in SystemCallFault.cpp, which pass every call through unless a
// fault is armed. The C library's and other shared libraries' own calls are never affected.
#include <cstddef>
#include <string>

namespace SystemCallFault {

// unlinkat of a name that starts with prefix (the name as passed) fails with error, every time.
void FailUnlink(const std::string& prefix, int error);
// pwrite takes bytes more bytes, then fails once with error; later calls pass through.
void FailWriteAfter(std::size_t bytes, int error);
// Disarms every fault.
void Clear();

// Disarms every fault for the scope, also when the test fails.
struct Scope {
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { Clear(); }
};

}  // namespace SystemCallFault
