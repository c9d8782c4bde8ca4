#pragma once
// An event handler as the stream sees it: the name of the method it runs (its identity; empty for
// no handler) and the object the method is bound to. The writer names a handler only when the
// root's class publishes a method of that name; the reader binds a published method of the root.

#include <string>

struct TMethod {
    std::string Name;
    void* Data = nullptr;

    bool Assigned() const { return !Name.empty(); }
    bool operator==(const TMethod&) const = default;
};
