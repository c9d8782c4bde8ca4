#pragma once
// Base of the component stream's reader and writer errors.
#include "base/EStreamError.h"

class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
    const char* ClassName() const noexcept override { return "EFilerError"; }
};
