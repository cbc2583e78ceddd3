/*
 * Runs a scripted HTTP server as a Python child process and exchanges data with it through files
 * in a temporary directory. The constructor writes an empty script, starts the child and blocks
 * until it reports its port on standard output. From then on script() replaces the replies, and
 * requests() reads back what has arrived. The static reply builders only put together JSON for the
 * script and touch no server.
 */
#include "fake_otp_server.h"

#include "temp_dir.h"

#include <json/reader.h>
#include <json/writer.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Reads byte by byte so as to stop right at the newline. If the child ends early, read returns 0
// and the text so far, perhaps none, is returned.
std::string readFirstLine(int fd)
{
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

// The text goes to a second file in the same directory, which then takes the old one's place by
// rename. A reader sees either the old script or the new one, not half of one.
void writeFileAtomically(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".new";
    {
        // The inner block closes the stream, and so flushes it, before the rename.
        std::ofstream out(temporary, std::ios::trunc);
        out << text;
        if (!out) {
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        throw std::runtime_error("cannot replace " + path);
    }
}

// Debian's interpreter by its path: a per-user launcher found first on PATH
// costs seconds per start.
const char* const kPython = "/usr/bin/python3";

} // namespace

Json::Value parseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        return Json::Value();
    }
    return value;
}

FakeOtpServer::FakeOtpServer(const Options& options)
    : m_dir("dv-otp-server")
{
    script(Json::Value(Json::objectValue));
    std::vector<std::string> argv = { kPython,   DV_FAKE_OTP_SERVER, "--script", m_dir.path() + "/script.json",
                                      "--log",    m_dir.path() + "/requests.jsonl", "--api-path", options.apiPath };
    if (!options.certificate.empty()) {
        argv.insert(argv.end(), { "--cert", options.certificate, "--key", options.key });
    }
    std::vector<char*> args;
    // The pointers lead into the strings of argv, which must not change from here until the spawn.
    // The null pointer added after the loop ends the list.
    for (std::string& a : argv) {
        args.push_back(&a[0]);
    }
    args.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = posix_spawn(&m_pid, kPython, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end before it reads. Otherwise a child that died without a
    // word would leave the read waiting for ever, as the pipe would never reach its end.
    close(out[1]);
    const std::string line = spawned == 0 ? readFirstLine(out[0]) : std::string();
    close(out[0]);
    if (spawned != 0 || line.compare(0, 5, "PORT ") != 0) {
        throw std::runtime_error("the fake authentication server did not start");
    }
    // A line "PORT 40123" gives 40123.
    m_port = std::stoi(line.substr(5));
}

FakeOtpServer::~FakeOtpServer()
{
    // The check matters: kill with -1, the initial value of m_pid, would signal every process the
    // caller may signal.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        // Reaps the child, so that no zombie remains.
        waitpid(m_pid, nullptr, 0);
    }
}

void FakeOtpServer::script(const Json::Value& replies) const
{
    Json::StreamWriterBuilder builder;
    writeFileAtomically(m_dir.path() + "/script.json", Json::writeString(builder, replies));
}

std::vector<OtpServerRequest> FakeOtpServer::requests() const
{
    // The log is read from its start on each call, so the list covers everything since the server
    // started; compare counts to single out one logon.
    std::vector<OtpServerRequest> requests;
    std::ifstream log(m_dir.path() + "/requests.jsonl");
    std::string line;
    while (std::getline(log, line)) {
        // A line that does not parse gives a null value, whose fields read as empty strings, so it
        // still counts as a request.
        const Json::Value record = parseJson(line);
        OtpServerRequest request;
        request.method = record["method"].asString();
        request.path = record["path"].asString();
        request.contentType = record["content_type"].asString();
        request.bodyText = record["body"].asString();
        request.body = parseJson(request.bodyText);
        requests.push_back(request);
    }
    return requests;
}

std::vector<std::string> FakeOtpServer::paths() const
{
    std::vector<std::string> paths;
    for (const OtpServerRequest& request : requests()) {
        paths.push_back(request.path);
    }
    return paths;
}

Json::Value FakeOtpServer::json(const Json::Value& body, int status)
{
    Json::Value reply;
    reply["status"] = status;
    reply["json"] = body;
    return reply;
}

Json::Value FakeOtpServer::result(int result, const std::string& errorId, const std::string& error)
{
    Json::Value body;
    body["Result"] = result;
    // An empty text leaves the field out of the reply altogether, where an empty string would
    // still be sent as a value.
    if (!errorId.empty()) {
        body["ErrorId"] = errorId;
    }
    if (!error.empty()) {
        body["Error"] = error;
    }
    return json(body);
}

Json::Value FakeOtpServer::raw(const std::string& text, int status)
{
    Json::Value reply;
    reply["status"] = status;
    reply["raw"] = text;
    return reply;
}

Json::Value FakeOtpServer::delayed(double seconds, const Json::Value& reply)
{
    // Works on a copy of any other reply form, for example delayed(2, result(0)).
    Json::Value delayedReply = reply;
    delayedReply["delay"] = seconds;
    return delayedReply;
}

Json::Value FakeOtpServer::silent()
{
    Json::Value reply;
    reply["silent"] = true;
    return reply;
}

Json::Value FakeOtpServer::closed()
{
    Json::Value reply;
    reply["close"] = true;
    return reply;
}

int FakeOtpServer::unusedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in address is still 0, so the kernel picks a free one and getsockname reads it
    // back. The socket never listens.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}
