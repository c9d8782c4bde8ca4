#pragma once
// The process-wide table of class descriptions, keyed by class name (letter case ignored).
// Every streamed class registers its description here; the writer and the reader find an
// object's description by its ClassName(). Guarded by its own lock.
// The descriptions of TPersistent and TComponent are present from the start.
#include "stream/TClassDescription.h"

#include <string_view>

class TPersistent;

class TClassDescriptions {
public:
    // Stores the description (replacing one of the same name; earlier pointers stay valid
    // and keep the old content). Returns the stored description.
    static const TClassDescription* Register(TClassDescription description);
    static const TClassDescription* Find(std::string_view className);
    // The description of the object's class; nullptr when it has none.
    static const TClassDescription* Of(const TPersistent* object);
    // Whether className is baseName or derives from it, by the registered descriptions.
    static bool InheritsFrom(std::string_view className, std::string_view baseName);
};
