#pragma once

#include "base_qz_worker.h"
#include "otp_certificate.h"

#include <string>
#include <utility>
#include <vector>

// Tells whether the token that the network logon configuration names holds
// a logon profile or a certificate of a user: the token named by the
// "applet=" argument of the network no-PKI service for profiles, the one
// named by sssd.conf's p11_uri for certificates. Built per question; its
// construction initialises the token library and its destruction finalises
// it (as the worker does).
class TokenObjectFinder : public BaseQZWorker
{
public:
    // A user and the domain of the logon (lower-cased on construction).
    struct Object
    {
        Object() = default;
        Object(std::string user, const std::string& domain);

        std::string user;
        std::string domain;
    };

    using BaseQZWorker::BaseQZWorker;

    // A token by serial and model; an empty member means any.
    using TokenChoice = std::pair<std::string, std::string>;

    // Whether the chosen token holds a matching profile or non-CA
    // certificate; every failure is logged and answers false.
    bool findProfile(const Object& object);
    bool findCert(const Object& object);

    std::vector<Object> getProfiles();
    std::vector<Certificate> getCertificates();

    static std::string toLower(const std::string& text);

    // The token named by the pam_qz_nopki line of the network no-PKI service.
    static TokenChoice getApletInfoFromPam();
    // The token named by sssd.conf's p11_uri line.
    static TokenChoice getApletInfoFromSssd();

    // The same readings from text, for the two files' content.
    static TokenChoice apletInfoFromPamLines(const std::vector<std::string>& lines);
    static TokenChoice apletInfoFromSssdLines(const std::vector<std::string>& lines);

private:
    void chooseToken(const TokenChoice& choice);
    bool readProfile(CK_OBJECT_HANDLE handle, Object& profile) const;
};

bool operator==(const TokenObjectFinder::Object& a, const TokenObjectFinder::Object& b);
bool operator==(const TokenObjectFinder::Object& object, const Certificate& certificate);
