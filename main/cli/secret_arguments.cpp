/*
 * Walks the argument list and overwrites secret values in place with asterisks. Both spellings are
 * covered: "--pin=1234" becomes "--pin=****", and after a bare "--pin" the next argument is
 * blanked.
 */
#include "secret_arguments.h"

#include <cstring>

namespace {

const char* const kSecretOptions[] = { "--pin", "--password" };

void blank(char* text)
{
    // The length and the terminating null stay as they were, so no argument boundary moves.
    std::memset(text, '*', std::strlen(text));
}

// The value part of "--option=value", or null.
char* inlineValue(char* argument)
{
    for (const char* option : kSecretOptions) {
        const std::size_t length = std::strlen(option);
        // The '=' test keeps a longer option that merely begins with a secret name from matching.
        if (std::strncmp(argument, option, length) == 0 && argument[length] == '=')
            return argument + length + 1;
    }
    return nullptr;
}

bool isSecretOption(const char* argument)
{
    for (const char* option : kSecretOptions) {
        if (std::strcmp(argument, option) == 0)
            return true;
    }
    return false;
}

} // namespace

void hideSecretArguments(int argc, char** argv)
{
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        // Everything after "--" is a positional argument, not an option.
        if (std::strcmp(argv[i], "--") == 0)
            return;
        if (char* value = inlineValue(argv[i])) {
            blank(value);
        } else if (isSecretOption(argv[i]) && i + 1 < argc && argv[i + 1] != nullptr) {
            blank(argv[i + 1]);
            ++i;
        }
    }
}
