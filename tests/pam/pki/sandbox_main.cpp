// Entry of the certificate logon tests that write under /home and /tmp: they
// run only inside dv-sandbox.

#include "sandbox_guard.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    requireSandbox();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
