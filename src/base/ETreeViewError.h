#pragma once
// A tree view was asked for a node it does not have (an index out of bounds).
#include "base/Exception.h"

class ETreeViewError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "ETreeViewError"; }
};
