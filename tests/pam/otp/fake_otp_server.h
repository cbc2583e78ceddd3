#pragma once

#include "temp_dir.h"

#include <json/value.h>

#include <string>
#include <sys/types.h>
#include <vector>

// One request the fake authentication server received.
struct OtpServerRequest
{
    std::string method;
    std::string path;
    std::string contentType;
    std::string bodyText;
    Json::Value body; // the body parsed as JSON (null when it is none)
};

// The fake authentication server (fake_otp_server.py) in a child process,
// on 127.0.0.1 and a free port, stopped on destruction.
class FakeOtpServer
{
public:
    struct Options
    {
        std::string apiPath;
        std::string certificate; // HTTPS when set, with its key
        std::string key;
    };

    explicit FakeOtpServer(const Options& options = Options());
    ~FakeOtpServer();
    FakeOtpServer(const FakeOtpServer&) = delete;
    FakeOtpServer& operator=(const FakeOtpServer&) = delete;

    int port() const { return m_port; }

    // Replaces the script: endpoint -> reply or list of replies in turn.
    void script(const Json::Value& replies) const;
    std::vector<OtpServerRequest> requests() const;
    std::vector<std::string> paths() const;

    // Reply forms of the script.
    static Json::Value json(const Json::Value& body, int status = 200);
    static Json::Value result(int result, const std::string& errorId = std::string(),
                              const std::string& error = std::string());
    static Json::Value raw(const std::string& text, int status = 200);
    static Json::Value delayed(double seconds, const Json::Value& reply);
    static Json::Value silent();
    static Json::Value closed();

    // A port on 127.0.0.1 where nothing listens.
    static int unusedPort();

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};

// The TLS material of make_test_tls.sh, made once per test program (with
// the other certificates of these tests, so that the server alone needs no
// command runner).
struct TestTls
{
    static const TestTls& get();
    std::string dir;
    std::string trustedCa() const { return dir + "/trusted-ca.pem"; }
    std::string trustedCertificate() const { return dir + "/trusted-server.pem"; }
    std::string trustedKey() const { return dir + "/trusted-server.key"; }
    std::string untrustedCa() const { return dir + "/untrusted-ca.pem"; }
    std::string untrustedCertificate() const { return dir + "/untrusted-server.pem"; }
    std::string untrustedKey() const { return dir + "/untrusted-server.key"; }
};

// Parses JSON text; null when it is none.
Json::Value parseJson(const std::string& text);
