#pragma once

#include <string>
#include <vector>

// The fields of an X.509 certificate that tell whose it is. A certificate
// that cannot be decoded stays cleared: not a CA, every text empty.
class Certificate
{
public:
    enum Format { PEM = 0, DER = 1 };

    Certificate() = default;
    Certificate(const std::vector<char>& bytes, int format);
    Certificate(const std::string& path, int format);

    void setData(const std::vector<char>& bytes, int format);
    void setData(const std::string& path, int format);
    void clear();

    bool isCaCert() const { return m_isCa; }
    const std::string& subject() const { return m_subjectCommonName; }
    const std::string& subjectOrganization() const { return m_subjectOrganization; }
    const std::string& subjectDomain() const { return m_subjectDomain; }
    const std::string& issuer() const { return m_issuerCommonName; }
    const std::string& issuerOrganization() const { return m_issuerOrganization; }
    const std::string& issuerDomain() const { return m_issuerDomain; }
    const std::string& altName() const { return m_altName; }
    // SHA-1 of the DER form, 40 upper-case hexadecimal characters.
    const std::string& fingerprint() const { return m_fingerprint; }

private:
    bool m_isCa = false;
    std::string m_subjectCommonName;
    std::string m_subjectOrganization;
    std::string m_subjectDomain;
    std::string m_issuerCommonName;
    std::string m_issuerOrganization;
    std::string m_issuerDomain;
    std::string m_altName;
    std::string m_fingerprint;
};
