#pragma once
// A file could not be created or opened for writing.
#include "base/EStreamError.h"

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
    const char* ClassName() const noexcept override { return "EFCreateError"; }
};
