// The bound certificate file of a user and the fingerprints that tie it to a
// certificate on the token.

#include "bound_file_reader.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "openssl_ptr.h"
#include "qz_auth_pki.h"

#include <cstdio>
#include <openssl/evp.h>
#include <pwd.h>

namespace {

const char kBoundFilePath[] = "/.eid/authorized_certificates";
const std::size_t kPasswdBufferSize = 16384;

// A user name that could leave the home directory as a path component.
bool unsafeAsPath(const std::string& user)
{
    return user.empty() || user == "." || user == ".." || user.find('/') != std::string::npos;
}

// Where a user's bound file lives and who may own it: the account's home
// and uid, or /home/<user> with only root as a trusted owner when the name
// has no account here.
struct BoundFileHome
{
    std::string home;
    uid_t owner = 0;
};

bool boundFileHome(const std::string& user, BoundFileHome& result)
{
    if (unsafeAsPath(user)) {
        return false;
    }
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(kPasswdBufferSize);
    const bool known = ::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0
        && found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0';
    result.home = known ? std::string(found->pw_dir) : "/home/" + user;
    result.owner = known ? found->pw_uid : 0;
    return true;
}

// The user's bound file, opened and checked by the one reader the
// configurator uses too; a refusal is logged, a missing file is not.
BoundFileReader openBoundFile(const pam_handle_t* pamh, const BoundFileHome& place)
{
    BoundFileReader reader(place.home, place.owner);
    if (reader.status() == BoundFileReader::Status::Refused) {
        moduleLog(pamh, LOG_WARNING, "Файл привязанного сертификата %s не принят: %s", reader.path().c_str(),
                  reader.reason().c_str());
    }
    return reader;
}

} // namespace

std::string QZAuthPKI::pathToCertificate(const std::string& user)
{
    BoundFileHome place;
    if (!boundFileHome(user, place)) {
        return std::string();
    }
    return place.home + kBoundFilePath;
}

bool QZAuthPKI::isUserHasCertInHome(const pam_handle_t* pamh, const std::string& user)
{
    BoundFileHome place;
    return boundFileHome(user, place) && openBoundFile(pamh, place).status() == BoundFileReader::Status::Opened;
}

std::vector<char> QZAuthPKI::readCert(const pam_handle_t* pamh, const std::string& user)
{
    BoundFileHome place;
    return boundFileHome(user, place) ? openBoundFile(pamh, place).read() : std::vector<char>();
}

std::string QZAuthPKI::hexText(const std::string& bytes)
{
    std::string text;
    char hex[3];
    for (const unsigned char c : bytes) {
        std::snprintf(hex, sizeof(hex), "%02X", c);
        text += hex;
    }
    return text;
}

std::string QZAuthPKI::certFingerprint(const std::vector<char>& bytes, CertFormat format)
{
    if (bytes.empty()) {
        QZ_THROW_TOKEN("empty", static_cast<CK_RV>(-1));
    }
    const X509Ptr certificate = parseCertificate(bytes.data(), bytes.size(), format == DER);
    if (!certificate) {
        QZ_THROW_TOKEN("x509", static_cast<CK_RV>(-1));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate.get(), EVP_sha1(), digest, &length) != 1) {
        return std::string();
    }
    return hexText(std::string(reinterpret_cast<const char*>(digest), length));
}

std::string QZAuthPKI::derFingerprint(const std::string& der)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (der.empty() || EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha1(), nullptr) != 1) {
        return std::string();
    }
    return hexText(std::string(reinterpret_cast<const char*>(digest), length));
}
