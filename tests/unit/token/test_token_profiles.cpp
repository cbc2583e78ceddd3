/*
 * Tests the logon profiles that Token stores as objects on a token: creating, finding, editing,
 * listing and deleting them, and reading and writing their passwords. A test usually opens a Token
 * with the user PIN on the slot made by SetUp(), acts through it, and then checks the result
 * either through Token again or through a dump of the slot that parseDump() turns into objects,
 * which does not depend on Token's own reading code. Log lines and the restart flag in GlobalVals
 * are checked along the way. Faults are added after the Token is opened, so that they strike the
 * operation under test and not the login.
 */
#include "global_vals.h"
#include "token.h"
#include "token_fixture.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>

#include <cstring>
#include <functional>
#include <optional>

namespace {

// One object as the control tool dumps it: attributes in stored order.
struct DumpedObject {
    // A list and not a map, because the layout test compares the order of the attributes and
    // addresses them by position.
    QList<QPair<CK_ATTRIBUTE_TYPE, QByteArray>> attributes;
    // Empty when no password was ever dumped for the object, which differs from a stored password
    // of zero length.
    std::optional<QByteArray> password;
};

// Walks the dump line by line: an "object" line opens an entry, and the attribute and password
// lines after it belong to that entry until the next one. For example, "object handle=5 ..."
// followed by "  attr 0x102 hex=6162" gives entry 5 with attribute 0x102 holding "ab". Lines of
// other shapes are skipped.
QMap<CK_OBJECT_HANDLE, DumpedObject> parseDump(const QString& dump)
{
    QMap<CK_OBJECT_HANDLE, DumpedObject> objects;
    const QRegularExpression objectLine(QStringLiteral("^object handle=(\\d+) "));
    const QRegularExpression attributeLine(QStringLiteral("^  attr 0x([0-9a-f]+) hex=(\\S+)"));
    const QRegularExpression passwordLine(QStringLiteral("^  password hex=(\\S+)"));
    // Null until the first object line, so attribute or password lines before it are ignored.
    DumpedObject* current = nullptr;
    const auto bytesOf = [](const QString& hex) {
        // A dash stands for a value of zero length, since the patterns need at least one character
        // after "hex=".
        return hex == QLatin1String("-") ? QByteArray() : QByteArray::fromHex(hex.toLatin1());
    };
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (const auto m = objectLine.match(line); m.hasMatch()) {
            // operator[] creates the entry, so an object with no attributes is still counted. The
            // pointer stays valid because nothing is inserted into the map until the next object
            // line replaces it.
            current = &objects[m.captured(1).toULong()];
        } else if (const auto a = attributeLine.match(line); a.hasMatch() && current) {
            // Attribute types are printed in hexadecimal, unlike the decimal object handles.
            current->attributes.append({a.captured(1).toULong(nullptr, 16), bytesOf(a.captured(2))});
        } else if (const auto p = passwordLine.match(line); p.hasMatch() && current) {
            current->password = bytesOf(p.captured(1));
        }
    }
    return objects;
}

// Gives the bytes of a CK_ULONG as they lie in memory, in native width and byte order, which is
// how PKCS#11 passes such attributes. On 64-bit little-endian Linux, 2 becomes 02 followed by
// seven zero bytes.
QByteArray ulongBytes(CK_ULONG value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// Turns a stored date record back into local time; a record of the wrong size gives an invalid
// QDateTime.
QDateTime dateOf(const QByteArray& record)
{
    QZ_PROFILE_DATE d;
    if (record.size() != int(sizeof d))
        return QDateTime();
    // Copied rather than cast, as the byte array need not be aligned for the struct.
    std::memcpy(&d, record.constData(), sizeof d);
    return QDateTime(QDate(int(d.year), int(d.month), int(d.day)), QTime(int(d.hour), int(d.minute), int(d.second)));
}

class ProfileTest : public TokenTest
{
protected:
    void SetUp() override
    {
        // GoogleTest does not chain SetUp(), so the base version has to be called here, before
        // addToken() uses what it prepares.
        TokenTest::SetUp();
        slot = addToken(QStringLiteral("Orvane Lumen"));
        // The flag lives in a singleton that outlasts a test, so one left set by an earlier test
        // in the same process would make later checks meaningless.
        GlobalVals::instance()->setDaemonRestartNeeded(false);
    }
    // An unknown handle yields a default DumpedObject with no attributes and no password, not an
    // error.
    DumpedObject dumped(CK_OBJECT_HANDLE object) { return parseDump(dump(slot)).value(object); }
    // Counts every object on the slot, so leftovers that are not findable as profiles are seen
    // too.
    int objectCount() { return parseDump(dump(slot)).size(); }

    CK_SLOT_ID slot = 0;
};

// ---------------------------------------------------------------------------
// The object layout the logon modules read
// ---------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    const char* user;
    const char* domain;
    const char* password;
    // Passed on to createProfile(); the stored password type must then be 2 for true and 1 for
    // false.
    bool autoPassword;
};

class ProfileLayoutTest : public ProfileTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ProfileLayoutTest, ObjectHoldsExactlyTheNineAttributesAndThePassword)
{
    const LayoutCase& c = GetParam();
    Token token(kUserPin, slot);
    // Stored dates have whole seconds, so the window is widened by one second on each side. A
    // profile made at 10:00:05.700 is stored as 10:00:05, which is earlier than an unwidened start
    // of 10:00:05.690.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const CK_OBJECT_HANDLE object = token.createProfile(QString::fromUtf8(c.user), QString::fromUtf8(c.domain),
                                                        QString::fromUtf8(c.password), c.autoPassword);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_NE(object, 0u);
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    EXPECT_TRUE(logged(6, QStringLiteral("Создан новый профиль. Потребуется перезапуск демона.")));
    EXPECT_TRUE(logged(6, QStringLiteral("Создание профиля на токене [Успех]")));

    // The template's nine attributes in their order; after them only what
    // the library itself adds to every object.
    const DumpedObject o = dumped(object);
    QList<CK_ATTRIBUTE_TYPE> types;
    for (const auto& a : o.attributes)
        types.append(a.first);
    // Stops the test here if attributes are lacking, because the at() calls below need indexes 0
    // to 8.
    ASSERT_GE(types.size(), 9);
    EXPECT_EQ(types.mid(0, 9), (QList<CK_ATTRIBUTE_TYPE>{CKA_CLASS, CKA_TOKEN, CKA_DV_USER_NAME, CKA_DV_DOMAIN,
                                                         CKA_DV_FLAG, CKA_DV_PASSWORD_TYPE, CKA_DV_CREATED_DATE,
                                                         CKA_DV_MODIFIED_DATE, CKA_DV_PROFILE_ID}));
    for (const CK_ATTRIBUTE_TYPE extra : types.mid(9))
        EXPECT_TRUE(extra == CKA_PRIVATE || extra == CKA_MODIFIABLE || extra == CKA_LABEL) << std::hex << extra;
    EXPECT_EQ(o.attributes.at(0).second, ulongBytes(0x80000001UL));
    // Boolean attributes take a single byte, unlike the CK_ULONG values around them.
    EXPECT_EQ(o.attributes.at(1).second, QByteArray(1, '\1'));
    EXPECT_EQ(o.attributes.at(2).second, QByteArray(c.user));
    EXPECT_EQ(o.attributes.at(3).second, QByteArray(c.domain));
    EXPECT_EQ(o.attributes.at(4).second, QByteArray(1, '\0'));
    EXPECT_EQ(o.attributes.at(5).second, ulongBytes(c.autoPassword ? 2 : 1));
    const QByteArray created = o.attributes.at(6).second;
    // Six integers of 8 bytes each.
    EXPECT_EQ(created.size(), 48);
    // Both dates hold the same bytes at creation, so a new profile shows no later modification.
    EXPECT_EQ(o.attributes.at(7).second, created);
    const QDateTime createdAt = dateOf(created);
    EXPECT_TRUE(createdAt >= before && createdAt <= after) << createdAt.toString().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}$"))
                    .match(QString::fromLatin1(o.attributes.at(8).second))
                    .hasMatch());
    // Asserted because dereferencing an empty optional below would be undefined behaviour.
    ASSERT_TRUE(o.password.has_value());
    // The stored password is the plain UTF-8 text with no terminating NUL, or the lengths would
    // differ.
    EXPECT_EQ(*o.password, QByteArray(c.password));
}

// The non-ASCII row proves that names and passwords are stored as UTF-8 bytes; the two ASCII rows
// could not tell UTF-8 from a one-byte encoding.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileLayoutTest,
    ::testing::Values(LayoutCase{"Manual", "alice", "WS-07", "S3cret!pass", false},
                      LayoutCase{"Auto", "bob", "CORP", "Gen-9f2k-Ux", true},
                      LayoutCase{"NonAscii", "пользователь", "ДОМЕН", "пароль Ё", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, SecondProcessReadsWhatTheFirstWrote)
{
    {
        // The scope closes this Token before the probe starts, so the probe has to log in by
        // itself with the PIN it is given.
        Token token(kUserPin, slot);
        token.createProfile(QStringLiteral("пользователь"), QStringLiteral("WS-07"), QStringLiteral("пароль Ё"), true);
    }
    QProcess probe;
    probe.start(QStringLiteral(TOKEN_PROBE),
                {QString::number(slot), kUserPin, QStringLiteral("пользователь"), QStringLiteral("WS-07")});
    // False on a timeout of 30 seconds or a failed start; without the assertion the exit code
    // checked below would mean nothing.
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << out.toStdString();
    // The newline is part of the match, so a password with extra characters at its end would not
    // pass.
    EXPECT_TRUE(out.contains(QStringLiteral("password=пароль Ё\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("auto=1\n"))) << out.toStdString();
}

// ---------------------------------------------------------------------------
// Creation failures
// ---------------------------------------------------------------------------

TEST_F(ProfileTest, EmptyUserOrDomainIsRefused)
{
    Token token(kUserPin, slot);
    EXPECT_EQ(thrownMessage([&] { token.createProfile(QString(), QStringLiteral("WS"), QStringLiteral("p"), false); }),
              QStringLiteral("Имя пользователя не задано!"));
    EXPECT_EQ(thrownMessage([&] { token.createProfile(QStringLiteral("u"), QString(), QStringLiteral("p"), false); }),
              QStringLiteral("Домен не задан!"));
    // The refusal has to come before anything is written: no object is left and no restart is
    // asked for.
    EXPECT_EQ(objectCount(), 0);
    EXPECT_FALSE(GlobalVals::instance()->daemonRestartNeeded());
}

TEST_F(ProfileTest, CreateObjectFailure)
{
    Token token(kUserPin, slot);
    addFault(QStringLiteral("C_CreateObject"), CKR_DEVICE_MEMORY);
    EXPECT_EQ(thrownMessage([&] { token.createProfile("u", "WS", "p", false); }),
              QStringLiteral("Ошибка создания профиля. Код возврата: 49 (памяти электронного ключа недостаточно для "
                             "данной операции)"));
    // The flag set by a successful creation must stay clear when no profile came into being.
    EXPECT_FALSE(GlobalVals::instance()->daemonRestartNeeded());
}

TEST_F(ProfileTest, FailedPasswordWriteTakesTheHalfMadeProfileAway)
{
    Token token(kUserPin, slot);
    // Creation has two steps, first the object and then its password. This fails the second one,
    // when the object already exists and has to be destroyed again.
    addFault(QStringLiteral("QZ_DV_WritePassword"), CKR_DEVICE_ERROR);
    EXPECT_EQ(thrownMessage([&] { token.createProfile("u", "WS", "p", false); }),
              QStringLiteral("Ошибка записи пароля. Код возврата: 48 (возникла проблема с электронным ключом и/или "
                             "слотом)"));
    // Looks at the dump as well as at findProfile(), so a remnant that the search does not match
    // would still be noticed.
    EXPECT_EQ(objectCount(), 0);
    EXPECT_EQ(token.findProfile("u", "WS"), 0u);
    EXPECT_FALSE(GlobalVals::instance()->daemonRestartNeeded());
}

TEST_F(ProfileTest, FailedCleanUpIsLoggedAndTheWriteErrorThrown)
{
    Token token(kUserPin, slot);
    addFault(QStringLiteral("QZ_DV_WritePassword"), CKR_DEVICE_ERROR);
    // Now the removal of the half-made object fails too. The caller gets the error of the password
    // write, which came first, and the removal error goes to the log.
    addFault(QStringLiteral("C_DestroyObject"), CKR_FUNCTION_FAILED);
    EXPECT_EQ(thrownMessage([&] { token.createProfile("u", "WS", "p", false); }),
              QStringLiteral("Ошибка записи пароля. Код возврата: 48 (возникла проблема с электронным ключом и/или "
                             "слотом)"));
    EXPECT_TRUE(logged(3, QStringLiteral("Не удалось удалить профиль без пароля. Код возврата: 6 (выполнение функции "
                                         "было прервано или она не может быть выполнена)")));
    const auto objects = parseDump(dump(slot));
    // The object stays on the token without a password, so code reading profiles can meet one like
    // this. The assertion also guards first(), which needs a non-empty map.
    ASSERT_EQ(objects.size(), 1);
    EXPECT_FALSE(objects.first().password.has_value());
}

// ---------------------------------------------------------------------------
// Finding
// ---------------------------------------------------------------------------

struct FindCase {
    const char* user;
    const char* domain;
    int expected; // index into the created profiles, -1 for none
};

class ProfileFindTest : public ProfileTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(ProfileFindTest, MatchesUserAndDomainExactly)
{
    const FindCase& c = GetParam();
    Token token(kUserPin, slot);
    // A braced list is evaluated from left to right, so the positions here match the order of
    // creation and the indexes in the table.
    const QVector<CK_OBJECT_HANDLE> created = {
        token.createProfile("alice", "HOST1", "a", false),
        token.createProfile("bob", "HOST1", "b", false),
        token.createProfile("carol", "HOST2", "c", true),
    };
    // Zero is the invalid handle in PKCS#11 and is what findProfile() returns when nothing
    // matches.
    const CK_OBJECT_HANDLE expected = c.expected < 0 ? 0 : created.at(c.expected);
    EXPECT_EQ(token.findProfile(QString::fromUtf8(c.user), QString::fromUtf8(c.domain)), expected);
}

// A user name of "*" matches any user of the domain: HOST1 holds alice and bob, and the first one
// created is returned. An empty user name is no wildcard, and both fields are case-sensitive.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileFindTest,
    ::testing::Values(FindCase{"alice", "HOST1", 0}, FindCase{"bob", "HOST1", 1}, FindCase{"carol", "HOST2", 2},
                      FindCase{"*", "HOST2", 2}, FindCase{"*", "HOST1", 0}, FindCase{"*", "HOST3", -1},
                      FindCase{"Alice", "HOST1", -1}, FindCase{"alice", "host1", -1}, FindCase{"alice", "HOST2", -1},
                      FindCase{"", "HOST1", -1}));

// ---------------------------------------------------------------------------
// Editing, passwords, removal
// ---------------------------------------------------------------------------

TEST_F(ProfileTest, EditWithEmptyPasswordChangesOnlyTypeAndModificationDate)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE object = token.createProfile("alice", "WS", "keep-me", false);
    const QZ_PROFILE_DATE old = {2001, 2, 3, 4, 5, 6};
    // Plants an old date first. Dates have a resolution of one second, so an edit within the same
    // second as the creation would write identical bytes and the check for a changed date would
    // fail.
    ASSERT_TRUE(token.setAttribute(object, CKA_DV_MODIFIED_DATE, &old, sizeof old));
    const DumpedObject before = dumped(object);

    // The third argument is deliberately different from anything stored, and the loop below shows
    // that it reaches no attribute. The empty fourth argument means that the password is kept.
    EXPECT_TRUE(token.editProfile("alice", "WS", "IGNORED", QString(), true));
    EXPECT_TRUE(logged(6, QStringLiteral("Редактирование профиля [Успех]")));
    const DumpedObject after = dumped(object);
    EXPECT_EQ(token.readPassword(object), QStringLiteral("keep-me"));
    EXPECT_TRUE(token.isAutoPasswordProfile(object));
    // Equal counts make the indexes in the loop valid for both snapshots.
    ASSERT_EQ(after.attributes.size(), before.attributes.size());
    for (int i = 0; i < after.attributes.size(); ++i) {
        ASSERT_EQ(after.attributes.at(i).first, before.attributes.at(i).first);
        const CK_ATTRIBUTE_TYPE type = after.attributes.at(i).first;
        if (type == CKA_DV_PASSWORD_TYPE || type == CKA_DV_MODIFIED_DATE)
            EXPECT_NE(after.attributes.at(i).second, before.attributes.at(i).second) << std::hex << type;
        else
            EXPECT_EQ(after.attributes.at(i).second, before.attributes.at(i).second) << std::hex << type;
    }
    EXPECT_GE(dateOf(after.attributes.at(7).second), dateOf(after.attributes.at(6).second));
}

TEST_F(ProfileTest, EditWritesANewPassword)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE object = token.createProfile("alice", "WS", "old", true);
    // A non-empty password replaces the stored one, and the last argument switches the type from
    // automatic back to manual in the same call.
    EXPECT_TRUE(token.editProfile("alice", "WS", QString(), QStringLiteral("new pass"), false));
    EXPECT_EQ(token.readPassword(object), QStringLiteral("new pass"));
    EXPECT_FALSE(token.isAutoPasswordProfile(object));
}

TEST_F(ProfileTest, EditFailures)
{
    Token token(kUserPin, slot);
    token.createProfile("alice", "WS", "old", true);
    EXPECT_EQ(thrownMessage([&] { token.editProfile("nobody", "WS", QString(), "x", false); }),
              QStringLiteral("Не удалось найти нужный профиль на смарт-карте!"));
    EXPECT_TRUE(logged(4, QStringLiteral("Профиль не найден ")));

    // "--times 1" lets the fault expire, so the next case starts without it.
    addFault(QStringLiteral("QZ_DV_WritePassword"), CKR_DEVICE_ERROR, {"--times", "1"});
    EXPECT_EQ(thrownMessage([&] { token.editProfile("alice", "WS", QString(), "x", false); }),
              QStringLiteral("Не удалось записать профиль на смарт-карту!"));
    EXPECT_TRUE(logged(3, QStringLiteral("Ошибка записи пароля профиля на токен ")));

    addFault(QStringLiteral("C_SetAttributeValue"), CKR_ATTRIBUTE_READ_ONLY, {"--times", "1"});
    // The empty password keeps this call away from the password write, so the failing attribute
    // write is what ends it. Here the library's code is part of the thrown message; for the two
    // failures above the message is general.
    EXPECT_EQ(thrownMessage([&] { token.editProfile("alice", "WS", QString(), QString(), false); }),
              QStringLiteral("Ошибка в процессе редактирования профиля. Код возврата:невозможно установить значение "
                             "атрибута, т. к. он поддерживает только чтение"));
}

TEST_F(ProfileTest, PasswordTypeByUserAndDomain)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE object = token.createProfile("alice", "WS", "p", false);
    token.setProfilePasswordType("alice", "WS", true);
    EXPECT_TRUE(token.isAutoPasswordProfile(object));
    EXPECT_TRUE(logged(6, QStringLiteral("Установка типа пароля [Успех]")));
    // An unknown profile is reported by an exception, as there is no return value to check.
    EXPECT_EQ(thrownMessage([&] { token.setProfilePasswordType("bob", "WS", true); }),
              QStringLiteral("Профиль не найден на электронном ключе Orvane."));
}

TEST_F(ProfileTest, PasswordReadsBackUpToTheFirstNul)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE object = token.createProfile("alice", "WS", "p", false);
    QString withNul = QStringLiteral("abc");
    withNul += QChar(0);
    withNul += QStringLiteral("def");
    ASSERT_TRUE(token.setProfilePassword(object, withNul));
    // Writing keeps all 7 bytes, NUL included; reading stops at the NUL and returns "abc". A
    // password with a NUL inside therefore does not survive a round trip.
    EXPECT_EQ(*dumped(object).password, QByteArray("abc\0def", 7));
    EXPECT_EQ(token.readPassword(object), QStringLiteral("abc"));
    EXPECT_TRUE(logged(6, QStringLiteral("Чтение пароля [Успех]")));

    ASSERT_TRUE(token.setProfilePassword(object, QString()));
    // An empty password can be stored and reads back as empty without an error.
    EXPECT_EQ(token.readPassword(object), QString());
}

TEST_F(ProfileTest, PasswordReadFailure)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE object = token.createProfile("alice", "WS", "p", false);
    // readPassword() calls the library twice, and either call may fail: skipping none hits the
    // first, skipping one hits the second. Both must give the same message.
    for (const char* skip : {"0", "1"}) {
        addFault(QStringLiteral("QZ_DV_ReadPassword"), CKR_DEVICE_ERROR, {"--skip", skip, "--times", "1"});
        EXPECT_EQ(thrownMessage([&] { token.readPassword(object); }),
                  QStringLiteral("Ошибка чтения пароля. Код возврата: 48 (возникла проблема с электронным ключом и/или "
                                 "слотом)"))
            << skip;
    }
}

TEST_F(ProfileTest, PasswordNeedsTheUsersLogin)
{
    // Declared outside the scope because the handle is used again after the Token that created the
    // object is gone.
    CK_OBJECT_HANDLE object = 0;
    {
        Token token(kUserPin, slot);
        object = token.createProfile("alice", "WS", "p", false);
    }
    // Opened without a PIN. The login of the first Token ended with it, so this one has no right
    // to the password.
    Token bare(slot);
    EXPECT_EQ(thrownMessage([&] { bare.readPassword(object); }),
              QStringLiteral("Ошибка чтения пароля. Код возврата: 257 (действие не может быть выполнено, т. к. "
                             "пользователь не авторизован)"));
    // Writing reports the missing login by returning false, whereas reading throws.
    EXPECT_FALSE(bare.setProfilePassword(object, "x"));
}

TEST_F(ProfileTest, ClosingAnotherObjectKeepsTheLogin)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE object = token.createProfile("alice", "WS", "secret", false);
    {
        // Login state is per application: this object did not log in, so
        // it must not log out.
        Token other(slot);
    }
    // Reading a password needs the login, so this works only if closing the other Token left it in
    // place.
    EXPECT_EQ(token.readPassword(object), QStringLiteral("secret"));
}

TEST_F(ProfileTest, DeleteSetsTheRestartFlagEvenWhenItFails)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE first = token.createProfile("alice", "WS", "p", false);
    const CK_OBJECT_HANDLE second = token.createProfile("bob", "WS", "p", false);

    // Cleared because the two createProfile() calls above have set it.
    GlobalVals::instance()->setDaemonRestartNeeded(false);
    addFault(QStringLiteral("C_DestroyObject"), CKR_FUNCTION_FAILED, {"--times", "1"});
    // A failed removal returns false and does not throw, yet the restart flag is set as well.
    EXPECT_FALSE(token.deleteProfile(first));
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    EXPECT_TRUE(logged(6, QStringLiteral("Не удалось удалить профиль. Код ошибки: 6")));

    GlobalVals::instance()->setDaemonRestartNeeded(false);
    // The fault is spent and the object is still there, so the same handle can be deleted on a
    // second try.
    EXPECT_TRUE(token.deleteProfile(first));
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    EXPECT_TRUE(logged(6, QStringLiteral("Удален профиль. Потребуется перезапуск демона.")));
    // Handle 0, the result of an unsuccessful search, is refused without an exception.
    EXPECT_FALSE(token.deleteProfile(0));
    // The wildcard search would return the older profile if it still existed, so this shows that
    // the right one was removed.
    EXPECT_EQ(token.findProfile("*", "WS"), second);
}

TEST_F(ProfileTest, UserNameRename)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE object = token.createProfile("alice", "WS", "p", false);
    token.setProfileUserName(object, QStringLiteral("алиса"));
    EXPECT_EQ(token.profileUserName(object), QStringLiteral("алиса"));
    // The object is changed in place: the same handle is found under the new name.
    EXPECT_EQ(token.findProfile(QStringLiteral("алиса"), "WS"), object);
    EXPECT_TRUE(logged(6, QStringLiteral("Установка имени пользователя [Успех]")));
    addFault(QStringLiteral("C_SetAttributeValue"), CKR_ATTRIBUTE_VALUE_INVALID);
    EXPECT_EQ(thrownMessage([&] { token.setProfileUserName(object, "x"); }),
              QStringLiteral("Ошибка в процессе редактирования профиля. Код возврата:недопустимое значение атрибута"));
}

// Every byte of a value, NUL bytes included.
TEST_F(ProfileTest, AttributeTextKeepsBytesAfterNul)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE object = token.createProfile("alice", "WS", "p", false);
    const QByteArray bytes("ali\0ce\xd0\xb0", 8);
    ASSERT_TRUE(token.setAttribute(object, CKA_DV_USER_NAME, bytes.constData(), static_cast<CK_ULONG>(bytes.size())));
    const QString value = token.getAttribute(object, CKA_DV_USER_NAME);
    // Seven characters from eight bytes: the last two bytes form one Cyrillic letter, and the NUL
    // counts as a character.
    EXPECT_EQ(value.size(), 7);
    EXPECT_EQ(value, QString::fromUtf8(bytes.constData(), bytes.size()));
    EXPECT_EQ(value.toUtf8(), bytes);
}

// Each accessor signals failure in its own way: an empty string, a number with all bits set,
// false, or the library's return code. A caller of getAttribute() cannot tell a failed read from
// an empty value without the log.
TEST_F(ProfileTest, AttributeAccessorsLogFailures)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE missing = 0x7777;
    EXPECT_EQ(token.getAttribute(missing, CKA_DV_USER_NAME), QString());
    EXPECT_TRUE(logged(3, QStringLiteral("Ошибка поиска атрибута. Код возврата: 130 (недопустимый дескриптор объекта)")));
    // All bits set is the failure value, so it has to be compared with before the result is used
    // as a password type.
    EXPECT_EQ(token.getULongAttribute(missing, CKA_DV_PASSWORD_TYPE), ~CK_ULONG(0));
    EXPECT_TRUE(logged(3, QStringLiteral("Ошибка чтения атрибута на токене ")));
    EXPECT_FALSE(token.setULongAttribute(missing, CKA_DV_PASSWORD_TYPE, 1));
    EXPECT_TRUE(logged(3, QStringLiteral("Ошибка установки атрибута на токене ")));
    EXPECT_EQ(token.setStringAttribute(missing, CKA_DV_USER_NAME, "x"), CKR_OBJECT_HANDLE_INVALID);
}

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

TEST_F(ProfileTest, ListsProfilesAndAutomaticPasswordProfiles)
{
    Token token(kUserPin, slot);
    const CK_OBJECT_HANDLE alice = token.createProfile("alice", "WS", "p", false);
    const CK_OBJECT_HANDLE bob = token.createProfile("bob", "CORP", "p", true);
    token.createProfile("carol", "WS", "p", true);
    // A profile whose user name cannot be read is skipped, but still
    // counted: the first read of the third profile fails (each profile takes
    // two reads per text and one for the password type).
    addFault(QStringLiteral("C_GetAttributeValue"), CKR_DEVICE_ERROR, {"--skip", "10", "--times", "1"});

    // Five reads for each of the first two profiles make 10, so the eleventh read, the user name
    // of the third, is the one that fails.
    const QList<ProfileInfo> all = token.listProfiles();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(CK_OBJECT_HANDLE(all.at(0).id), alice);
    EXPECT_EQ(all.at(0).userName, QStringLiteral("alice"));
    EXPECT_EQ(all.at(0).host, QStringLiteral("WS"));
    EXPECT_FALSE(all.at(0).autoPass);
    EXPECT_EQ(all.at(0).policy, 2);
    EXPECT_EQ(CK_OBJECT_HANDLE(all.at(1).id), bob);
    EXPECT_TRUE(all.at(1).autoPass);
    // The logged number is that of the objects found, 3, and not the size of the returned list.
    EXPECT_TRUE(logged(6, QStringLiteral("Получение 3 профилей с токена [Успех]")));
    EXPECT_TRUE(logged(3, QStringLiteral("Ошибка поиска атрибута. Код возврата: 48 (возникла проблема с электронным "
                                         "ключом и/или слотом)")));

    // The fault was used up by the first listing, so carol can be read again here; alice is
    // filtered out by her password type.
    const QList<ProfileInfo> automatic = token.listAutoPasswordProfiles();
    ASSERT_EQ(automatic.size(), 2);
    EXPECT_EQ(CK_OBJECT_HANDLE(automatic.at(0).id), bob);
    EXPECT_EQ(automatic.at(1).userName, QStringLiteral("carol"));
    EXPECT_TRUE(logged(6, QStringLiteral("Получение 2 профилей с автоматическим паролем на токене [Успех]")));
}

struct SearchFaultCase {
    const char* function;
    // Whether the session's search is over after the failure; a failed
    // C_FindObjectsFinal leaves it to the library.
    bool searchEnded;
};

class ProfileSearchFaultTest : public ProfileTest, public ::testing::WithParamInterface<SearchFaultCase> {};

TEST_P(ProfileSearchFaultTest, FailedSearchIsAnErrorNotAnEmptyList)
{
    const SearchFaultCase& c = GetParam();
    {
        // The profile is created in a session of its own, so no search below starts from a session
        // that has been used before.
        Token token(kUserPin, slot);
        token.createProfile("alice", "WS", "p", false);
    }
    const QString message =
        QStringLiteral("Ошибка поиска профиля. Код возврата: 48 (возникла проблема с электронным ключом и/или слотом)");

    // The two listings throw, while findProfile() returns 0 and logs the same text. Its result
    // alone does not tell a failed search from a missing profile.
    const std::function<void(Token&)> searches[] = {
        [&](Token& t) { EXPECT_EQ(thrownMessage([&] { t.listProfiles(); }), message); },
        [&](Token& t) { EXPECT_EQ(thrownMessage([&] { t.listAutoPasswordProfiles(); }), message); },
        [&](Token& t) {
            EXPECT_EQ(t.findProfile("alice", "WS"), 0u);
            EXPECT_TRUE(logged(3, message));
        },
    };
    for (const auto& search : searches) {
        // A new session for each round, because a failed C_FindObjectsFinal may leave its search
        // open. It is opened before the fault is added, so the fault is not used up by the login.
        Token session(kUserPin, slot);
        addFault(QString::fromUtf8(c.function), CKR_DEVICE_ERROR, {"--times", "1"});
        search(session);
        // PKCS#11 allows one active search per session. Had the error path skipped
        // C_FindObjectsFinal, the next C_FindObjectsInit would be refused as a second operation.
        if (c.searchEnded) {
            // No search was left open: the next ones in the session work.
            EXPECT_EQ(session.listProfiles().size(), 1);
            EXPECT_NE(session.findProfile("alice", "WS"), 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileSearchFaultTest,
    ::testing::Values(SearchFaultCase{"C_FindObjectsInit", true}, SearchFaultCase{"C_FindObjects", true},
                      SearchFaultCase{"C_FindObjectsFinal", false}));

TEST_F(ProfileTest, ListingSeesAtMostOneThousandProfiles)
{
    // Swaps the default token for one with 8000000 bytes of memory to make room for 1001 objects.
    ctl({"remove", "--slot-id", QString::number(slot)});
    const CK_SLOT_ID roomy = addToken(QStringLiteral("Orvane Lumen"), {"--total-memory", "8000000"});
    Token token(kUserPin, roomy);
    for (int i = 0; i < 1001; ++i)
        ASSERT_NE(token.createProfile(QStringLiteral("user%1").arg(i), "WS", "p", false), 0u);
    // The profile past the limit is dropped without an error, and the log line gives 1000 as well,
    // so neither tells the caller that the list is cut short.
    EXPECT_EQ(token.listProfiles().size(), 1000);
    EXPECT_TRUE(logged(6, QStringLiteral("Получение 1000 профилей с токена [Успех]")));
}

} // namespace
