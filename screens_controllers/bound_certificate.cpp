/*
 * Runs one BoundFileReader in the constructor and keeps its outcome as a flag and a parsed
 * certificate, so later questions are answered from memory.
 */
#include "bound_certificate.h"

#include "bound_file_reader.h"
#include "logger.h"

#include <QFile>
#include <QObject>

BoundCertificate::BoundCertificate(const UserInfo& account)
{
    const BoundFileReader file(QFile::encodeName(account.home).toStdString(), static_cast<uid_t>(account.uid));
    const QString path = QFile::decodeName(QByteArray::fromStdString(file.path()));
    switch (file.status()) {
    // An account without the file is an ordinary case: nothing is logged and the object stays as
    // if default-constructed.
    case BoundFileReader::Status::Missing: return;
    case BoundFileReader::Status::Refused:
        log(LogWarning, QObject::tr("Файл привязанного сертификата %1 не принят: %2")
                            .arg(path, QString::fromStdString(file.reason())));
        return;
    case BoundFileReader::Status::Opened: break;
    }
    // Set before the parse, so a file that opened but does not load still counts as bound.
    m_bound = true;
    const std::vector<char> bytes = file.read();
    if (!m_certificate.load(QByteArray(bytes.data(), static_cast<int>(bytes.size())), true, PemCertificate)) {
        log(LogWarning, QObject::tr("Ошибка чтения файла сертификата %1").arg(path));
        return;
    }
    log(LogInfo, QObject::tr("Чтение сертификата %1 [Успех]").arg(path));
}
