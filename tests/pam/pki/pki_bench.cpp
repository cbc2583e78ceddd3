/*
 * Sets up tokens, identities and bound certificate files for certificate logon tests, all with the
 * one PIN kPin. A test inserts a token, makes an identity in its slot and binds the certificate to
 * a user; the destructor then deletes the homes that bind() noted.
 */
#include "pki_bench.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

const char* const PkiBench::kPin = "12345678";

PkiBench::PkiBench()
    : ModuleHarness(DV_PAM_PKI_MODULE)
{
}

PkiBench::~PkiBench()
{
    for (const std::string& home : m_homes) {
        // The whole home directory goes, not just .eid, so bind() must not be given a user whose
        // home has to stay.
        runCommand({ "rm", "-rf", home });
    }
}

CK_SLOT_ID PkiBench::insertToken(const std::string& model, const std::string& serial, const std::string& label)
{
    // The token's fields start with the serial, while this method's parameters start with the
    // model.
    return tokens.insert({ serial, model, label, kPin });
}

std::string PkiBench::makeIdentity(CK_SLOT_ID slot, const std::string& model, const std::string& id)
{
    return CertificateWriter(slot, kPin, model).makeIdentity(id, "Ivanov " + id);
}

std::string PkiBench::boundPath(const std::string& user)
{
    return "/home/" + user + "/.eid/authorized_certificates";
}

std::string PkiBench::bind(const std::string& user, const std::string& contents)
{
    const std::string home = "/home/" + user;
    if (std::find(m_homes.begin(), m_homes.end(), home) == m_homes.end()) {
        // Noted before mkdir runs, so a home made only in part is removed too.
        m_homes.push_back(home);
    }
    if (runCommand({ "mkdir", "-p", home + "/.eid" }).status != 0) {
        throw std::runtime_error("cannot make " + home + "/.eid");
    }
    const std::string path = boundPath(user);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    return path;
}

bool PkiBench::toldUser(const std::string& text) const
{
    const std::vector<std::string> errors = conversation.textsOf(PAM_ERROR_MSG);
    return std::find(errors.begin(), errors.end(), text) != errors.end();
}
