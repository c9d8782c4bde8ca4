#pragma once
// A component rule was broken (a name that is no identifier or that clashes).
#include "base/Exception.h"

class EComponentError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EComponentError"; }
};
