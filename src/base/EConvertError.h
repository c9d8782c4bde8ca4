#pragma once
// A text that should hold a number does not.
#include "base/Exception.h"

class EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EConvertError"; }
};
