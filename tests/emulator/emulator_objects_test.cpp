// Objects: the logon profile rules, certificates, searches, memory.
#include "emulator_fixture.h"

#include <openssl/x509.h>

#include <cstring>

namespace {

// Gives each test a token of its own and a read-write session logged in as the user, so the object
// list starts out empty.
class ObjectTest : public EmulatorTest {
protected:
    void SetUp() override
    {
        // The base class creates the store that addToken needs, so it must run first. The memory
        // limit is low enough for the full-token test to reach it within 200 profiles.
        EmulatorTest::SetUp();
        slot = store->addToken({"--total-memory", "8192"});
        session = open(slot);
        login(session, CKU_USER, kUserPin);
    }

    // A profile template with one attribute replaced, added or removed.
    static std::vector<Attr> profileWith(CK_ATTRIBUTE_TYPE type, const std::string* value)
    {
        std::vector<Attr> t = profileTemplate("ivan", "WS1");
        for (auto it = t.begin(); it != t.end(); ++it) {
            if (it->type == type) {
                // A null pointer asks for removal, whereas a pointer to an empty string sets an
                // empty value. Erasing invalidates the iterator, which is why the function returns
                // right after it.
                if (value)
                    it->value = *value;
                else
                    t.erase(it);
                return t;
            }
        }
        // Reached when the template has no such attribute: CKA_CERTIFICATE_TYPE, for example, is
        // appended as a tenth entry. Removing an absent attribute changes nothing.
        if (value)
            t.push_back({type, *value});
        return t;
    }

    CK_SLOT_ID slot = 0;
    CK_SESSION_HANDLE session = 0;
};

TEST_F(ObjectTest, ProfileKeepsItsAttributesAndIsListedWithoutLogin)
{
    const CK_OBJECT_HANDLE profile = create(session, profileTemplate("ivan", "WS1"));
    ASSERT_NE(profile, 0u);
    EXPECT_EQ(attribute(session, profile, CKA_DV_USER_NAME), "ivan");
    EXPECT_EQ(attribute(session, profile, CKA_DV_DOMAIN), "WS1");
    // 36 characters of the identifier plus two braces, with no terminating NUL counted.
    EXPECT_EQ(attribute(session, profile, CKA_DV_PROFILE_ID).size(), 38u);
    EXPECT_EQ(attribute(session, profile, CKA_DV_CREATED_DATE).size(), 48u);
    // Logging out before the search shows that a profile created without CKA_PRIVATE stays visible
    // to a public session.
    ASSERT_EQ(p11()->C_Logout(session), CKR_OK);

    const std::vector<CK_OBJECT_HANDLE> listed
        = find(session, {Attr::ulong(CKA_CLASS, CKO_DV_PROFILE), Attr::flag(CKA_TOKEN, true)});
    EXPECT_EQ(listed, std::vector<CK_OBJECT_HANDLE>{profile});
    // The dump comes from the store's control command instead of the PKCS#11 calls, so it checks
    // what was stored by a second route.
    const std::string dump = store->ctl({"dump"});
    EXPECT_NE(dump.find("class=0x80000001"), std::string::npos);
    EXPECT_NE(dump.find("text=\"ivan\""), std::string::npos);
}

// One deviation from a valid profile and the code it must produce. When remove is set, value is
// ignored. The name becomes part of the test name, so it must be unique and made of characters
// GoogleTest accepts.
struct BadProfile {
    const char* name;
    CK_ATTRIBUTE_TYPE type;
    std::string value;
    bool remove;
    CK_RV expected;
};

class BadProfileTest : public ObjectTest, public ::testing::WithParamInterface<BadProfile> {};

TEST_P(BadProfileTest, IsRefused)
{
    const BadProfile& c = GetParam();
    CK_OBJECT_HANDLE handle = 0;
    EXPECT_EQ(createRv(session, profileWith(c.type, c.remove ? nullptr : &c.value), &handle), c.expected);
    // A refusal must leave no trace: no handle is handed out, and the search that follows finds no
    // profile.
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(find(session, {Attr::ulong(CKA_CLASS, CKO_DV_PROFILE)}).empty());
}

// Differs from the date in the valid template just in the month, so the month alone can cause the
// refusal.
const long long kBadMonth[6] = {2025, 13, 3, 9, 5, 7};

// Values holding NUL bytes need an explicit length, or the string would stop at the first one.
// Several cases carry a plausible value in the wrong width: the four class bytes read as
// 0x80000001 in little-endian order, the class the dump prints, but a CK_ULONG takes eight.
// PasswordTypeThree has the right width and a value out of range instead. IdWithNul is the valid
// 38-character identifier plus one NUL, hence 39. A removed attribute is reported as an incomplete
// template, an empty one as an invalid value.
INSTANTIATE_TEST_SUITE_P(
    Profiles, BadProfileTest,
    ::testing::Values(
        BadProfile{"ClassAsFourBytes", CKA_CLASS, std::string("\x01\x00\x00\x80", 4), false,
                   CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"TokenAsEightBytes", CKA_TOKEN, std::string(8, '\1'), false, CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"SessionProfile", CKA_TOKEN, std::string(1, '\0'), false, CKR_TEMPLATE_INCONSISTENT},
        BadProfile{"PasswordTypeAsInt", CKA_DV_PASSWORD_TYPE, std::string("\x01\x00\x00\x00", 4), false,
                   CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"PasswordTypeThree", CKA_DV_PASSWORD_TYPE, std::string("\x03\0\0\0\0\0\0\0", 8), false,
                   CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"FlagAsUlong", CKA_DV_FLAG, std::string(8, '\0'), false, CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"ShortDate", CKA_DV_CREATED_DATE, std::string(24, '\0'), false, CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"MonthThirteen", CKA_DV_MODIFIED_DATE,
                   std::string(reinterpret_cast<const char*>(kBadMonth), sizeof kBadMonth), false,
                   CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"IdWithNul", CKA_DV_PROFILE_ID, std::string("{0f8fad5b-d9cb-469f-a165-70867728950e}\0", 39),
                   false, CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"IdUpperCase", CKA_DV_PROFILE_ID, "{0F8FAD5B-D9CB-469F-A165-70867728950E}", false,
                   CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"EmptyUser", CKA_DV_USER_NAME, "", false, CKR_ATTRIBUTE_VALUE_INVALID},
        BadProfile{"NoDomain", CKA_DV_DOMAIN, "", true, CKR_TEMPLATE_INCOMPLETE},
        BadProfile{"NoProfileId", CKA_DV_PROFILE_ID, "", true, CKR_TEMPLATE_INCOMPLETE},
        BadProfile{"CertificateAttribute", CKA_CERTIFICATE_TYPE, std::string(8, '\0'), false,
                   CKR_ATTRIBUTE_TYPE_INVALID}),
    [](const ::testing::TestParamInfo<BadProfile>& info) { return std::string(info.param.name); });

// One attribute to set on an existing valid profile. On success, value is also what must be read
// back.
struct Change {
    const char* name;
    CK_ATTRIBUTE_TYPE type;
    std::string value;
    CK_RV expected;
};

class ProfileChangeTest : public ObjectTest, public ::testing::WithParamInterface<Change> {};

// Used for both dates: it is accepted as the modified date, so its refusal as the created date
// comes from the attribute and not from the value.
const long long kNewDate[6] = {2026, 1, 2, 3, 4, 5};

TEST_P(ProfileChangeTest, FollowsTheWritableSet)
{
    const Change& c = GetParam();
    const CK_OBJECT_HANDLE profile = create(session, profileTemplate("ivan", "WS1"));
    // C_SetAttributeValue takes a non-const pointer, and the parameter is const, so the bytes are
    // copied first.
    std::string value = c.value;
    CK_ATTRIBUTE a{c.type, value.data(), value.size()};
    EXPECT_EQ(p11()->C_SetAttributeValue(session, profile, &a, 1), c.expected);
    // Just the accepted changes are read back; the attribute helper expects CKR_OK, which an
    // unknown type would not give.
    if (c.expected == CKR_OK) {
        EXPECT_EQ(attribute(session, profile, c.type), c.value);
    }
}

// The first five cases form the writable set, and Label belongs to it although the template never
// sets it. PasswordTypeShort shows that a writable attribute still has its width checked: four
// bytes instead of eight. The read-only cases use values of the proper width, so the refusal is
// about the attribute itself. A type the emulator does not know gets its own code, not the
// read-only one.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileChangeTest,
    ::testing::Values(
        Change{"UserName", CKA_DV_USER_NAME, "petr", CKR_OK},
        Change{"Domain", CKA_DV_DOMAIN, "EXAMPLE", CKR_OK},
        Change{"PasswordType", CKA_DV_PASSWORD_TYPE, std::string("\x02\0\0\0\0\0\0\0", 8), CKR_OK},
        Change{"ModifiedDate", CKA_DV_MODIFIED_DATE,
               std::string(reinterpret_cast<const char*>(kNewDate), sizeof kNewDate), CKR_OK},
        Change{"Label", CKA_LABEL, "profile", CKR_OK},
        Change{"PasswordTypeShort", CKA_DV_PASSWORD_TYPE, std::string("\x02\0\0\0", 4), CKR_ATTRIBUTE_VALUE_INVALID},
        Change{"Class", CKA_CLASS, std::string("\x01\0\0\0\0\0\0\0", 8), CKR_ATTRIBUTE_READ_ONLY},
        Change{"Token", CKA_TOKEN, std::string(1, '\0'), CKR_ATTRIBUTE_READ_ONLY},
        Change{"Private", CKA_PRIVATE, std::string(1, '\1'), CKR_ATTRIBUTE_READ_ONLY},
        Change{"ProfileId", CKA_DV_PROFILE_ID, "{00000000-0000-0000-0000-000000000000}", CKR_ATTRIBUTE_READ_ONLY},
        Change{"CreatedDate", CKA_DV_CREATED_DATE,
               std::string(reinterpret_cast<const char*>(kNewDate), sizeof kNewDate), CKR_ATTRIBUTE_READ_ONLY},
        Change{"Flag", CKA_DV_FLAG, std::string(1, '\1'), CKR_ATTRIBUTE_READ_ONLY},
        Change{"Unknown", CKA_VENDOR_DEFINED + 0x99, "x", CKR_ATTRIBUTE_TYPE_INVALID}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(ObjectTest, GetAttributeValueFollowsTheStandardForEachAttribute)
{
    const CK_OBJECT_HANDLE profile = create(session, profileTemplate("ivan", "WS1"));
    // Two bytes cannot hold the four of "ivan", which makes the first entry fail.
    char user[2];
    CK_ULONG type = 0;
    // A good entry sits between two bad ones, so the test shows that one failure does not stop the
    // others from being answered.
    CK_ATTRIBUTE t[3] = {{CKA_DV_USER_NAME, user, sizeof user},
                         {CKA_DV_PASSWORD_TYPE, &type, sizeof type},
                         {CKA_MODULUS, nullptr, 0}};
    // Two entries fail for different reasons, so any error code is accepted here; the outcome of
    // each entry is read from its length.
    EXPECT_NE(p11()->C_GetAttributeValue(session, profile, t, 3), CKR_OK);
    EXPECT_EQ(t[0].ulValueLen, CK_UNAVAILABLE_INFORMATION); // too small
    EXPECT_EQ(t[1].ulValueLen, sizeof type);
    EXPECT_EQ(type, QZ_PASSWORD_TYPE_MANUAL);
    EXPECT_EQ(t[2].ulValueLen, CK_UNAVAILABLE_INFORMATION); // not an attribute of a profile
    EXPECT_EQ(p11()->C_GetAttributeValue(session, profile + 1000, t, 1), CKR_OBJECT_HANDLE_INVALID);
    EXPECT_EQ(p11()->C_GetAttributeValue(session + 1000, profile, t, 1), CKR_SESSION_HANDLE_INVALID);
}

TEST_F(ObjectTest, SearchMatchesExactBytesInCreationOrderAndHidesPrivateObjects)
{
    const CK_OBJECT_HANDLE a = create(session, profileTemplate("ivan", "WS1"));
    // Differs from the first user name in case alone; the search for "ivan" below must not return
    // it.
    const CK_OBJECT_HANDLE b = create(session, profileTemplate("Ivan", "WS1"));
    const CK_OBJECT_HANDLE c = create(session, profileTemplate("petr", "WS1"));
    const CK_OBJECT_HANDLE secret = create(session, {Attr::ulong(CKA_CLASS, CKO_DATA), Attr::flag(CKA_TOKEN, true),
                                                     Attr::flag(CKA_PRIVATE, true), Attr::text(CKA_VALUE, "s")});
    const std::vector<Attr> domain = {Attr::ulong(CKA_CLASS, CKO_DV_PROFILE), Attr::flag(CKA_TOKEN, true),
                                      Attr::text(CKA_DV_DOMAIN, "WS1")};
    // Comparing vectors also checks the order, so the handles must come back as they were created.
    EXPECT_EQ(find(session, domain), (std::vector<CK_OBJECT_HANDLE>{a, b, c}));
    std::vector<Attr> byUser = domain;
    byUser.push_back(Attr::text(CKA_DV_USER_NAME, "ivan"));
    EXPECT_EQ(find(session, byUser), std::vector<CK_OBJECT_HANDLE>{a});
    // An empty template matches everything: three profiles and the private data object make four.
    // After the logout the same search gives three.
    EXPECT_EQ(find(session, {}).size(), 4u);

    ASSERT_EQ(p11()->C_Logout(session), CKR_OK);
    EXPECT_EQ(find(session, {}).size(), 3u);
    CK_ATTRIBUTE v{CKA_VALUE, nullptr, 0};
    // The handle was valid before the logout. A hidden private object is reported as if it did not
    // exist, not as needing a login.
    EXPECT_EQ(p11()->C_GetAttributeValue(session, secret, &v, 1), CKR_OBJECT_HANDLE_INVALID);

    // Attr::text carries the four raw bytes, since Attr::ulong would produce the full width. A
    // malformed search value is an error at the start of the search, not an empty result.
    std::vector<Attr> wrongSize = {Attr::text(CKA_CLASS, std::string(4, '\0'))};
    std::vector<CK_ATTRIBUTE> raw = rawTemplate(wrongSize);
    EXPECT_EQ(p11()->C_FindObjectsInit(session, raw.data(), raw.size()), CKR_ATTRIBUTE_VALUE_INVALID);
}

TEST_F(ObjectTest, ObjectsDestroyedDuringASearchAreSkipped)
{
    std::vector<CK_OBJECT_HANDLE> made;
    for (const char* user : {"a", "b", "c", "d"})
        made.push_back(create(session, profileTemplate(user, "WS1")));
    std::vector<Attr> t = {Attr::ulong(CKA_CLASS, CKO_DV_PROFILE)};
    std::vector<CK_ATTRIBUTE> raw = rawTemplate(t);
    // The calls are made directly because find() runs a whole search at once, and this test has to
    // destroy objects between two steps of it.
    ASSERT_EQ(p11()->C_FindObjectsInit(session, raw.data(), raw.size()), CKR_OK);
    // The refused second start must leave the first search intact, as the loop below continues it.
    EXPECT_EQ(p11()->C_FindObjectsInit(session, raw.data(), raw.size()), CKR_OPERATION_ACTIVE);
    std::vector<CK_OBJECT_HANDLE> seen;
    CK_OBJECT_HANDLE h = 0;
    CK_ULONG n = 0;
    // Fetches one handle at a time; a successful call that returns none ends the loop.
    while (p11()->C_FindObjects(session, &h, 1, &n) == CKR_OK && n == 1) {
        seen.push_back(h);
        // While the first object is being visited, the third is destroyed before the search
        // reaches it. The visited object goes next, so the search yields the first, second and
        // fourth, and the token ends up empty.
        if (h == made[0]) {
            EXPECT_EQ(p11()->C_DestroyObject(session, made[2]), CKR_OK);
        }
        EXPECT_EQ(p11()->C_DestroyObject(session, h), CKR_OK);
    }
    EXPECT_EQ(p11()->C_FindObjectsFinal(session), CKR_OK);
    // The first call ended the operation, so a second has nothing to finish.
    EXPECT_EQ(p11()->C_FindObjectsFinal(session), CKR_OPERATION_NOT_INITIALIZED);
    EXPECT_EQ(seen, (std::vector<CK_OBJECT_HANDLE>{made[0], made[1], made[3]}));
    EXPECT_TRUE(find(session, {}).empty());
}

TEST_F(ObjectTest, ReadOnlySessionsAndPublicSessionsCannotWrite)
{
    // The user is already logged in on this token, so the refusal below is due to the session type
    // and not to a missing login.
    const CK_SESSION_HANDLE ro = open(slot, false);
    EXPECT_EQ(createRv(ro, profileTemplate("ivan", "WS1")), CKR_SESSION_READ_ONLY);
    ASSERT_EQ(p11()->C_Logout(session), CKR_OK);
    // This session may write, but a private object needs the user, who has just logged out.
    EXPECT_EQ(createRv(session, {Attr::ulong(CKA_CLASS, CKO_DATA), Attr::flag(CKA_TOKEN, true),
                                 Attr::flag(CKA_PRIVATE, true)}),
              CKR_USER_NOT_LOGGED_IN);
    // A session object lives as long as its session.
    const CK_OBJECT_HANDLE temp = create(ro, {Attr::ulong(CKA_CLASS, CKO_DATA), Attr::flag(CKA_PRIVATE, false)});
    // The template has no CKA_TOKEN, so a read-only session may create the object, and other
    // sessions see it until its owner closes.
    EXPECT_EQ(find(session, {Attr::ulong(CKA_CLASS, CKO_DATA)}), std::vector<CK_OBJECT_HANDLE>{temp});
    ASSERT_EQ(p11()->C_CloseSession(ro), CKR_OK);
    EXPECT_TRUE(find(session, {Attr::ulong(CKA_CLASS, CKO_DATA)}).empty());
}

TEST_F(ObjectTest, CertificateTemplateNeedsARealDerCertificate)
{
    std::vector<Attr> cert = {Attr::ulong(CKA_CLASS, CKO_CERTIFICATE), Attr::flag(CKA_TOKEN, true),
                              Attr::ulong(CKA_CERTIFICATE_TYPE, CKC_X_509), Attr::text(CKA_LABEL, "label"),
                              Attr::text(CKA_VALUE, "not a certificate"), Attr::text(CKA_SUBJECT, "ivan"),
                              Attr::text(CKA_ID, "id1"), Attr::text(CKA_ISSUER, "CA")};
    EXPECT_EQ(createRv(session, cert), CKR_ATTRIBUTE_VALUE_INVALID);
    // Index 4 is CKA_VALUE, so the order of the list above matters. Bad certificate bytes count as
    // an invalid value, absent ones as an incomplete template.
    cert.erase(cert.begin() + 4);
    EXPECT_EQ(createRv(session, cert), CKR_TEMPLATE_INCOMPLETE);
}

TEST_F(ObjectTest, PasswordsNeedTheUserAndComeBackWithTheirLength)
{
    // These two functions are looked up by name, outside the standard function list; decltype
    // takes the pointer type from the declaration. Both must be found before either is called.
    auto write = module().vendor<decltype(&QZ_DV_WritePassword)>("QZ_DV_WritePassword");
    auto read = module().vendor<decltype(&QZ_DV_ReadPassword)>("QZ_DV_ReadPassword");
    ASSERT_TRUE(write && read);
    const CK_OBJECT_HANDLE profile = create(session, profileTemplate("ivan", "WS1"));
    // The embedded NUL shows that the length governs, not a terminator: the five bytes are 50 61
    // 00 73 73 in hex, as the dump must print them.
    const std::string password("Pa\0ss", 5);
    const auto* bytes = reinterpret_cast<const CK_BYTE*>(password.data());
    ASSERT_EQ(write(session, profile, bytes, password.size()), CKR_OK);

    CK_ULONG length = 0;
    // With a null buffer the call just reports the length.
    ASSERT_EQ(read(session, profile, nullptr, &length), CKR_OK);
    EXPECT_EQ(length, password.size());
    std::string buffer(length, 'x');
    // The buffer really has five bytes, but the call is told two. It must refuse and write the
    // needed size back, so small goes from 2 to 5.
    CK_ULONG small = 2;
    EXPECT_EQ(read(session, profile, reinterpret_cast<CK_BYTE_PTR>(buffer.data()), &small), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(small, password.size());
    ASSERT_EQ(read(session, profile, reinterpret_cast<CK_BYTE_PTR>(buffer.data()), &length), CKR_OK);
    EXPECT_EQ(buffer, password);
    EXPECT_EQ(read(session, profile, nullptr, nullptr), CKR_ARGUMENTS_BAD);
    EXPECT_NE(store->ctl({"dump"}).find("password hex=5061007373"), std::string::npos);

    const CK_OBJECT_HANDLE other = create(session, profileTemplate("petr", "WS1"));
    // A profile whose password was never written gives an error, even for a length query, instead
    // of length 0.
    EXPECT_EQ(read(session, other, nullptr, &length), CKR_DATA_INVALID);
    ASSERT_EQ(p11()->C_Logout(session), CKR_OK);
    // The session is still open after the logout, and the password of the profile can be neither
    // read nor replaced.
    EXPECT_EQ(read(session, profile, nullptr, &length), CKR_USER_NOT_LOGGED_IN);
    EXPECT_EQ(write(session, profile, bytes, password.size()), CKR_USER_NOT_LOGGED_IN);
}

TEST_F(ObjectTest, AFullTokenAnswersDeviceMemory)
{
    CK_RV rv = CKR_OK;
    int made = 0;
    // The counter also advances for the attempt that fails, so a result above 5 means at least
    // five profiles fitted. If 200 were accepted, rv would still be CKR_OK and the check below
    // would fail.
    for (; rv == CKR_OK && made < 200; ++made)
        rv = createRv(session, profileTemplate("user" + std::to_string(made), "WS1"));
    EXPECT_EQ(rv, CKR_DEVICE_MEMORY);
    EXPECT_GT(made, 5);
    // Little free memory may remain, which shows that the refusal came from a nearly full token
    // and not from an early limit.
    EXPECT_LT(tokenInfo(slot).ulFreePublicMemory, 300u);
}

} // namespace
