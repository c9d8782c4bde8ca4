/*
 * Keeps a lock-guarded set of lower-cased class names the reader may create; the descriptions stay
 * in TClassDescriptions and are fetched from there only for registered names.
 */
#include "stream/TClassRegistry.h"

#include "stream/TClassDescriptions.h"
#include "base/TNameText.h"

#include <mutex>
#include <set>

namespace {

std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::string>& Registered() // lower-case names
{
    static std::set<std::string> names;
    return names;
}

} // namespace

void TClassRegistry::RegisterClass(const std::string& className)
{
    // Looked up before RegistryLock is taken, so this lock and the description table's lock are
    // never held together.
    const TClassDescription* description = TClassDescriptions::Find(className);
    std::lock_guard lock(RegistryLock());
    Registered().insert(TNameText::Key(className));
    if (description)
        for (const std::string& ancestor : description->Ancestry())
            Registered().insert(TNameText::Key(ancestor));
}

void TClassRegistry::UnRegisterClass(std::string_view className)
{
    std::lock_guard lock(RegistryLock());
    // Removes only this name; ancestors registered along with it stay registered.
    Registered().erase(TNameText::Key(className));
}

const TClassDescription* TClassRegistry::FindClass(std::string_view className)
{
    {
        std::lock_guard lock(RegistryLock());
        if (!Registered().count(TNameText::Key(className)))
            return nullptr;
    }
    return TClassDescriptions::Find(className);
}
