#pragma once
// Image data that the bitmap codec cannot accept.
#include "base/Exception.h"

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EInvalidGraphic"; }
};
