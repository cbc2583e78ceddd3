/*
 * Keeps the main settings as one encrypted JSON object. The constructor creates a missing file,
 * then reads, decrypts and parses it into the shared object. Getters and setters work on that
 * object in memory, so a change reaches the disk only through save(), which encrypts the whole
 * object again and replaces the file.
 */
#include "qzdrovak_config.h"

#include "atomic_file.h"
#include "dvexception.h"
#include "logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kBlock = 16;
// Files written under one key cannot be read under another: never change it.
constexpr char kKey[] = "Dv7#qZ!r2Lm9@pXw4Tn8&kYs6^bHc3Ue";
// sizeof counts the literal's closing NUL, hence the minus one.
static_assert(sizeof(kKey) - 1 == 32, "AES-256 needs a 32-byte key");
constexpr unsigned char kIv[kBlock] = {};
constexpr mode_t kFileMode = 0600;

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One pass of AES-256-CBC without OpenSSL's own padding (the padding is
// done by hand so that its check is exactly the file format's).
QByteArray aesCbc(const QByteArray& input, bool encrypting)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    // One spare block, since a cipher update may in general write up to a block more than its
    // input.
    QByteArray output(input.size() + kBlock, '\0');
    int written = 0;
    int last = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    // The chain stops at the first failure, a null context included. With padding off, input that
    // is not a whole number of blocks fails in the final call and throws.
    const bool ok = ctx
        && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(kKey), kIv, encrypting ? 1 : 0) == 1
        && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
        && EVP_CipherUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char*>(input.constData()), input.size()) == 1
        && EVP_CipherFinal_ex(ctx.get(), out + written, &last) == 1;
    if (!ok)
        throw DVException(QzdrovakConfig::tr("Ошибка шифрования файла конфигурации"));
    output.truncate(written + last);
    return output;
}

void ensureDirectory(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

} // namespace

QzdrovakConfig::QzdrovakConfig(const QString& path)
    : QzConfig(path)
{
    // Called from the constructor, save() is this class's own version and writes the still empty
    // object. Should it fail, the open below throws.
    if (!QFileInfo::exists(path)) {
        log(LogInfo, tr("Файл конфигурации не найден. Создание нового файла конфигурации."));
        save();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DVException(tr("Не удалось открыть файл конфигурации ") + path);
    bool ok = false;
    const QByteArray plain = decrypt(file.readAll(), &ok);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(plain, &error);
    // Both tests are needed: ok covers block size and pad count, the parser covers content that
    // decrypts to something other than JSON.
    if (!ok || error.error != QJsonParseError::NoError)
        throw DVException(tr("Некорректный формат файла конфигурации "));
    object = document.object();
}

bool QzdrovakConfig::autoUpdate()
{
    // This uses the writable operator, so reading an absent key adds it as null, which still reads
    // as the default.
    return (*this)[QStringLiteral("auto_update")].toBool(false);
}

void QzdrovakConfig::setAutoUpdate(bool enabled)
{
    (*this)[QStringLiteral("auto_update")] = enabled;
    log(LogInfo, tr("Установка автоматической проверки обновлений [Успех]"));
}

bool QzdrovakConfig::firstRun()
{
    // An absent key means a first run; it stays so for later starts until clearFirstRun() is
    // followed by save().
    return (*this)[QStringLiteral("first_run")].toBool(true);
}

void QzdrovakConfig::clearFirstRun()
{
    (*this)[QStringLiteral("first_run")] = false;
}

QString QzdrovakConfig::server()
{
    return (*this)[QStringLiteral("server")].toString();
}

void QzdrovakConfig::setServer(const QString& server)
{
    (*this)[QStringLiteral("server")] = server;
}

bool QzdrovakConfig::save()
{
    ensureDirectory(path);
    // A cipher failure throws DVException here, before the file is touched, instead of returning
    // false.
    const QByteArray cipher = encrypt(QJsonDocument(object).toJson(QJsonDocument::Indented));
    AtomicWriteOptions options;
    options.newFileMode = kFileMode;
    options.forceMode = true;
    QString error;
    if (!writeFileAtomically(path, cipher, options, &error)) {
        log(LogError, tr("Не удалось открыть файл конфигурации ") + path);
        log(LogError, error);
        return false;
    }
    log(LogInfo, tr("Запись файла конфигурации ") + path + QStringLiteral(" [Успех]"));
    return true;
}

QByteArray QzdrovakConfig::encrypt(const QByteArray& plain)
{
    // Each pad byte holds the pad length: 20 bytes get 12 bytes of value 12, and 32 bytes get a
    // full block of 16. There is always at least one, so decrypt() can rely on the last byte being
    // a count.
    const int pad = kBlock - plain.size() % kBlock;
    return aesCbc(plain + QByteArray(pad, static_cast<char>(pad)), true);
}

QByteArray QzdrovakConfig::decrypt(const QByteArray& cipher, bool* ok)
{
    if (ok)
        *ok = false;
    // Checked first because aesCbc() would throw on a partial block, and an empty input has no
    // last byte to read.
    if (cipher.size() < kBlock || cipher.size() % kBlock != 0)
        return QByteArray();
    QByteArray plain = aesCbc(cipher, false);
    const int pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > kBlock)
        return QByteArray();
    // At least 16 bytes are present and pad is at most 16, so this cannot cut past the start; a
    // lone full pad block leaves empty text.
    plain.chop(pad);
    if (ok)
        *ok = true;
    return plain;
}
