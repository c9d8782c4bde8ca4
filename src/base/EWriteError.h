#pragma once
// A component stream could not be written: the stream took fewer bytes than given.
#include "base/EFilerError.h"

class EWriteError : public EFilerError {
public:
    using EFilerError::EFilerError;
    const char* ClassName() const noexcept override { return "EWriteError"; }
};
