/*
 * Posts JSON to the authentication server through libcurl and parses the JSON that comes back.
 * post() and postWaitingForUser() differ only in their time limits; both run postWithin(), which
 * serialises the body, sets up a new curl handle with configure(), gathers the reply through
 * otpCurlWriteCallback() and passes it to parseReply(). Its failures are logged and returned as an
 * outcome. OtpReply::fromJson() is a separate step for the caller and reports a malformed reply by
 * throwing.
 */
#include "otp_client.h"

#include "module_log.h"
#include "secret_string.h"

#include <curl/curl.h>
#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <stdexcept>

// The total covers the connect phase too: an ordinary request that took 4 seconds to connect has
// 11 left for the rest.
const OtpTimeouts kOtpRequestTimeouts = { 5000, 15000 };
const OtpTimeouts kOtpPushTimeouts = { 5000, 90000 };

namespace {

struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

struct ReplyBuffer
{
    std::string text;
};

// libcurl may deliver one reply in many pieces, so each call appends to what the earlier ones
// left.
std::size_t otpCurlWriteCallback(char* data, std::size_t size, std::size_t count, void* userData)
{
    ReplyBuffer& reply = *static_cast<ReplyBuffer*>(userData);
    const std::size_t bytes = size * count;
    // The stored text never exceeds the limit, so the subtraction cannot wrap. With 1048000 bytes
    // held, a piece of 576 still fits and one of 577 ends the transfer.
    if (bytes > OtpClient::kMaxReplySize - reply.text.size()) {
        // A short count makes libcurl end the transfer with a write error.
        return 0;
    }
    reply.text.append(data, bytes);
    return bytes;
}

// Wipes the serialised body when the request is done: it may carry a code.
class WipedText
{
public:
    explicit WipedText(std::string text)
        : m_text(std::move(text))
    {
    }
    // For an empty text, &m_text[0] is the terminating NUL and the size is 0, so the call stays
    // within bounds.
    ~WipedText() { wipeMemory(&m_text[0], m_text.size()); }
    WipedText(const WipedText&) = delete;
    WipedText& operator=(const WipedText&) = delete;
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

std::string serialize(const Json::Value& body)
{
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, body);
}

// Everything that shapes the request is set here and nothing is left to the
// environment of the calling process: no proxy from http_proxy and the like,
// no other protocol than HTTP and HTTPS, peer verification on, no signals
// (the host process owns them) and hard limits on time.
bool configure(CURL* curl, const std::string& url, const std::string& payload, curl_slist* headers,
               ReplyBuffer& reply, const OtpTimeouts& timeouts, char* errorBuffer)
{
    // The chain stops at the first option libcurl refuses, and the caller then sends nothing.
    // libcurl copies the URL but keeps only pointers to the payload, the header list, the reply
    // and the error buffer, so these must outlive the transfer.
    return curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "POST") == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str()) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size())) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, otpCurlWriteCallback) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeouts.totalMs) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
}

bool parseReply(const pam_handle_t* pamh, const std::string& text, Json::Value& reply)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &reply, &errors)) {
        // The parser's report quotes the reply and runs over several lines.
        moduleLog(pamh, LOG_ERR, "[Error] Не удалось обработать тело запрос, текст ошибки %s",
                  escapedForLog(errors).c_str());
        return false;
    }
    return true;
}

// The failures that say the server cannot be reached in time, as opposed to
// a server that answered badly.
bool isUnreachable(CURLcode rc)
{
    // libcurl has one timeout code for both limits, so a server that accepted the connection but
    // was too slow to answer counts as unreachable as well.
    return rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_COULDNT_RESOLVE_HOST;
}

std::string memberText(const Json::Value& reply, const char* name)
{
    // An absent or null member gives an empty text and a number is converted to text, while an
    // array or object makes asString() throw.
    return reply.get(name, "").asString();
}

} // namespace

bool ensureCurlInitialized()
{
    // A local static is initialised once, with concurrent callers waiting for it. A failure is
    // remembered as well: later calls return false without trying again.
    static const bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialized;
}

OtpReply OtpReply::fromJson(const Json::Value& reply)
{
    if (!reply.isObject()) {
        throw std::runtime_error("Ответ OTP сервера не является объектом JSON");
    }
    OtpReply parsed;
    const Json::Value& result = reply["Result"];
    // An absent Result reads as null and keeps the default 0, so callers cannot tell it from a
    // Result of 0 that was sent.
    if (!result.isNull()) {
        // A boolean or a text is no result code, whatever it would convert to.
        if (!result.isInt()) {
            throw std::runtime_error("Поле Result ответа OTP сервера не является целым числом");
        }
        // isInt() has also ruled out numbers beyond the range of int, so this conversion cannot
        // fail.
        parsed.result = result.asInt();
    }
    parsed.errorId = memberText(reply, "ErrorId");
    parsed.error = memberText(reply, "Error");
    parsed.response = memberText(reply, "Response");
    return parsed;
}

// The settings are held by reference: they must outlive the client, and a value changed later
// shows up in the next URL.
OtpClient::OtpClient(const pam_handle_t* pamh, const OtpSettings& settings, OtpTimeouts timeouts,
                     OtpTimeouts pushTimeouts)
    : m_pamh(pamh)
    , m_settings(settings)
    , m_timeouts(timeouts)
    , m_pushTimeouts(pushTimeouts)
{
}

// No slash is added between the parts: the path /api and the endpoint /Authenticate join to
// /api/Authenticate, so each has to bring its own.
std::string OtpClient::url(const std::string& endpoint) const
{
    return m_settings.value("protocol") + "://" + m_settings.value("host") + ":" + m_settings.value("port")
        + m_settings.value("currentPathToApiEndpoint") + endpoint;
}

bool OtpClient::post(const std::string& endpoint, const Json::Value& body, Json::Value& reply) const
{
    return postWithin(endpoint, body, reply, m_timeouts) == OtpPostOutcome::Answered;
}

bool OtpClient::postWaitingForUser(const std::string& endpoint, const Json::Value& body, Json::Value& reply) const
{
    return postWithin(endpoint, body, reply, m_pushTimeouts) == OtpPostOutcome::Answered;
}

OtpPostOutcome OtpClient::postWithin(const std::string& endpoint, const Json::Value& body, Json::Value& reply,
                                     const OtpTimeouts& timeouts) const
{
    // This text, the payload, the headers and both buffers are locals of this function because
    // curl_easy_perform() still uses what configure() pointed the handle to.
    const std::string target = url(endpoint);
    const WipedText payload(serialize(body));
    CurlHandle curl(ensureCurlInitialized() ? curl_easy_init() : nullptr);
    if (!curl) {
        moduleLog(m_pamh, LOG_ERR, "[Error] Не удалось инициализировать curl");
        return OtpPostOutcome::Failed;
    }
    HeaderList headers(curl_slist_append(nullptr, "Content-type: application/json"));
    ReplyBuffer received;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!headers || !configure(curl.get(), target, payload.text(), headers.get(), received, timeouts, errorBuffer)) {
        moduleLog(m_pamh, LOG_ERR, "[Error] Не удалось инициализировать curl");
        return OtpPostOutcome::Failed;
    }

    const CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
        // libcurl does not write a detailed text for every failure. The buffer starts zeroed, so
        // an empty first byte means that only the general text for the code is available.
        const char* text = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(rc);
        // libcurl's text may quote what the server sent.
        moduleLog(m_pamh, LOG_ERR, "[Error] Не удалось выполнить запрос к %s, текст ошибки %s", target.c_str(),
                  escapedForLog(text).c_str());
        return isUnreachable(rc) ? OtpPostOutcome::Unreachable : OtpPostOutcome::Failed;
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // The handle is no longer needed once the status is read; its connection closes here, before
    // the reply is parsed.
    curl.reset();
    moduleLog(m_pamh, LOG_INFO, "[Info] otp requset endpoint: %s", target.c_str());
    // A finished transfer says nothing about the HTTP status, so a 404 or 500 arrives here too.
    // Redirects are not followed, which makes a 302 a failure as well.
    if (status != 200) {
        moduleLog(m_pamh, LOG_ERR, "[Error] Получен ответ с кодом ошибки %ld", status);
        return OtpPostOutcome::Failed;
    }
    return parseReply(m_pamh, received.text, reply) ? OtpPostOutcome::Answered : OtpPostOutcome::Failed;
}
