#pragma once

#include <string>

// The machine's host name after its first '.', case kept; empty when the
// name has no '.'.
std::string otpHostDomain();

// The user as the authentication server knows it: the host domain, a
// backslash and the PAM user name.
std::string otpServerUserName(const std::string& user);

// What the PUSH request tells the server about this machine: the host name
// and its first network address, each followed by a line end and joined by
// ';'. Read from the system directly, never through a shell or a program
// found on the caller's PATH.
std::string otpMetadata();

// The first address of the machine's up, non-loopback interfaces (IPv4 and
// IPv6, link-local IPv6 left out), in the interfaces' order; empty when none.
std::string firstHostAddress();
