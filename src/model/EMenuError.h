#pragma once
// A menu item rule was broken (a group index below an earlier sibling's).
#include "model/Exception.h"

class EMenuError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EMenuError"; }
};
