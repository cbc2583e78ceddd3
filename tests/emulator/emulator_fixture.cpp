/*
 * Turns owned C++ values into PKCS#11 calls and checks their return codes, so that a test body can
 * read as a list of expectations. Attribute lists become CK_ATTRIBUTE arrays that point into those
 * lists, and the session helpers pass the arrays to the module. The loaded module is shared by the
 * tests of the program, while the store and the initialised flag belong to one test. SetUp has to
 * create the store first; opening a session then initialises the library if that has not happened
 * yet.
 */
#include "emulator_fixture.h"

#include <cstring>

Attr Attr::ulong(CK_ATTRIBUTE_TYPE t, CK_ULONG v)
{
    return {t, std::string(reinterpret_cast<const char*>(&v), sizeof v)};
}

Attr Attr::flag(CK_ATTRIBUTE_TYPE t, bool v)
{
    return {t, std::string(1, v ? '\1' : '\0')};
}

std::vector<CK_ATTRIBUTE> rawTemplate(std::vector<Attr>& attrs)
{
    std::vector<CK_ATTRIBUTE> out;
    // The entries point into the strings of attrs, so changing or resizing the list afterwards
    // leaves them dangling. An empty value becomes a null pointer with length 0.
    for (Attr& a : attrs)
        out.push_back({a.type, a.value.empty() ? nullptr : a.value.data(), a.value.size()});
    return out;
}

std::vector<Attr> profileTemplate(const std::string& user, const std::string& domain)
{
    // Six 8-byte integers, year first, stored as their raw 48 bytes.
    const long long date[6] = {2025, 3, 3, 9, 5, 7};
    const std::string dateBytes(reinterpret_cast<const char*>(date), sizeof date);
    return {Attr::ulong(CKA_CLASS, CKO_DV_PROFILE),
            Attr::flag(CKA_TOKEN, true),
            Attr::text(CKA_DV_USER_NAME, user),
            Attr::text(CKA_DV_DOMAIN, domain),
            Attr::flag(CKA_DV_FLAG, false),
            Attr::ulong(CKA_DV_PASSWORD_TYPE, QZ_PASSWORD_TYPE_MANUAL),
            Attr::text(CKA_DV_CREATED_DATE, dateBytes),
            Attr::text(CKA_DV_MODIFIED_DATE, dateBytes),
            Attr::text(CKA_DV_PROFILE_ID, "{0f8fad5b-d9cb-469f-a165-70867728950e}")};
}

std::string trimmed(const unsigned char* field, size_t size)
{
    std::string s(reinterpret_cast<const char*>(field), size);
    // A field of blanks alone gives an empty string; for "ab  " the last non-blank is at index 1,
    // so two characters are kept.
    const size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

Pkcs11Module& EmulatorTest::module()
{
    static Pkcs11Module loaded(EmulatorStore::libraryPath());
    return loaded;
}

void EmulatorTest::SetUp()
{
    store = std::make_unique<EmulatorStore>();
}

void EmulatorTest::TearDown()
{
    // Finalising comes before the store is destroyed, and is skipped when the test never
    // initialised the library.
    if (initialized)
        p11()->C_Finalize(nullptr);
    store.reset();
}

void EmulatorTest::init()
{
    if (!initialized) {
        // A failed assertion leaves just this function, with the flag still false; open() would
        // carry on to C_OpenSession.
        ASSERT_EQ(p11()->C_Initialize(nullptr), CKR_OK);
        initialized = true;
    }
}

CK_SESSION_HANDLE EmulatorTest::open(CK_SLOT_ID slot, bool rw)
{
    init();
    CK_SESSION_HANDLE s = 0;
    EXPECT_EQ(p11()->C_OpenSession(slot, CKF_SERIAL_SESSION | (rw ? CKF_RW_SESSION : 0), nullptr, nullptr, &s),
              CKR_OK);
    return s;
}

CK_RV EmulatorTest::loginRv(CK_SESSION_HANDLE s, CK_USER_TYPE user, const std::string& pin)
{
    std::string copy = pin;
    return p11()->C_Login(s, user, reinterpret_cast<CK_UTF8CHAR_PTR>(copy.data()), copy.size());
}

void EmulatorTest::login(CK_SESSION_HANDLE s, CK_USER_TYPE user, const std::string& pin)
{
    ASSERT_EQ(loginRv(s, user, pin), CKR_OK);
}

CK_RV EmulatorTest::createRv(CK_SESSION_HANDLE s, std::vector<Attr> attrs, CK_OBJECT_HANDLE* out)
{
    std::vector<CK_ATTRIBUTE> raw = rawTemplate(attrs);
    CK_OBJECT_HANDLE handle = 0;
    const CK_RV rv = p11()->C_CreateObject(s, raw.data(), raw.size(), &handle);
    // The handle is passed on even when creation fails, so a caller can check that it stayed 0.
    if (out)
        *out = handle;
    return rv;
}

CK_OBJECT_HANDLE EmulatorTest::create(CK_SESSION_HANDLE s, std::vector<Attr> attrs)
{
    CK_OBJECT_HANDLE handle = 0;
    EXPECT_EQ(createRv(s, std::move(attrs), &handle), CKR_OK);
    return handle;
}

std::vector<CK_OBJECT_HANDLE> EmulatorTest::find(CK_SESSION_HANDLE s, std::vector<Attr> attrs)
{
    std::vector<CK_ATTRIBUTE> raw = rawTemplate(attrs);
    EXPECT_EQ(p11()->C_FindObjectsInit(s, raw.data(), raw.size()), CKR_OK);
    // One call fetches at most 1000 handles; n then cuts the vector to those really returned.
    std::vector<CK_OBJECT_HANDLE> found(1000);
    CK_ULONG n = 0;
    EXPECT_EQ(p11()->C_FindObjects(s, found.data(), found.size(), &n), CKR_OK);
    EXPECT_EQ(p11()->C_FindObjectsFinal(s), CKR_OK);
    found.resize(n);
    return found;
}

std::string EmulatorTest::attribute(CK_SESSION_HANDLE s, CK_OBJECT_HANDLE o, CK_ATTRIBUTE_TYPE type)
{
    // The first call has no buffer and asks for the length; the second fills a string of exactly
    // that size.
    CK_ATTRIBUTE a{type, nullptr, 0};
    EXPECT_EQ(p11()->C_GetAttributeValue(s, o, &a, 1), CKR_OK);
    std::string value(a.ulValueLen, '\0');
    a.pValue = value.data();
    EXPECT_EQ(p11()->C_GetAttributeValue(s, o, &a, 1), CKR_OK);
    return value;
}

CK_TOKEN_INFO EmulatorTest::tokenInfo(CK_SLOT_ID slot)
{
    CK_TOKEN_INFO info{};
    EXPECT_EQ(p11()->C_GetTokenInfo(slot, &info), CKR_OK);
    return info;
}
