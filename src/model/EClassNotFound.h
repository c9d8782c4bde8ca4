#pragma once
// A component stream names a class that is not registered.
#include "model/EFilerError.h"

class EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
    const char* ClassName() const noexcept override { return "EClassNotFound"; }
};
