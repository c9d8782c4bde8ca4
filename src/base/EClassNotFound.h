#pragma once
// A component stream names a class that is not registered.
#include "base/EFilerError.h"

class EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
    const char* ClassName() const noexcept override { return "EClassNotFound"; }
};
