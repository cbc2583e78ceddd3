// The bound certificate file of a user and the fingerprints that tie it to a
// certificate on the token.

#include "file_descriptor.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "openssl_ptr.h"
#include "qz_auth_pki.h"

#include <cerrno>
#include <cstdio>
#include <openssl/evp.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts with a slash because it is appended to a home directory that is expected to end without
// one.
const char kBoundFile[] = "/.eid/authorized_certificates";
const std::size_t kPasswdBufferSize = 16384;

// A user name that could leave the home directory as a path component.
bool unsafeAsPath(const std::string& user)
{
    return user.empty() || user == "." || user == ".." || user.find('/') != std::string::npos;
}

// Opens the file for reading only when it is a regular file: a FIFO or
// device planted at the name must neither block nor feed the logon.
int openRegularFile(const std::string& path, struct stat& info)
{
    if (path.empty()) {
        return -1;
    }
    // O_NONBLOCK lets the open of a FIFO without a writer return at once instead of waiting, and
    // O_NOCTTY keeps a terminal from becoming the process's controlling one. The type can only be
    // checked after the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // Examines the open descriptor rather than the path, so the file checked is the very one read
    // later, even if the name is replaced in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads at most size bytes, the length fstat reported. A file that shrank since then, or a read
// error other than EINTR, gives a shorter vector; bytes appended meanwhile are not read.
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
    if (unsafeAsPath(user)) {
        return std::string();
    }
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(kPasswdBufferSize);
    // The strings of entry lie inside buffer, so pw_dir must be copied into home while buffer
    // still exists.
    const bool known = ::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0
        && found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0';
    // Without a usable passwd entry the path is built from the name itself: "ivan" gives
    // /home/ivan/.eid/authorized_certificates. This is why names with a slash or dots alone are
    // refused above.
    const std::string home = known ? std::string(found->pw_dir) : "/home/" + user;
    return home + kBoundFile;
}

bool QZAuthPKI::isUserHasCertInHome(const std::string& user)
{
    struct stat info {};
    // A refused name gives an empty path, which openRegularFile answers with -1. The file's
    // content is not looked at.
    const FileDescriptor fd(openRegularFile(pathToCertificate(user), info));
    return fd.get() >= 0;
}

std::vector<char> QZAuthPKI::readCert(const std::string& path)
{
    struct stat info {};
    const FileDescriptor fd(openRegularFile(path, info));
    if (fd.get() < 0) {
        return std::vector<char>();
    }
    // A file of exactly the limit is still read. The caller gets the same empty vector for a
    // missing, an oversized and an empty file.
    if (info.st_size > kMaxBoundFileSize) {
        moduleLog(LOG_WARNING, "Файл привязанного сертификата %s слишком велик: %ld байт", path.c_str(),
                  static_cast<long>(info.st_size));
        return std::vector<char>();
    }
    return readAll(fd.get(), static_cast<std::size_t>(info.st_size));
}

std::string QZAuthPKI::hexText(const std::string& bytes)
{
    std::string text;
    char hex[3];
    for (const unsigned char c : bytes) {
        // Two digits and the terminator fill hex exactly. The unsigned loop variable keeps bytes
        // from 0x80 up from being sign-extended: 0x0A gives "0A", 0xFF gives "FF".
        std::snprintf(hex, sizeof(hex), "%02X", c);
        text += hex;
    }
    return text;
}

std::string QZAuthPKI::certFingerprint(const std::vector<char>& bytes, CertFormat format)
{
    // Empty or unparsable input throws, while a failed digest below returns an empty string; a
    // caller has to expect both.
    if (bytes.empty()) {
        QZ_THROW_TOKEN("empty", static_cast<CK_RV>(-1));
    }
    const X509Ptr certificate = parseCertificate(bytes.data(), bytes.size(), format == DER);
    if (!certificate) {
        QZ_THROW_TOKEN("x509", static_cast<CK_RV>(-1));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // X509_digest hashes the DER encoding, so one certificate gives the same fingerprint from
    // either file format: 20 bytes of SHA-1, 40 hex digits.
    if (X509_digest(certificate.get(), EVP_sha1(), digest, &length) != 1) {
        return std::string();
    }
    return hexText(std::string(reinterpret_cast<const char*>(digest), length));
}

std::string QZAuthPKI::derFingerprint(const std::string& der)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Hashes the bytes as given, without parsing them. For a certificate's exact DER the result
    // equals certFingerprint's; empty input gives an empty string, not an exception.
    if (der.empty() || EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha1(), nullptr) != 1) {
        return std::string();
    }
    return hexText(std::string(reinterpret_cast<const char*>(digest), length));
}
