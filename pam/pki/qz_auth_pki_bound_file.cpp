// The bound certificate file of a user and the fingerprints that tie it to a
// certificate on the token.

#include "file_descriptor.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "openssl_ptr.h"
#include "qz_auth_pki.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <openssl/evp.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kEidDirectory[] = "/.eid";
const char kBoundFileName[] = "authorized_certificates";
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

// The reason a file or directory cannot be trusted with the user's binding,
// or null: it must belong to the user or root and be writable by nobody
// else, as the SSH server demands of authorized_keys.
const char* untrustedReason(const struct stat& info, uid_t owner)
{
    if (info.st_uid != owner && info.st_uid != 0) {
        return "чужой владелец";
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "запись разрешена группе или остальным";
    }
    return nullptr;
}

void logRefusedBoundFile(const pam_handle_t* pamh, const std::string& path, const char* reason)
{
    moduleLog(pamh, LOG_WARNING, "Файл привязанного сертификата %s не принят: %s", path.c_str(), reason);
}

// The .eid directory of the home, opened without following a link planted
// at its name and only when it is trusted; -1 otherwise (logged unless it
// is simply missing).
int openEidDirectory(const pam_handle_t* pamh, const BoundFileHome& place)
{
    const std::string path = place.home + kEidDirectory;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            logRefusedBoundFile(pamh, path, errno == ELOOP || errno == ENOTDIR ? "не каталог" : std::strerror(errno));
        }
        return -1;
    }
    struct stat info {};
    const char* reason = ::fstat(fd, &info) != 0 ? "нет сведений о каталоге" : untrustedReason(info, place.owner);
    if (reason != nullptr) {
        logRefusedBoundFile(pamh, path, reason);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Opens the user's bound file for reading when it is a trusted regular file
// no larger than the bound: a link, FIFO or device planted at the name is
// never opened through, and nothing is read before the checks pass. -1
// otherwise (logged unless the file is simply missing).
int openBoundFile(const pam_handle_t* pamh, const std::string& user, struct stat& info)
{
    BoundFileHome place;
    if (!boundFileHome(user, place)) {
        return -1;
    }
    const FileDescriptor directory(openEidDirectory(pamh, place));
    if (directory.get() < 0) {
        return -1;
    }
    const std::string path = place.home + kEidDirectory + "/" + kBoundFileName;
    const int fd = ::openat(directory.get(), kBoundFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            logRefusedBoundFile(pamh, path, errno == ELOOP ? "символическая ссылка" : std::strerror(errno));
        }
        return -1;
    }
    const char* reason = nullptr;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "не обычный файл";
    } else if (info.st_size > QZAuthPKI::kMaxBoundFileSize) {
        reason = "слишком велик";
    } else {
        reason = untrustedReason(info, place.owner);
    }
    if (reason != nullptr) {
        logRefusedBoundFile(pamh, path, reason);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<char> readAll(int fd, std::size_t size)
{
    std::vector<char> bytes(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

std::string QZAuthPKI::pathToCertificate(const std::string& user)
{
    BoundFileHome place;
    if (!boundFileHome(user, place)) {
        return std::string();
    }
    return place.home + kEidDirectory + "/" + kBoundFileName;
}

bool QZAuthPKI::isUserHasCertInHome(const pam_handle_t* pamh, const std::string& user)
{
    struct stat info {};
    const FileDescriptor fd(openBoundFile(pamh, user, info));
    return fd.get() >= 0;
}

std::vector<char> QZAuthPKI::readCert(const pam_handle_t* pamh, const std::string& user)
{
    struct stat info {};
    const FileDescriptor fd(openBoundFile(pamh, user, info));
    if (fd.get() < 0) {
        return std::vector<char>();
    }
    return readAll(fd.get(), static_cast<std::size_t>(info.st_size));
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
