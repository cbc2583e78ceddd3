#include "sandbox_guard.h"

#include <gtest/gtest.h>

// These tests write the settings file, PAM files, sssd.conf and the CA
// bundle at their real paths: only inside the sandbox.
int main(int argc, char** argv)
{
    requireSandbox();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
