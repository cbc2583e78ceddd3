// Makes a signing identity on a token of the stand-in library and prints its
// certificate in PEM, for tests that must keep the GOST engine out of their
// own process and for the end-to-end logon in another process.
//
//   dv_pam_identity_tool SLOT PIN MODEL ID COMMON_NAME

#include "certificate_writer.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s SLOT PIN MODEL ID COMMON_NAME\n", argv[0]);
        return 2;
    }
    try {
        const CertificateWriter writer(std::stoul(argv[1], nullptr, 0), argv[2], argv[3]);
        const std::string pem = pemOf(writer.makeIdentity(argv[4], argv[5]));
        std::fwrite(pem.data(), 1, pem.size(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
