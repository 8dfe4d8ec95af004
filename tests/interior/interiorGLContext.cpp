// The interior tests' GL context.
#include "interiorGLContext.h"

#include "support/offscreenGL.h"

#include <gtest/gtest.h>

namespace {

// Closes the offscreen GL context after the last test has run, while openInteriorGLContext opens
// it from whichever test asks first.
class GLContextEnvironment : public testing::Environment {
public:
    void TearDown() override { closeOffscreenGL(); }
};

// GoogleTest owns the registered environment and deletes it, so the pointer must not be deleted
// here.
testing::Environment* const gGLEnvironment =
    testing::AddGlobalTestEnvironment(new GLContextEnvironment);

} // namespace

void openInteriorGLContext() {
    ASSERT_TRUE(openOffscreenGL(320, 240));
}
