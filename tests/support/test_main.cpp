// The main of every test program: an isolated home and temporary directory,
// and the main loop with the audio library bound to the test's main thread.
#include "base/main_loop.h"
#include "tests/support/environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    vyr::test::scoped_environment environment;
    platform::main_loop loop;
    return RUN_ALL_TESTS();
}
