/*
 * Exceptions of derived types are caught through the Exception base, keeping their own class name
 * and message, and EInvalidGraphic does not derive from EStreamError.
 */
#include "base/EReadError.h"
#include "base/EInvalidGraphic.h"

#include <gtest/gtest.h>

// Handlers catch Exception and report ClassName() with the message, whatever the concrete error.
TEST(Exception, DerivedErrorsAreCaughtAsTheBaseWithClassAndMessage)
{
    try {
        throw EReadError("Error reading X.Caption: bad value");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EReadError");
        EXPECT_EQ(e.Message(), "Error reading X.Caption: bad value");
    }
    try {
        throw EInvalidGraphic("Bitmap image is not valid");
    } catch (const EStreamError&) {
        FAIL() << "EInvalidGraphic is no stream error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EInvalidGraphic");
    }
}
