#pragma once
// A component stream could not be read: malformed data or a property that failed.
#include "base/EFilerError.h"

class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
    const char* ClassName() const noexcept override { return "EReadError"; }
};
