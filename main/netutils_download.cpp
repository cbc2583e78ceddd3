#include "netutils.h"

#include "netutils_internal.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <curl/curl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// libcurl's global set-up is not safe to race with other threads' first
// handles, and downloads run on pool threads.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One download across its hops. Only the current answer's body is held, and
// at most up to the cap: the file is written once the answer is complete.
struct Transfer {
    const DownloadLimits& limits;
    QElapsedTimer clock;
    QByteArray body;
    qint64 received = 0;
    int requests = 0;
    bool oversized = false;
    bool cancelled = false;
    bool pastDeadline = false;
};

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const std::size_t bytes = size * count;
    transfer->received += static_cast<qint64>(bytes);
    if (transfer->body.size() + static_cast<qint64>(bytes) > transfer->limits.maxBytes) {
        // A short count ends the transfer at once, whatever the framing:
        // a chunked answer announces no length to refuse in advance.
        transfer->oversized = true;
        return 0;
    }
    transfer->body.append(data, static_cast<int>(bytes));
    return bytes;
}

// Called by libcurl at least once a second, also while nothing arrives.
int checkProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(userData);
    if (transfer->limits.cancelled && transfer->limits.cancelled->load()) {
        transfer->cancelled = true;
        return 1;
    }
    if (transfer->clock.hasExpired(transfer->limits.deadlineMsecs)) {
        transfer->pastDeadline = true;
        return 1;
    }
    return 0;
}

DownloadResult failure(int code, const QString& message)
{
    return { code, message };
}

QString timeoutText(const DownloadLimits& limits)
{
    return NetUtils::tr("Сервер не ответил полностью за %1 с").arg(limits.deadlineMsecs / 1000.0);
}

struct Answer {
    long status = 0;
    QUrl redirect;
    QByteArray body;
};

bool setUp(CURL* curl, const QUrl& url, Transfer& transfer, char* errorText)
{
    const long remaining = std::max<long>(1, transfer.limits.deadlineMsecs - static_cast<long>(transfer.clock.elapsed()));
    const QByteArray address = url.toEncoded();
    // Redirects are judged here, hop by hop; only http and https are ever
    // spoken, and no proxy of the environment sees a trust anchor go by.
    return curl_easy_setopt(curl, CURLOPT_URL, address.constData()) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK
        // The system's trusted CAs: the bundle libcurl was built with and
        // OpenSSL's hashed directory, where a domain's CA is often added.
        && curl_easy_setopt(curl, CURLOPT_CAPATH, X509_get_default_cert_dir()) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remaining) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.limits.maxBytes)) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, takeBody) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkProgress) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK;
}

DownloadResult transferFailure(const Transfer& transfer, CURLcode code, const char* errorText)
{
    if (transfer.cancelled)
        return failure(ECANCELED, NetUtils::tr("Загрузка отменена"));
    if (transfer.pastDeadline || code == CURLE_OPERATION_TIMEDOUT)
        return failure(ETIMEDOUT, timeoutText(transfer.limits));
    if (transfer.oversized || code == CURLE_FILESIZE_EXCEEDED)
        return failure(EFBIG, NetUtils::tr("Ответ сервера больше %1 КиБ").arg(transfer.limits.maxBytes / 1024));
    const QString detail = errorText[0] != '\0' ? QString::fromLocal8Bit(errorText)
                                                : QString::fromLatin1(curl_easy_strerror(code));
    const int errnoCode = code == CURLE_COULDNT_CONNECT ? ECONNREFUSED
                          : code == CURLE_COULDNT_RESOLVE_HOST ? EHOSTUNREACH
                                                               : EIO;
    return failure(errnoCode, detail);
}

// One request of the download: the answer, or the failure.
DownloadResult request(const QUrl& url, Transfer& transfer, Answer& answer)
{
    initialiseCurlOnce();
    const CurlHandle curl(curl_easy_init());
    if (!curl)
        return failure(ENOMEM, QString::fromLocal8Bit(std::strerror(ENOMEM)));
    char errorText[CURL_ERROR_SIZE] = {};
    transfer.body.clear();
    ++transfer.requests;
    if (!setUp(curl.get(), url, transfer, errorText))
        return failure(EINVAL, QString::fromLatin1(errorText));
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK)
        return transferFailure(transfer, code, errorText);
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    char* location = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
    answer.redirect = location ? QUrl(QString::fromUtf8(location)) : QUrl();
    answer.body = std::move(transfer.body);
    return {};
}

bool sameServer(const QUrl& target, const QUrl& asked)
{
    return target.scheme().compare(asked.scheme(), Qt::CaseInsensitive) == 0
        && target.host().compare(asked.host(), Qt::CaseInsensitive) == 0
        && target.port(asked.scheme() == QLatin1String("https") ? 443 : 80)
               == asked.port(asked.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isHttpUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

DownloadResult writeBody(const QByteArray& body, const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failure(file.error(), file.errorString());
    if (file.write(body) != body.size())
        return failure(file.error(), file.errorString());
    file.close();
    return {};
}

// Follows the redirects within the server asked, up to the limit; the
// answer of the last request, or the failure.
DownloadResult fetch(const QUrl& url, Transfer& transfer, Answer& answer)
{
    QUrl current = url;
    for (int hop = 0;; ++hop) {
        const DownloadResult result = request(current, transfer, answer);
        if (result.code != 0 || answer.status < 300 || answer.status >= 400 || answer.redirect.isEmpty())
            return result;
        if (!sameServer(answer.redirect, url))
            return failure(EXDEV, NetUtils::tr("Перенаправление на другой сервер отклонено: %1").arg(answer.redirect.toString()));
        if (hop == transfer.limits.maxRedirects)
            return failure(ELOOP, NetUtils::tr("Слишком много перенаправлений (больше %1), последнее на %2")
                                      .arg(transfer.limits.maxRedirects)
                                      .arg(answer.redirect.toString()));
        current = answer.redirect;
    }
}

} // namespace

DownloadResult downloadToFile(const QUrl& url, const QString& filePath, const DownloadLimits& limits)
{
    if (!isHttpUrl(url))
        return failure(EINVAL, NetUtils::tr("Адрес должен начинаться с http:// или https:// и называть сервер: %1").arg(url.toString()));
    Transfer transfer { limits, {}, {}, 0, 0, false, false, false };
    transfer.clock.start();
    Answer answer;
    DownloadResult result = fetch(url, transfer, answer);
    if (result.code == 0 && (answer.status < 200 || answer.status >= 300))
        result = failure(EPROTO, NetUtils::tr("Сервер ответил кодом HTTP %1").arg(answer.status));
    if (result.code == 0)
        result = writeBody(answer.body, filePath);
    result.received = transfer.received;
    result.requests = transfer.requests;
    return result;
}
