/*
 * Turns the arguments of one call into a params_st that starts from its defaults. Flags are
 * matched as whole words, while an "applet=" value goes through one helper that splits it into
 * serial and model. The single-argument function uses the same helper, so both read such a value
 * alike. Later arguments overwrite what earlier ones set.
 */
#include "module_args.h"

#include <cstring>
#include <map>

namespace {

const char kAppletPrefix[] = "applet=";
const std::size_t kAppletPrefixLength = sizeof(kAppletPrefix) - 1;

void applyAppletValue(params_st& params, const std::string& value)
{
    if (value.empty() || value == "-1") {
        return;
    }
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) {
        const std::string model = fullModelName(value);
        // A text the table changes is a model: "Gost" sets model to "Stellon GOST". One that comes
        // back as it went in is stored as the serial.
        if (model == value) {
            params.serial = value;
        } else {
            params.model = model;
        }
        return;
    }
    // "0A12:Gost2" gives serial "0A12" and model "Orvane GOST 2.0".
    params.serial = value.substr(0, colon);
    params.model = fullModelName(value.substr(colon + 1));
}

} // namespace

std::string fullModelName(const std::string& shortName)
{
    static const std::map<std::string, std::string> models = {
        { "Lumen", "Orvane Lumen" },
        { "Gost", "Stellon GOST" },
        { "Gost2", "Orvane GOST 2.0" },
        { "ProJava", "PRO" },
        { "DataStore", "Orvane DS" },
        { "FKH", "FKH" },
        { "WebKey", "Orvane WebKey" },
    };
    const auto it = models.find(shortName);
    return it == models.end() ? shortName : it->second;
}

void apply_applet_argument(params_st& params, const std::string& argument)
{
    // compare() clamps to the argument's length, so a shorter one simply differs.
    if (argument.compare(0, kAppletPrefixLength, kAppletPrefix) == 0) {
        applyAppletValue(params, argument.substr(kAppletPrefixLength));
    }
}

params_st parse_args(int argc, const char** argv)
{
    params_st params;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        if (std::strcmp(arg, "debug") == 0) {
            params.debug = true;
        } else if (std::strncmp(arg, kAppletPrefix, kAppletPrefixLength) == 0) {
            applyAppletValue(params, arg + kAppletPrefixLength);
        } else if (std::strcmp(arg, "net_auth") == 0) {
            params.net_auth = true;
        } else if (std::strcmp(arg, "has_cert") == 0) {
            params.has_cert = true;
        }
    }
    return params;
}
