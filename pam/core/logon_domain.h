#pragma once

#include <string>

// The text after the first separator; empty when there is none or nothing
// follows it.
std::string get_domain_from(const std::string& text, char separator);

// The domain of a logon: the user's "@" part when it has one, else the host's
// part after its first dot, else the host itself (lower-cased parts).
std::string get_domain(const std::string& user, const std::string& host);
