#include "account_password.h"

#include <crypt.h>
#include <shadow.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The account's password hash; empty when there is none to be had.
SecretString shadowHash(const std::string& account)
{
    std::vector<char> buffer(16384);
    spwd entry {};
    spwd* found = nullptr;
    if (getspnam_r(account.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->sp_pwdp == nullptr) {
        wipeMemory(buffer.data(), buffer.size());
        return SecretString();
    }
    const char* hash = found->sp_pwdp;
    while (*hash == '!') {
        ++hash;
    }
    SecretString result(hash);
    wipeMemory(buffer.data(), buffer.size());
    return result;
}

} // namespace

AccountPassword checkAccountPassword(const std::string& account, const SecretString& password)
{
    const SecretString hash = shadowHash(account);
    // Only a crypt(3) hash ("$id$...") or a DES one can match anything;
    // "*", "x" and an empty field never do.
    if (hash.size() < 13) {
        return AccountPassword::Unknown;
    }
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* computed = crypt_r(password.c_str(), hash.c_str(), data.get());
    const bool matches = computed != nullptr && computed[0] != '*' && std::strlen(computed) == hash.size()
        && std::memcmp(computed, hash.data(), hash.size()) == 0;
    wipeMemory(data.get(), sizeof(crypt_data));
    return matches ? AccountPassword::Matches : AccountPassword::Differs;
}
