/*
 * Caches the last class name looked up and its description; a class without a description is not
 * cached and is searched for each time.
 */
#include "stream/TFiler.h"

#include "model/TPersistent.h"
#include "stream/TClassDescriptions.h"

const TClassDescription* TFiler::DescriptionOf(const TPersistent* object)
{
    if (!object)
        return nullptr;
    std::string className = object->ClassName();
    if (FLastDescription && className == FLastClassName)
        return FLastDescription;
    FLastDescription = TClassDescriptions::Find(className);
    FLastClassName = std::move(className);
    return FLastDescription;
}
