#pragma once

#include <string>

// The module arguments of a PAM service file line.
struct params_st
{
    std::string serial;
    std::string model;
    bool debug = false;
    bool net_auth = false;
    bool has_cert = false;
};

// The record of one call's arguments, parsed afresh from them.
params_st parse_args(int argc, const char** argv);

// Applies one module argument to a record of its own when it is an
// "applet=" argument, by the rules of parse_args; others are ignored.
void apply_applet_argument(params_st& params, const std::string& argument);

// The token model label for a short model name; any other text comes back
// unchanged.
std::string fullModelName(const std::string& shortName);
