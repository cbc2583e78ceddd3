// Shared fixture of the emulator's unit tests: a private store and the
// library loaded once per test program, initialised per test.
#pragma once

#include "emulator_store.h"
#include "pkcs11_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A template attribute that owns its value.
struct Attr {
    CK_ATTRIBUTE_TYPE type;
    std::string value;

    static Attr ulong(CK_ATTRIBUTE_TYPE t, CK_ULONG v);
    static Attr flag(CK_ATTRIBUTE_TYPE t, bool v);
    static Attr text(CK_ATTRIBUTE_TYPE t, const std::string& v) { return {t, v}; }
};

// Builds the CK_ATTRIBUTE array over a list of Attr (which must outlive it).
std::vector<CK_ATTRIBUTE> rawTemplate(std::vector<Attr>& attrs);

// The nine attributes of a logon profile as the configurator writes them.
std::vector<Attr> profileTemplate(const std::string& user, const std::string& domain);

std::string trimmed(const unsigned char* field, size_t size);

class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static Pkcs11Module& module();
    CK_FUNCTION_LIST_PTR p11() const { return module().functions(); }

    void init();
    CK_SESSION_HANDLE open(CK_SLOT_ID slot, bool rw = true);
    void login(CK_SESSION_HANDLE s, CK_USER_TYPE user, const std::string& pin);
    CK_RV loginRv(CK_SESSION_HANDLE s, CK_USER_TYPE user, const std::string& pin);
    CK_OBJECT_HANDLE create(CK_SESSION_HANDLE s, std::vector<Attr> attrs);
    CK_RV createRv(CK_SESSION_HANDLE s, std::vector<Attr> attrs, CK_OBJECT_HANDLE* out = nullptr);
    std::vector<CK_OBJECT_HANDLE> find(CK_SESSION_HANDLE s, std::vector<Attr> attrs);
    std::string attribute(CK_SESSION_HANDLE s, CK_OBJECT_HANDLE o, CK_ATTRIBUTE_TYPE type);
    CK_TOKEN_INFO tokenInfo(CK_SLOT_ID slot);

    std::unique_ptr<EmulatorStore> store;
    bool initialized = false;
};

inline const std::string kUserPin = "12345678";
inline const std::string kSoPin = "87654321";
