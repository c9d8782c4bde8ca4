#pragma once
// A file stream could not be read, written or positioned.
#include "base/Exception.h"

class EStreamError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EStreamError"; }
};
