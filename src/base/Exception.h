#pragma once
// Base of every error the system raises. Errors are exceptions carrying a message;
// the designer's default error report shows what().
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
    // The class name as the error report and the tool print it ("EReadError", ...).
    virtual const char* ClassName() const noexcept { return "Exception"; }
};
