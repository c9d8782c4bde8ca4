#pragma once
// Error checks that compare the class and the whole message of an exception in one step:
//
//     EXPECT_TRUE(ExpectThrow<EReadError>([&] { Load(menu, file); }, "Error reading ... at offset 16"));
//
// The check fails when nothing is raised, when an exception of another class is raised (a
// subclass of E does not count as E), or when the message differs from the one given.
#include "base/Exception.h"

#include <exception>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

// The class name that the error report prints, else the compiler's name of the type.
inline std::string ExceptionClassName(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->ClassName();
    return typeid(e).name();
}

template <class E, class F>
testing::AssertionResult ExpectThrow(F&& statement, const std::string& message)
{
    try {
        statement();
    } catch (const E& e) {
        if (typeid(e) != typeid(E))
            return testing::AssertionFailure() << "raised " << ExceptionClassName(e) << " instead of "
                                               << typeid(E).name() << ": " << e.what();
        if (e.what() != message)
            return testing::AssertionFailure() << "message\n  \"" << e.what() << "\"\nexpected\n  \"" << message
                                               << "\"";
        return testing::AssertionSuccess();
    } catch (const std::exception& e) {
        return testing::AssertionFailure() << "raised another class (" << ExceptionClassName(e) << "): " << e.what();
    }
    return testing::AssertionFailure() << "nothing raised; expected \"" << message << "\"";
}
