#pragma once
// A file could not be opened for reading.
#include "base/EStreamError.h"

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
    const char* ClassName() const noexcept override { return "EFOpenError"; }
};
