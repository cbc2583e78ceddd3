/*
 * Loads a PKCS#11 library and fetches its function list. The destructor unloads the library, so no
 * function pointer taken from the object may be used after it.
 */
#include "pkcs11_module.h"

#include <dlfcn.h>

#include <stdexcept>

Pkcs11Module::Pkcs11Module(const std::string& path)
{
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error(std::string("dlopen: ") + dlerror());
    auto getList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(handle_, "C_GetFunctionList"));
    if (!getList || getList(&functions_) != CKR_OK || !functions_) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        dlclose(handle_);
        throw std::runtime_error("no C_GetFunctionList in " + path);
    }
}

Pkcs11Module::~Pkcs11Module()
{
    dlclose(handle_);
}

void* Pkcs11Module::symbol(const char* name) const
{
    return dlsym(handle_, name);
}
