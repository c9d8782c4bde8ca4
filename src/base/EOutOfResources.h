#pragma once
// A platform resource (memory for an image, say) could not be had.
#include "base/Exception.h"

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EOutOfResources"; }
};
