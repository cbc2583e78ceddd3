/*
 * Parses a certificate by copying the bytes into a memory BIO and letting OpenSSL decode them as
 * DER or PEM.
 */
#include "openssl_ptr.h"

#include "module_exceptions.h"

#include <openssl/pem.h>

#include <climits>

X509Ptr parseCertificate(const void* bytes, std::size_t size, bool der)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio) {
        QZ_THROW_TOKEN("bio", static_cast<CK_RV>(-1));
    }
    // BIO_write takes an int length; empty input writes nothing and yields null.
    if (size > INT_MAX || BIO_write(bio.get(), bytes, static_cast<int>(size)) <= 0) {
        return X509Ptr();
    }
    return X509Ptr(der ? d2i_X509_bio(bio.get(), nullptr) : PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}
