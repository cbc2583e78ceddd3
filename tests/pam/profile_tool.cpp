// Writes logon profiles onto a token of the stand-in library, for the
// end-to-end tests that run the real PAM stack in another process.
//
//   dv_pam_profile_tool SLOT PIN USER DOMAIN PASSWORD [COUNT]

#include "profile_writer.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s SLOT PIN USER DOMAIN PASSWORD [COUNT]\n", argv[0]);
        return 2;
    }
    try {
        const CK_SLOT_ID slot = std::stoul(argv[1], nullptr, 0);
        const int count = argc == 7 ? std::stoi(argv[6]) : 1;
        writeProfiles(slot, argv[2], ProfileSpec { argv[3], argv[4], argv[5] }, count);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
