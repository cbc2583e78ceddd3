/*
 * Looks on a token for a logon profile or certificate that matches a user and domain. findProfile
 * and findCert list the candidates through getProfiles and getCertificates, compare them with the
 * operator== overloads at the end, and turn exceptions into "no" through answerOrNo. Both listings
 * take the same path: read a serial and model from a configuration file, choose the token, open a
 * session, hold the token and read its objects. The slot and session live in the worker base
 * class, so the choice of token comes before the session.
 */
#include "token_object_finder.h"

#include "module_args.h"
#include "module_exceptions.h"
#include "module_log.h"
#include "object_search.h"

#include <algorithm>
#include <fstream>
#include <locale>
#include <regex>
#include <sstream>

namespace {

const char kNetNoPkiService[] = "/etc/pam.d/qz-tf-net-auth_nopki";
const char kSssdConf[] = "/etc/sssd/sssd.conf";

// The session of one listing, closed when the listing ends.
class ListingSession
{
public:
    explicit ListingSession(BaseQZWorker& worker)
        : m_worker(worker)
    {
        // If this throws, the destructor does not run, so a session that never opened is not
        // closed.
        m_worker.openSession();
    }
    ~ListingSession()
    {
        if (m_worker.session() != 0) {
            m_worker.closeSession();
        }
    }
    // A copy would close the same session a second time.
    ListingSession(const ListingSession&) = delete;
    ListingSession& operator=(const ListingSession&) = delete;

private:
    BaseQZWorker& m_worker;
};

// A file that cannot be opened gives an empty list. The parsers below then return an empty choice,
// which stands for any token.
std::vector<std::string> readLines(const char* path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Empty both when the pattern is not found and when its group matched nothing; as a serial or
// model, either case means "any".
std::string firstGroup(const std::string& line, const std::regex& pattern)
{
    std::smatch match;
    return std::regex_search(line, match, pattern) ? match[1].str() : std::string();
}

// Every failure of a search is an answer of "no": the user is then asked
// for the OTP.
template <typename Search>
bool answerOrNo(const pam_handle_t* pamh, Search&& search)
{
    // The handlers differ only in what they log: a TokenException gives its bare text, other
    // standard exceptions get a prefix. Each one leads to the false below.
    try {
        return search();
    } catch (const TokenException& e) {
        moduleLog(pamh, LOG_INFO, "%s", e.what());
    } catch (const std::exception& e) {
        moduleLog(pamh, LOG_INFO, "Системное исключение! %s", e.what());
    } catch (...) {
        moduleLog(pamh, LOG_INFO, "Что-то пошло не так!");
    }
    return false;
}

} // namespace

// Only the domain is lower-cased, so its letter case in the profile or in the logon does not
// matter to the comparison of two objects. The user name keeps its case.
TokenObjectFinder::Object::Object(std::string user, const std::string& domain)
    : user(std::move(user))
    , domain(toLower(domain))
{
}

bool TokenObjectFinder::findProfile(const Object& object)
{
    return answerOrNo(pamh(), [&] {
        const std::vector<Object> profiles = getProfiles();
        return std::any_of(profiles.begin(), profiles.end(), [&](const Object& p) { return object == p; });
    });
}

bool TokenObjectFinder::findCert(const Object& object)
{
    return answerOrNo(pamh(), [&] {
        const std::vector<Certificate> certificates = getCertificates();
        return std::any_of(certificates.begin(), certificates.end(),
                           [&](const Certificate& c) { return object == c; });
    });
}

void TokenObjectFinder::chooseToken(const TokenChoice& choice)
{
    // Without a match the worker keeps its fallback slot: the only token,
    // else slot 0.
    findApplet(choice.first, choice.second);
}

// On false, profile is left unchanged and the caller must not use it.
bool TokenObjectFinder::readProfile(CK_OBJECT_HANDLE handle, Object& profile) const
{
    // The values are taken by position, in the order requested: user name first, domain second.
    const std::vector<std::string> values =
        readObjectAttributes(session(), handle, { CKA_DV_USER_NAME, CKA_DV_DOMAIN });
    if (values[0].empty() || values[1].empty()) {
        // One broken profile must not hide the good ones on the same token.
        moduleLog(pamh(), LOG_WARNING, "В %lx слоте пропущен профиль без имени пользователя или домена", slotId());
        return false;
    }
    moduleLog(pamh(), LOG_INFO, "В %lx слоте найден профиль %s@%s", slotId(), escapedForLog(values[0]).c_str(),
              escapedForLog(values[1]).c_str());
    profile = Object(values[0], values[1]);
    return true;
}

std::vector<TokenObjectFinder::Object> TokenObjectFinder::getProfiles()
{
    // The choice must precede the session, which is opened on the worker's chosen slot. Locals go
    // in reverse order, so turn is destroyed before listing closes the session.
    chooseToken(getApletInfoFromPam());
    const ListingSession listing(*this);
    const TokenHold turn = holdToken();
    std::vector<Object> profiles;
    for (const CK_OBJECT_HANDLE handle : findProfileObjects(session())) {
        Object profile;
        if (readProfile(handle, profile)) {
            profiles.push_back(std::move(profile));
        }
    }
    return profiles;
}

std::vector<Certificate> TokenObjectFinder::getCertificates()
{
    chooseToken(getApletInfoFromSssd());
    const ListingSession listing(*this);
    const TokenHold turn = holdToken();
    std::vector<Certificate> certificates;
    for (const CK_OBJECT_HANDLE handle : findCertificateObjects(session())) {
        // The string carries its own length, so zero bytes inside the DER data survive the copy
        // into the vector.
        const std::string value = readObjectAttributes(session(), handle, { CKA_VALUE }).front();
        Certificate certificate(std::vector<char>(value.begin(), value.end()), Certificate::DER);
        // A CA certificate identifies an issuer rather than a user, so it is left out before it
        // can be logged or compared.
        if (certificate.isCaCert()) {
            continue;
        }
        moduleLog(pamh(), LOG_INFO, "В %lx слоте найден сертификат %s %s", slotId(),
                  escapedForLog(certificate.subject()).c_str(), escapedForLog(certificate.altName()).c_str());
        certificates.push_back(std::move(certificate));
    }
    return certificates;
}


std::string TokenObjectFinder::toLower(const std::string& text)
{
    std::string lower = text;
    // The classic locale makes the result independent of the process locale. It changes A to Z
    // only and leaves the bytes of multibyte characters as they are.
    const std::locale& classic = std::locale::classic();
    for (char& c : lower) {
        c = std::tolower(c, classic);
    }
    return lower;
}

TokenObjectFinder::TokenChoice TokenObjectFinder::getApletInfoFromPam()
{
    return apletInfoFromPamLines(readLines(kNetNoPkiService));
}

TokenObjectFinder::TokenChoice TokenObjectFinder::getApletInfoFromSssd()
{
    return apletInfoFromSssdLines(readLines(kSssdConf));
}

TokenObjectFinder::TokenChoice TokenObjectFinder::apletInfoFromPamLines(const std::vector<std::string>& lines)
{
    // The first line that names the module decides; later ones are not looked at.
    const auto moduleLine = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("pam_qz_nopki.so") != std::string::npos;
    });
    if (moduleLine == lines.end()) {
        return TokenChoice();
    }
    // The words of the line as the module's own argument parser reads them.
    params_st params;
    std::istringstream words(*moduleLine);
    std::string word;
    // The words go to the parser one by one, the module's file name among them, so this listing
    // and the module read an argument the same way.
    while (words >> word) {
        apply_applet_argument(params, word);
    }
    return TokenChoice(params.serial, params.model);
}

TokenObjectFinder::TokenChoice TokenObjectFinder::apletInfoFromSssdLines(const std::vector<std::string>& lines)
{
    // The key must start the line or follow white space, so "xp11_uri" does not match. From
    // "p11_uri = pkcs11:serial=12;model=AB" the other two patterns take "12" and "AB", each
    // stopping at the first character that is not a letter, digit or underscore.
    static const std::regex uriLine(R"((\s|^)p11_uri\s*=\s*\w*)");
    static const std::regex serial(R"(serial\s*=\s*(\w*))");
    static const std::regex model(R"(model\s*=\s*(\w*))");
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& text) { return std::regex_search(text, uriLine); });
    if (line == lines.end()) {
        return TokenChoice();
    }
    return TokenChoice(firstGroup(*line, serial), firstGroup(*line, model));
}

bool operator==(const TokenObjectFinder::Object& a, const TokenObjectFinder::Object& b)
{
    // User names must be equal, but one domain may contain the other, so a short "corp" matches
    // "corp.local" whichever side holds it.
    return a.user == b.user
        && (a.domain.find(b.domain) != std::string::npos || b.domain.find(a.domain) != std::string::npos);
}

bool operator==(const TokenObjectFinder::Object& object, const Certificate& certificate)
{
    const std::string userAtDomain = object.user + "@" + object.domain;
    const std::string& altName = certificate.altName();
    if (certificate.subject() == object.user && altName == userAtDomain) {
        return true;
    }
    const std::size_t at = altName.find('@');
    return at != std::string::npos && altName.substr(0, at) == object.user && altName == userAtDomain;
}
