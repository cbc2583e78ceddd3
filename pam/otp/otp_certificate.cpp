/*
 * Decodes one X.509 certificate with OpenSSL and copies its names, alternative name, CA flag and
 * digest into plain members. The path overload of setData() reads the file's bytes and hands them
 * to the byte overload, which clears the old fields, decodes and fills them anew. The OpenSSL
 * objects belong to unique_ptrs local to these functions, so no member points into OpenSSL memory
 * afterwards.
 */
#include "otp_certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

struct BioDeleter
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Deleter
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct GeneralNamesDeleter
{
    void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); }
};

std::unique_ptr<X509, X509Deleter> decode(const std::vector<char>& bytes, int format)
{
    // The BIO reads the vector's memory in place without copying it, so bytes must stay alive and
    // unchanged until decoding is done.
    const std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    if (!bio) {
        return nullptr;
    }
    // Any format value other than DER is read as PEM. Both calls allocate a new X509, or give null
    // on failure, and the returned pointer takes ownership.
    X509* certificate = format == Certificate::DER ? d2i_X509_bio(bio.get(), nullptr)
                                                   : PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    return std::unique_ptr<X509, X509Deleter>(certificate);
}

struct NameFields
{
    std::string commonName;
    std::string organization;
    std::string domain;
};

std::string attributeName(const X509_NAME_ENTRY* entry)
{
    char name[512] = {};
    // The final 0 asks for the long name, such as commonName, which is what readName() compares
    // with. A type unknown to OpenSSL comes out as dotted numbers and matches nothing there.
    OBJ_obj2txt(name, sizeof(name), X509_NAME_ENTRY_get_object(entry), 0);
    return name;
}

std::string entryText(const X509_NAME_ENTRY* entry)
{
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(entry);
    // Taken as a C string: the value ends at an embedded NUL.
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)));
}

NameFields readName(const X509_NAME* name)
{
    NameFields fields;
    // When a common name or organization occurs twice, the last one wins; domain components are
    // joined instead.
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        const std::string attribute = attributeName(entry);
        const std::string value = entryText(entry);
        if (attribute == "commonName") {
            fields.commonName = value;
        } else if (attribute == "organizationName") {
            fields.organization = value;
        } else if (attribute == "domainComponent") {
            // Stored most significant first: com, then example is example.com.
            fields.domain = fields.domain.empty() ? value : value + "." + fields.domain;
        }
    }
    return fields;
}

std::string textOf(const ASN1_STRING* data)
{
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)),
                       static_cast<std::size_t>(ASN1_STRING_length(data)));
}

// The last URI or UTF-8 other name of the subject's alternative names.
std::string readAltName(X509* certificate)
{
    // Null when the extension is absent, repeated or malformed. The result is a decoded copy
    // separate from the certificate, hence its own deleter.
    const std::unique_ptr<GENERAL_NAMES, GeneralNamesDeleter> names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    std::string altName;
    if (!names) {
        return altName;
    }
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        // The members of d share one union, so the type has to be checked before any of them is
        // read. Empty values are passed over and do not replace a text found earlier.
        if (name->type == GEN_URI && name->d.uniformResourceIdentifier != nullptr
            && ASN1_STRING_length(name->d.uniformResourceIdentifier) > 0) {
            altName = textOf(name->d.uniformResourceIdentifier);
        } else if (name->type == GEN_OTHERNAME && name->d.otherName->value != nullptr
                   && name->d.otherName->value->type == V_ASN1_UTF8STRING
                   && ASN1_STRING_length(name->d.otherName->value->value.utf8string) > 0) {
            altName = textOf(name->d.otherName->value->value.utf8string);
        }
    }
    return altName;
}

std::string sha1Fingerprint(const X509* certificate)
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha1(), digest, &length) != 1) {
        return std::string();
    }
    std::string text;
    // Room for two digits and the NUL: byte 0x0A becomes "0A", and the 20 bytes of SHA-1 make 40
    // characters.
    char hex[3] = {};
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof(hex), "%02X", digest[i]);
        text += hex;
    }
    return text;
}

} // namespace

Certificate::Certificate(const std::vector<char>& bytes, int format)
{
    setData(bytes, format);
}

Certificate::Certificate(const std::string& path, int format)
{
    setData(path, format);
}

// Assigning a default-built object puts every member back to its initial value, so a member added
// later is covered too.
void Certificate::clear()
{
    *this = Certificate();
}

void Certificate::setData(const std::vector<char>& bytes, int format)
{
    // Done before any check, so that empty or undecodable bytes leave nothing of an earlier
    // certificate behind.
    clear();
    if (bytes.empty()) {
        return;
    }
    const std::unique_ptr<X509, X509Deleter> certificate = decode(bytes, format);
    if (!certificate) {
        return;
    }
    // X509_check_ca() has several non-zero answers, one of them for self-signed version 1
    // certificates; all of them count as a CA here.
    m_isCa = X509_check_ca(certificate.get()) != 0;
    const NameFields subject = readName(X509_get_subject_name(certificate.get()));
    m_subjectCommonName = subject.commonName;
    m_subjectOrganization = subject.organization;
    m_subjectDomain = subject.domain;
    const NameFields issuer = readName(X509_get_issuer_name(certificate.get()));
    m_issuerCommonName = issuer.commonName;
    m_issuerOrganization = issuer.organization;
    m_issuerDomain = issuer.domain;
    m_altName = readAltName(certificate.get());
    m_fingerprint = sha1Fingerprint(certificate.get());
}

void Certificate::setData(const std::string& path, int format)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        return;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    setData(bytes, format);
}
