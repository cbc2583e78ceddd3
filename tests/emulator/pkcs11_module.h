// A PKCS#11 module loaded with dlopen and reached through C_GetFunctionList,
// as any consumer reaches it; the vendor calls, when present, by name.
#pragma once

#include "qz_pkcs11_ext.h"

#include <string>

class Pkcs11Module {
public:
    explicit Pkcs11Module(const std::string& path); // throws std::runtime_error
    ~Pkcs11Module();
    Pkcs11Module(const Pkcs11Module&) = delete;
    Pkcs11Module& operator=(const Pkcs11Module&) = delete;

    CK_FUNCTION_LIST_PTR operator->() const { return functions_; }
    CK_FUNCTION_LIST_PTR functions() const { return functions_; }

    // A vendor entry point, or nullptr when the module has none.
    template <typename F>
    F vendor(const char* name) const
    {
        return reinterpret_cast<F>(symbol(name));
    }

private:
    void* symbol(const char* name) const;

    void* handle_ = nullptr;
    CK_FUNCTION_LIST_PTR functions_ = nullptr;
};
