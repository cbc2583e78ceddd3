// Module arguments, exception texts and the small string helpers of the
// worker code, compiled here as the modules compile them.

#include "base_qz_worker.h"
#include "logon_domain.h"
#include "module_args.h"
#include "module_exceptions.h"
#include "qz_auth_nopki.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One command line and the record expected from it. The pointers refer to string literals, so they
// stay valid for the whole run.
struct ArgsCase
{
    std::vector<const char*> argv;
    std::string serial;
    std::string model;
    bool debug;
    bool netAuth;
    bool hasCert;
};

class ParseArgsTest : public ::testing::TestWithParam<ArgsCase>
{
};

TEST_P(ParseArgsTest, FillsTheRecord)
{
    const ArgsCase& c = GetParam();
    // Dirty the record first: every call must start from the reset state.
    const char* dirty[] = { "debug", "net_auth", "has_cert", "applet=FFFF:Lumen" };
    parse_args(4, dirty);

    // The parameter is const, so a copy supplies a modifiable pointer array. For the empty case
    // argc is 0 and data() may be null, so parse_args must not look at any element.
    std::vector<const char*> argv = c.argv;
    const params_st parsed = parse_args(static_cast<int>(argv.size()), argv.data());
    const params_st* params = &parsed;
    EXPECT_EQ(params->serial, c.serial);
    EXPECT_EQ(params->model, c.model);
    EXPECT_EQ(params->debug, c.debug);
    EXPECT_EQ(params->net_auth, c.netAuth);
    EXPECT_EQ(params->has_cert, c.hasCert);
}

// With a colon, the text before the first one is the serial and the rest is the model, so
// "0A1B:Lumen:X" gives "0A1B" and "Lumen:X". The model part is replaced by its long label if it is
// a known short name and kept as written otherwise. Without a colon, a known short name sets the
// model and other text sets the serial; the lookup minds letter case, so "lumen" ends up as a
// serial. An empty value and "-1" set nothing, which is why "-1" between two other arguments
// leaves the earlier model in place.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseArgsTest,
    ::testing::Values(
        ArgsCase { {}, "", "", false, false, false },
        ArgsCase { { "debug" }, "", "", true, false, false },
        ArgsCase { { "net_auth", "has_cert" }, "", "", false, true, true },
        ArgsCase { { "applet=" }, "", "", false, false, false },
        ArgsCase { { "applet=-1" }, "", "", false, false, false },
        ArgsCase { { "applet=Lumen" }, "", "Orvane Lumen", false, false, false },
        ArgsCase { { "applet=Gost" }, "", "Stellon GOST", false, false, false },
        ArgsCase { { "applet=Gost2" }, "", "Orvane GOST 2.0", false, false, false },
        ArgsCase { { "applet=ProJava" }, "", "PRO", false, false, false },
        ArgsCase { { "applet=DataStore" }, "", "Orvane DS", false, false, false },
        ArgsCase { { "applet=WebKey" }, "", "Orvane WebKey", false, false, false },
        // A short name that maps to itself cannot be told from a serial.
        ArgsCase { { "applet=FKH" }, "FKH", "", false, false, false },
        ArgsCase { { "applet=lumen" }, "lumen", "", false, false, false },
        ArgsCase { { "applet=0A1B2C3D" }, "0A1B2C3D", "", false, false, false },
        ArgsCase { { "applet=0A1B2C3D:Gost2" }, "0A1B2C3D", "Orvane GOST 2.0", false, false, false },
        ArgsCase { { "applet=:WebKey" }, "", "Orvane WebKey", false, false, false },
        ArgsCase { { "applet=0A1B2C3D:Custom" }, "0A1B2C3D", "Custom", false, false, false },
        ArgsCase { { "applet=0A1B:Lumen:X" }, "0A1B", "Lumen:X", false, false, false },
        // A later applet= overwrites only what it sets.
        ArgsCase { { "applet=0A1B2C3D:Gost2", "applet=Lumen" }, "0A1B2C3D", "Orvane Lumen", false, false, false },
        ArgsCase { { "applet=Lumen", "applet=-1", "applet=99" }, "99", "Orvane Lumen", false, false, false },
        // Arguments are compared whole.
        ArgsCase { { "Debug", "debug=1", "net_auth ", "APPLET=Lumen" }, "", "", false, false, false }));

// The text is compared byte for byte, blanks included, so rewording or reformatting the message
// has to be matched here.
TEST(TokenException, MessageNamesFunctionValueAndLine)
{
    EXPECT_STREQ(TokenException("C_Login()", 160, 120).what(),
                 "[Ошибка] Функция: C_Login() Код возврата: 160 Строка: 120");
    // Without a line the message ends after the value and one blank.
    EXPECT_STREQ(TokenException("C_Login()", 160, 0).what(), "[Ошибка] Функция: C_Login() Код возврата: 160 ");
    // The value must be printed as unsigned: -1 converted to a 64-bit CK_RV is 2^64 - 1, the
    // number expected below.
    EXPECT_STREQ(TokenException("X", static_cast<CK_RV>(-1), 0).what(),
                 "[Ошибка] Функция: X Код возврата: 18446744073709551615 ");
    EXPECT_STREQ(IncorrectPINException().what(), "Неправильно введен PIN-код пользователя!");
    EXPECT_STREQ(UnimplementedTokenException().what(), "Неподдерживаемый тип электронного ключа!");
}

// The input is a field of a given length, not a C string, so the length argument alone decides
// where it ends. In the first case 12 characters and 4 blanks make up the 16 bytes passed; the
// literal's own terminator lies outside them.
TEST(Rtrim, CutsTrailingWhiteSpaceOnly)
{
    const unsigned char padded[] = "Orvane Lumen    ";
    EXPECT_EQ(BaseQZWorker::rtrim(padded, 16), "Orvane Lumen");
    const unsigned char full[] = "0123456789ABCDEF";
    EXPECT_EQ(BaseQZWorker::rtrim(full, 16), "0123456789ABCDEF");
    // Six of the eight bytes are cut from the right, one for each kind of white space; the leading
    // blank stays.
    const unsigned char mixed[] = { ' ', 'A', '\t', '\n', '\v', '\f', '\r', ' ' };
    EXPECT_EQ(BaseQZWorker::rtrim(mixed, sizeof(mixed)), " A");
    // A NUL byte is not white space and does not end the text. The expected string needs its
    // explicit length 3, or it would stop after "A".
    const unsigned char nul[] = { 'A', '\0', 'B', ' ' };
    EXPECT_EQ(BaseQZWorker::rtrim(nul, sizeof(nul)), std::string("A\0B", 3));
    EXPECT_EQ(BaseQZWorker::rtrim(padded, 0), "");
}

// A user name and a host name, with the domain that get_domain should derive from them.
struct DomainCase
{
    std::string user;
    std::string host;
    std::string domain;
};

class GetDomainTest : public ::testing::TestWithParam<DomainCase>
{
};

TEST_P(GetDomainTest, PrefersTheUsersDomain)
{
    EXPECT_EQ(get_domain(GetParam().user, GetParam().host), GetParam().domain);
}

// The part after "@" wins and is lower-cased. When it is missing or empty, as in "ivanov@", the
// host's text after its first dot is used, also lower-cased: "WS1.LAB" gives "lab". When that is
// empty too, the host comes back whole with its letter case and any final dot kept, so "WS1."
// stays "WS1.".
INSTANTIATE_TEST_SUITE_P(Cases, GetDomainTest,
                         ::testing::Values(DomainCase { "ivanov@CORP.Example", "ws1.lab.local", "corp.example" },
                                           DomainCase { "ivanov", "WS1.Lab.Local", "lab.local" },
                                           DomainCase { "ivanov@", "WS1.LAB", "lab" },
                                           DomainCase { "ivanov", "WS1", "WS1" },
                                           DomainCase { "ivanov", "WS1.", "WS1." }));

// A missing separator and an empty tail both give an empty string, so the result alone does not
// tell them apart. Only the first separator cuts: later ones stay in the result.
TEST(GetDomainFrom, TextAfterTheFirstSeparator)
{
    EXPECT_EQ(get_domain_from("a.b.c", '.'), "b.c");
    EXPECT_EQ(get_domain_from("abc", '.'), "");
    EXPECT_EQ(get_domain_from("abc.", '.'), "");
    EXPECT_EQ(get_domain_from(".", '.'), "");
    EXPECT_EQ(get_domain_from("", '.'), "");
}

// A domain and the host it is tested against, with the logon type that selects the matching rule
// and the outcome expected.
struct HostCase
{
    std::string domain;
    std::string host;
    QZAuthNoPKI::AuthType type;
    QZAuthNoPKI::HostMatch expected;
};

class MatchHostTest : public ::testing::TestWithParam<HostCase>
{
};

TEST_P(MatchHostTest, DecidesLikeTheLogon)
{
    const HostCase& c = GetParam();
    EXPECT_EQ(QZAuthNoPKI::matchHost(c.domain, c.host, c.type), c.expected) << c.domain << " on " << c.host;
}

using M = QZAuthNoPKI::HostMatch;
// Local matching works from the left end: "A.B" fits "A.B.C", but the tail "B.C" does not, and
// "WS" fails on "WS1" because the cut is not at a dot. Network matching looks for the text
// anywhere and then checks both neighbours. In "A.XY.C" the text "Y.C" is found behind an "X", and
// in "A.XYZ.C" the text "XY" is followed by "Z", so both are Partial instead of Match. In "AB.B.C"
// the first "B" sits inside "AB", and the whole label after it is not considered.
INSTANTIATE_TEST_SUITE_P(
    Hosts, MatchHostTest,
    ::testing::Values(
        // Local: the host itself or cut at one of its dots from the right.
        HostCase { "A.B.C", "A.B.C", QZAuthNoPKI::Local, M::Match },
        HostCase { "A.B", "A.B.C", QZAuthNoPKI::Local, M::Match },
        HostCase { "A", "A.B.C", QZAuthNoPKI::Local, M::Match },
        HostCase { "B", "A.B.C", QZAuthNoPKI::Local, M::None },
        HostCase { "B.C", "A.B.C", QZAuthNoPKI::Local, M::None },
        HostCase { "WS", "WS1", QZAuthNoPKI::Local, M::None },
        HostCase { "ws1", "WS1", QZAuthNoPKI::Local, M::None },
        HostCase { "OTHER", "A.B.C", QZAuthNoPKI::Local, M::None },
        // Network: whole labels somewhere in the host.
        HostCase { "B.C", "A.B.C", QZAuthNoPKI::Network, M::Match },
        HostCase { "B", "A.B.C", QZAuthNoPKI::Network, M::Match },
        HostCase { "A.B.C", "A.B.C", QZAuthNoPKI::Network, M::Match },
        HostCase { ".C", "A.B.C", QZAuthNoPKI::Network, M::Partial },
        HostCase { "Y.C", "A.XY.C", QZAuthNoPKI::Network, M::Partial },
        HostCase { "XY", "A.XYZ.C", QZAuthNoPKI::Network, M::Partial },
        // Only the first occurrence counts.
        HostCase { "B", "AB.B.C", QZAuthNoPKI::Network, M::Partial },
        HostCase { "D", "A.B.C", QZAuthNoPKI::Network, M::None }));

} // namespace
