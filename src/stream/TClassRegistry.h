#pragma once
// The process-wide class registry: the classes the reader may create as children (and as the
// root of a read without a given root). Classes are registered by name; their descriptions
// (with a factory) come from TClassDescriptions. Guarded by its own lock.
#include <string>
#include <string_view>

class TClassDescription;

class TClassRegistry {
public:
    // Registers the class and, when it has a description, its ancestors with it (registering
    // TMenuItem registers TComponent and TPersistent). A registered class without a factory,
    // such as TPersistent, is found here but is no component: the reader refuses to create it.
    static void RegisterClass(const std::string& className);
    static void UnRegisterClass(std::string_view className);
    // The registered class's description (letter case ignored); nullptr when the class is not
    // registered or has no description.
    static const TClassDescription* FindClass(std::string_view className);
};
