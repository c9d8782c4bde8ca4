#pragma once
// A menu item rule was broken (a group index below an earlier sibling's).
#include "base/Exception.h"

class EMenuError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EMenuError"; }
};
