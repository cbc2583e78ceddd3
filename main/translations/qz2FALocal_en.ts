<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>AtomicFile</name>
    <message>
        <source>Превышено время записи в файл</source>
        <translation>Writing to the file took too long</translation>
    </message>
</context>
<context>
    <name>BindCertScreen</name>
    <message>
        <source>Привязка сертификата</source>
        <translation>Assign certificate</translation>
    </message>
    <message>
        <source>Пользователь не выбран</source>
        <translation>User is not selected</translation>
    </message>
    <message>
        <source>Вы действительно хотите отвязать сертификат от пользователя?</source>
        <translation>Do you really want to unassign the certificate from the user?</translation>
    </message>
    <message>
        <source>Не удалось отвязать сертификат</source>
        <translation>Could not unassign the certificate</translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе установки политик входа</source>
        <translation>Unexpected error while setting the login policies</translation>
    </message>
    <message>
        <source>Не удалось определить пользователя!</source>
        <translation>Could not identify user!</translation>
    </message>
    <message>
        <source>Привяжите сертификаты к учетным записям и назначьте каждой политику входа в систему.</source>
        <translation>Assign certificates to the accounts and give each a login policy.</translation>
    </message>
    <message>
        <source>Учетная запись</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Политики входа</source>
        <translation>Login policies</translation>
    </message>
    <message>
        <source>Срок действия сертификата</source>
        <translation>Certificate validity</translation>
    </message>
    <message>
        <source>Отвязать</source>
        <translation>Unassign</translation>
    </message>
    <message>
        <source>Привязать</source>
        <translation>Assign</translation>
    </message>
</context>
<context>
    <name>BindCertTableController</name>
    <message>
        <source>Ошибка в процессе установки политики входа.

</source>
        <translation>An error occurred during the installation of the login policy.

</translation>
    </message>
    <message>
        <source>Установка политики входа для пользователя </source>
        <translation>Setting a login policy for a user </translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
    <message>
        <source>Удаление сертификатов для пользователя %1 %2</source>
        <translation>Removing certificates for a user %1 %2</translation>
    </message>
    <message>
        <source>[Успех]</source>
        <translation>[Success]</translation>
    </message>
    <message>
        <source>[Неудача]</source>
        <translation>[Failure]</translation>
    </message>
</context>
<context>
    <name>BindCertTableModel</name>
    <message>
        <source>Привязан</source>
        <translation>Assign</translation>
    </message>
    <message>
        <source>Не привязан</source>
        <translation>Unassigned</translation>
    </message>
</context>
<context>
    <name>BindCertWindow</name>
    <message>
        <source>Привязка сертификата</source>
        <translation>Certificate binding</translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation>Certificate hasn&apos;t been chosen</translation>
    </message>
    <message>
        <source>Сертификат не привязан</source>
        <translation>The certificate hasn&apos;t been bound</translation>
    </message>
    <message>
        <source>Управление сертификатами пользователя</source>
        <translation>Manage user certificates</translation>
    </message>
    <message>
        <source>Политики для входа в систему:</source>
        <translation>Login policies:</translation>
    </message>
    <message>
        <source>По паролю или PIN-коду</source>
        <translation>By password or PIN-code</translation>
    </message>
    <message>
        <source>Только по PIN-коду</source>
        <translation>Only by PIN-code</translation>
    </message>
    <message>
        <source>Только по паролю</source>
        <translation>Only by password</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>BoundCertWriter</name>
    <message>
        <source>Пользователь не существует: </source>
        <translation>User does not exist: </translation>
    </message>
    <message>
        <source>Нет доступа к ресурсу: </source>
        <translation>No access to the resource: </translation>
    </message>
    <message>
        <source>ChooseCertTableController: Привязка сертификата </source>
        <translation>ChooseCertTableController: Assign certificate </translation>
    </message>
    <message>
        <source> для пользователя </source>
        <translation> for the user </translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
    <message>
        <source>Не удалось создать временный файл для сертификата</source>
        <translation>Could not create a temporary file for the certificate</translation>
    </message>
    <message>
        <source>Превышено время выполнения команды %1 %2 [Ошибка]</source>
        <translation>Command execution time exceeded %1 %2 [Error]</translation>
    </message>
</context>
<context>
    <name>CertController</name>
    <message>
        <source>Удаление сертификата </source>
        <translation>Delete certificate </translation>
    </message>
    <message>
        <source> [Начало]</source>
        <translation> [Start]</translation>
    </message>
    <message>
        <source>Сертификат не найден на электронном ключе</source>
        <translation>The certificate was not found on the smart card</translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
    <message>
        <source>Не выбран электронный ключ Orvane</source>
        <translation>The Orvane smart card is not selected</translation>
    </message>
    <message>
        <source>Сертификат с таким ID контейнера уже существует, укажите другой.</source>
        <translation>Certificate with this ID already exist, set another ID.</translation>
    </message>
    <message>
        <source>PIN-код не может быть пустым</source>
        <translation>PIN must not be empty</translation>
    </message>
    <message>
        <source>Создание сертификата </source>
        <translation>Create a certificate </translation>
    </message>
    <message>
        <source> для пользователя </source>
        <translation> for the user </translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation>Certificate hasn&apos;t been chosen</translation>
    </message>
</context>
<context>
    <name>CertInfoWindow</name>
    <message>
        <source>О сертификате</source>
        <translation>About certificate</translation>
    </message>
    <message>
        <source>Срок действия сертификата</source>
        <translation>Certificate validity</translation>
    </message>
    <message>
        <source>Страна</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>Город</source>
        <translation>City</translation>
    </message>
    <message>
        <source>Организация</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Подразделение</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Открытый ключ</source>
        <translation>Public key</translation>
    </message>
    <message>
        <source>ID контейнера</source>
        <translation>Container ID</translation>
    </message>
    <message>
        <source>Версия</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Издатель сертификата</source>
        <translation>Certificate publisher</translation>
    </message>
    <message>
        <source>Владелец сертификата</source>
        <translation>Certificate owner</translation>
    </message>
    <message>
        <source>Имя домена</source>
        <translation>Domain name</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CertTable</name>
    <message>
        <source>Субъект</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>Издатель</source>
        <translation>Publisher</translation>
    </message>
    <message>
        <source>Срок действия</source>
        <translation>Validity</translation>
    </message>
    <message>
        <source>ID контейнера</source>
        <translation>Container ID</translation>
    </message>
</context>
<context>
    <name>CertTableController</name>
    <message>
        <source>Получение всех сертификатов с токена [Начало]</source>
        <translation>Get all certificates from token [Begin]</translation>
    </message>
    <message>
        <source>Ошибка в процессе получения списка сертификатов:
</source>
        <translation>An error occurred while getting the list of certificates:
</translation>
    </message>
    <message>
        <source>Получение всех сертификатов с токена [Успех]</source>
        <translation>Get all certificates from token [Success]</translation>
    </message>
    <message>
        <source>Установка текущего сертификата </source>
        <translation>Setting the current certificate </translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
</context>
<context>
    <name>ChainVerificationWindow</name>
    <message>
        <source>&lt; Нет данных &gt;</source>
        <translation>&lt; No data &gt;</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Выберите пользовательский сертификат</source>
        <translation>Select a user certificate</translation>
    </message>
    <message>
        <source>Сертификат</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Update</translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindow</name>
    <message>
        <source>Изменение пароля пользователя</source>
        <translation>Changing the user&apos;s password</translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе изменения пароля.</source>
        <translation>Unexpected error while changing the password.</translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе изменения срока действия пароля</source>
        <translation>Unexpected error while changing the password validity period</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ChooseAuthScreen</name>
    <message>
        <source>Выберите способ аутентификации</source>
        <translation>Choose the authentication method</translation>
    </message>
    <message>
        <source>Для корректной настройки удаленного доступа необходимо установить следующие пакеты:
</source>
        <translation>The following packages must be installed to set up remote access correctly:
</translation>
    </message>
    <message>
        <source>
Установить пакеты сейчас?</source>
        <translation>
Install the packages now?</translation>
    </message>
    <message>
        <source>Настройка обновления ПО</source>
        <translation>Software update settings</translation>
    </message>
    <message>
        <source>Сетевая</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Локальная</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>Удаленный доступ</source>
        <translation>Remote access</translation>
    </message>
</context>
<context>
    <name>ChooseCertScreen</name>
    <message>
        <source>Выбран электронный ключ с меткой </source>
        <translation>Selected smartcard </translation>
    </message>
    <message>
        <source>Не выбран сертификат!</source>
        <translation>No certificate selected!</translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation>Certificate hasn&apos;t been chosen</translation>
    </message>
    <message>
        <source>Обнаружены следующие сертификаты:</source>
        <translation>The following certificates were found:</translation>
    </message>
    <message>
        <source>На электронном ключе не обнаружено сертификатов. 
Создайте новый сертификат</source>
        <translation>No certificates found on the smart card. 
Create a new certificate</translation>
    </message>
    <message>
        <source>Создание нового сертификата</source>
        <translation>New certificate</translation>
    </message>
    <message>
        <source>Удалить выбранный сертификат</source>
        <translation>Remove the selected certificate</translation>
    </message>
    <message>
        <source>О сертификате</source>
        <translation>About certificate</translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation>Actions on removing the Orvane smart card</translation>
    </message>
</context>
<context>
    <name>ChooseCertTableController</name>
    <message>
        <source>Выбранный сертификат не совпадает с сертификатом на электронном ключе: список сертификатов изменился. Обновите список и выберите сертификат снова.</source>
        <translation>The chosen certificate does not match the certificate on the smart card: the list of certificates has changed. Refresh the list and choose the certificate again.</translation>
    </message>
    <message>
        <source>Ошибка в процессе привязки сертификата.</source>
        <translation>An error occurred while assigning the certificate.</translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation>Certificate hasn&apos;t been chosen</translation>
    </message>
</context>
<context>
    <name>ChooseChangePolicyNoToken</name>
    <message>
        <source>Управление политиками входа учетных записей без электронного ключа</source>
        <translation>Managing account login policies without the smart card</translation>
    </message>
    <message>
        <source>Вы действительно хотите отвязать сертификат от пользователя?</source>
        <translation>Do you really want to unassign the certificate from the user?</translation>
    </message>
    <message>
        <source>Не удалось отвязать сертификат</source>
        <translation>Could not unassign the certificate</translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе установки политик входа</source>
        <translation>Unexpected error while setting the login policies</translation>
    </message>
    <message>
        <source>Пароль пользователя %1 изменен.</source>
        <translation>The password of user %1 has been changed.</translation>
    </message>
    <message>
        <source>Вы изменяете способ входа пользователя %1 в систему.</source>
        <translation>You are changing how user %1 logs in to the system.</translation>
    </message>
    <message>
        <source>Пользователь не сможет использовать электронный ключ для входа.</source>
        <translation>The user will not be able to log in with the smart card.</translation>
    </message>
    <message>
        <source>Задайте новый пароль пользователя. Продолжить?</source>
        <translation>Set a new password for the user. Continue?</translation>
    </message>
    <message>
        <source>Настроенная политика входа: локальная с использованием PKI</source>
        <translation>Configured login policy: local with PKI</translation>
    </message>
    <message>
        <source>Настроенная политика входа: локальная без использования PKI</source>
        <translation>Configured login policy: local without PKI</translation>
    </message>
    <message>
        <source>Изменить пароль у выбранного пользователя</source>
        <translation>Change the password of the selected user</translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation>Actions on removing the Orvane smart card</translation>
    </message>
    <message>
        <source>Учетная запись</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Привязка сертификата</source>
        <translation>Certificate assignment</translation>
    </message>
    <message>
        <source>Политики входа</source>
        <translation>Login policies</translation>
    </message>
    <message>
        <source>Срок действия сертификата</source>
        <translation>Certificate validity</translation>
    </message>
    <message>
        <source>Привязан</source>
        <translation>Assign</translation>
    </message>
    <message>
        <source>Не привязан</source>
        <translation>Unassigned</translation>
    </message>
    <message>
        <source>Отвязать</source>
        <translation>Unassign</translation>
    </message>
    <message>
        <source>Привязать</source>
        <translation>Assign</translation>
    </message>
</context>
<context>
    <name>ChoosePkiScreen</name>
    <message>
        <source>Выберите способ входа в систему:</source>
        <translation>Choose the logon method:</translation>
    </message>
    <message>
        <source>С использованием PKI</source>
        <translation>With PKI</translation>
    </message>
    <message>
        <source>Аутентификация происходит с использованием сертификата и закрытого ключа пользователя</source>
        <translation>Authentication uses the user&apos;s certificate and private key</translation>
    </message>
    <message>
        <source>Без использования PKI</source>
        <translation>Without PKI</translation>
    </message>
    <message>
        <source>Аутентификация происходит с использованием профиля пользователя</source>
        <translation>Authentication uses the user&apos;s profile</translation>
    </message>
    <message>
        <source>OTP</source>
        <translation>OTP</translation>
    </message>
    <message>
        <source>Аутентификация происходит с использованием одноразового пароля</source>
        <translation>Authentication uses a one-time password</translation>
    </message>
</context>
<context>
    <name>ChooseProfileScreen</name>
    <message>
        <source>Электронный ключ Orvane с меткой %1 извлечен. Выберите электронный ключ.</source>
        <translation>The Orvane smart card labelled %1 has been removed. Choose a smart card.</translation>
    </message>
    <message>
        <source>Выбран электронный ключ с меткой </source>
        <translation>Selected smartcard </translation>
    </message>
    <message>
        <source>На выбранном электронном ключе Orvane профили для аутентификации отсутствуют</source>
        <translation>There are no authentication profiles on the selected Orvane smart card</translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе включения аутентификации</source>
        <translation>Unexpected error: can&apos;t enable authentication</translation>
    </message>
    <message>
        <source>Профиль не выбран</source>
        <translation>Profile was not chosen</translation>
    </message>
    <message>
        <source>Не выбран профиль!</source>
        <translation>Profile not chosen!</translation>
    </message>
    <message>
        <source>Вы пытаетесь разрешить аутентификацию без предъявления электронного ключа.</source>
        <translation>You are trying to allow authentication without presenting the smart card.</translation>
    </message>
    <message>
        <source>Это может негативно сказаться на безопасности системы.</source>
        <translation>This may harm the security of the system.</translation>
    </message>
    <message>
        <source>Если вы хотите продолжить, Вам будет необходимо заменить пароль в операционной системе и на электронном ключе.</source>
        <translation>If you continue, you will have to replace the password in the operating system and on the smart card.</translation>
    </message>
    <message>
        <source>Если вы хотите продолжить, Вам будет необходимо заменить пароль в операционной системе.</source>
        <translation>If you continue, you will have to replace the password in the operating system.</translation>
    </message>
    <message>
        <source>Продолжить?</source>
        <translation>Continue?</translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе назначения политики входа. Вероятно профиль дублируется на электронном ключе.</source>
        <translation>An unexpected error occurred in the process of assigning a logon policy. Probably the profile is duplicated on the smartcard.</translation>
    </message>
    <message>
        <source>Обнаружены следующие профили:</source>
        <translation>The following profiles were found:</translation>
    </message>
    <message>
        <source>На электронном ключе не обнаружено профилей. 
Создайте новый профиль</source>
        <translation>No profiles were found on the smart card.
Create a new profile</translation>
    </message>
    <message>
        <source>Создать профиль</source>
        <translation>Create a profile</translation>
    </message>
    <message>
        <source>Редактирование профиля</source>
        <translation>Edit the profile</translation>
    </message>
    <message>
        <source>Удалить выбранный профиль</source>
        <translation>Remove the selected profile</translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation>Actions when the Orvane smart card is removed</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Политика входа</source>
        <translation>Logon policy</translation>
    </message>
</context>
<context>
    <name>ChooseTokenScreen</name>
    <message>
        <source>Выберите электронный ключ Orvane</source>
        <translation>Choose an Orvane smart card</translation>
    </message>
    <message>
        <source>Метка</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>Приложение</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>Модель</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Номер модели</source>
        <translation>Model number</translation>
    </message>
    <message>
        <source>Свободная память</source>
        <translation>Free memory</translation>
    </message>
    <message>
        <source>Не обнаружено поддерживаемых модулей электронных ключей. 
Подключите ключ к USB-разъему или считывателю смарт-карт</source>
        <translation>No supported smart card modules were found.
Connect the key to the USB connector or smart card reader</translation>
    </message>
    <message>
        <source>Выберите электронный ключ для входа в систему:</source>
        <translation>Choose login smartcard:</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Пример настройки сетевой аутентификации с PKI</source>
        <translation>Example of setting up network authentication with PKI</translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с OTP</source>
        <translation>Example of setting up network authentication with OTP</translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с PKI и дополнительной OTP аутентификацией</source>
        <translation>Example of setting up network authentication with PKI and additional OTP authentication</translation>
    </message>
    <message>
        <source>Пример настройки локальной аутентификации с PKI</source>
        <translation>Example of setting up local authentication with PKI</translation>
    </message>
    <message>
        <source>Настройка сетевой аутентификации с PKI без графического интерфейса</source>
        <translation>Set up network authentication with PKI without the graphical interface</translation>
    </message>
    <message>
        <source>Корневой сертификат сервера</source>
        <translation>Root certificate of the server</translation>
    </message>
    <message>
        <source>Имя файла</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>IP-адрес целевого RDP-сервера</source>
        <translation>IP address of the target RDP server</translation>
    </message>
    <message>
        <source>RDP-порт</source>
        <translation>RDP port</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Название сервера</source>
        <translation>Server name</translation>
    </message>
    <message>
        <source>PIN-код пользователя</source>
        <translation>User PIN</translation>
    </message>
    <message>
        <source>Удаленный доступ по электронному ключу</source>
        <translation>Remote access with the token</translation>
    </message>
    <message>
        <source>Сгенерировать профиль</source>
        <translation>Generate a profile</translation>
    </message>
    <message>
        <source>Переписать профиль если таковой уже существует</source>
        <translation>Rewrite the profile if it already exists</translation>
    </message>
    <message>
        <source>Пароль профиля</source>
        <translation>Profile password</translation>
    </message>
    <message>
        <source>Название домена</source>
        <translation>Domain name</translation>
    </message>
    <message>
        <source>Список зависимостей для настройки сетевой аутентификации</source>
        <translation>List of dependencies for setting up network authentication</translation>
    </message>
    <message>
        <source>Включить/Выключить тему входа Drovak</source>
        <translation>Turn the Drovak logon theme on/off</translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane. Доступные действия: 0 - Бездействие, 1 - Блокировать сессию пользователя, 2 - Выключить компьютер</source>
        <translation>Action when the Orvane token is removed. Available actions: 0 - Do nothing, 1 - Lock the user session, 2 - Power off the computer</translation>
    </message>
    <message>
        <source>Настройка OTP аутентификации без графического интерфейса</source>
        <translation>Set up OTP authentication without the graphical interface</translation>
    </message>
    <message>
        <source>Настройка дополнительной OTP аутентификации, для сетевой аутентификации с pki</source>
        <translation>Set up additional OTP authentication for network authentication with PKI</translation>
    </message>
    <message>
        <source>Адрес Kelvor-сервера</source>
        <translation>Kelvor server address</translation>
    </message>
    <message>
        <source>Порт Kelvor-сервера</source>
        <translation>Kelvor server port</translation>
    </message>
    <message>
        <source>Протокол подключения</source>
        <translation>Connection protocol</translation>
    </message>
    <message>
        <source>Строковый идентификатор внешней системы</source>
        <translation>String identifier of the external system</translation>
    </message>
    <message>
        <source>Путь до api endpoint</source>
        <translation>Path to the API endpoint</translation>
    </message>
    <message>
        <source>Настройка сетевой аутентификации без PKI без графического интерфейса</source>
        <translation>Set up network authentication without PKI without the graphical interface</translation>
    </message>
    <message>
        <source>Настройка локальной аутентификации без PKI без графического интерфейса</source>
        <translation>Set up local authentication without PKI without the graphical interface</translation>
    </message>
    <message>
        <source>Настройка локальной аутентификации с PKI без графического интерфейса</source>
        <translation>Set up local authentication with PKI without the graphical interface</translation>
    </message>
    <message>
        <source>Имя локального пользователя</source>
        <translation>Local user name</translation>
    </message>
    <message>
        <source>Идентификатор сертификата, который будет привязан к пользователю</source>
        <translation>Identifier of the certificate to bind to the user</translation>
    </message>
    <message>
        <source>Пароль и PIN-код, заданные в командной строке (--password, --pin), видны другим пользователям системы, пока программа запускается.</source>
        <translation>A password and PIN given on the command line (--password, --pin) are visible to other users of the system while the program starts.</translation>
    </message>
    <message>
        <source>Текущая версия: </source>
        <translation>Current version: </translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с PKI: ./qzdrovak --network-install --cert &apos;/home/admin/123.cer&apos; &apos;/home/admin/321.cer&apos;</source>
        <translation>Example of setting up network authentication with PKI: ./qzdrovak --network-install --cert &apos;/home/admin/123.cer&apos; &apos;/home/admin/321.cer&apos;</translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с OTP: ./qzdrovak --network-otp-install --otp-server &apos;192.168.1.1&apos; --otp-port &apos;1234&apos; --otp-protocol &apos;HTTPS&apos; --otp-systemId &apos;Drovak&apos;</source>
        <translation>Example of setting up network authentication with OTP: ./qzdrovak --network-otp-install --otp-server &apos;192.168.1.1&apos; --otp-port &apos;1234&apos; --otp-protocol &apos;HTTPS&apos; --otp-systemId &apos;Drovak&apos;</translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с PKI с дополнительной OTP аутентификацией: ./qzdrovak --network-install --cert &apos;/home/admin/123.cer&apos; &apos;/home/admin/321.cer&apos; --additional-otp --otp-server &apos;192.168.1.1&apos; --otp-port &apos;1234&apos; --otp-protocol &apos;HTTPS&apos; --otp-systemId &apos;Drovak&apos; --otp-path-to-api-endpoint &apos;/KelvorEngine/Default/AuthenticationService/rest&apos;</source>
        <translation>Example of setting up network authentication with PKI and additional OTP authentication: ./qzdrovak --network-install --cert &apos;/home/admin/123.cer&apos; &apos;/home/admin/321.cer&apos; --additional-otp --otp-server &apos;192.168.1.1&apos; --otp-port &apos;1234&apos; --otp-protocol &apos;HTTPS&apos; --otp-systemId &apos;Drovak&apos; --otp-path-to-api-endpoint &apos;/KelvorEngine/Default/AuthenticationService/rest&apos;</translation>
    </message>
    <message>
        <source>Пример настройки локальной аутентификации с PKI: ./qzdrovak --local-pki-install --local-user-name &apos;userName&apos; --local-cert-id</source>
        <translation>Example of setting up local authentication with PKI: ./qzdrovak --local-pki-install --local-user-name &apos;userName&apos; --local-cert-id</translation>
    </message>
    <message>
        <source>Cert id можно получить командой &apos;pkcs11-tool --module /lib64/libqzPKCS11-2.so -O&apos;</source>
        <translation>The cert id can be obtained with the command &apos;pkcs11-tool --module /lib64/libqzPKCS11-2.so -O&apos;</translation>
    </message>
    <message>
        <source>Введена неправильная команда: попытка настроить одновременно несколько типов аутентификации.</source>
        <translation>Incorrect command: an attempt to configure several authentication types at once.</translation>
    </message>
    <message>
        <source>Не задан идентификатор слота slot-id</source>
        <translation>The slot identifier slot-id is not given</translation>
    </message>
    <message>
        <source>Не задан PIN-код</source>
        <translation>The PIN is not given</translation>
    </message>
    <message>
        <source>Не задан корневой сертификат сервера (--cert)</source>
        <translation>The root certificate of the server is not given (--cert)</translation>
    </message>
    <message>
        <source>Флаг --additional-otp используется только вместе с --network-install</source>
        <translation>The --additional-otp flag is used only together with --network-install</translation>
    </message>
    <message>
        <source>Не задан один из параметров OTP (otp-server, otp-port, otp-protocol, otp-systemId)</source>
        <translation>One of the OTP parameters is not given (otp-server, otp-port, otp-protocol, otp-systemId)</translation>
    </message>
    <message>
        <source>Укажите в качестве параметра флага --qz-greeter=&lt;on/off&gt;</source>
        <translation>Give the flag&apos;s parameter as --qz-greeter=&lt;on/off&gt;</translation>
    </message>
    <message>
        <source>Укажите в качестве параметра флага --qz-greeter-eject-action=&lt;0 - Бездействие, 1 - Блокировать сессию пользователя, 2 - Выключить компьютер&gt;</source>
        <translation>Give the flag&apos;s parameter as --qz-greeter-eject-action=&lt;0 - Do nothing, 1 - Lock the user session, 2 - Power off the computer&gt;</translation>
    </message>
    <message>
        <source>Идентификатор слота slot-id должен быть шестнадцатеричным числом</source>
        <translation>The slot identifier slot-id must be a hexadecimal number</translation>
    </message>
    <message>
        <source>Протокол подключения должен быть HTTP или HTTPS</source>
        <translation>The connection protocol must be HTTP or HTTPS</translation>
    </message>
    <message>
        <source>Порт Kelvor-сервера должен быть числом от 1 до 65535</source>
        <translation>The Kelvor server port must be a number from 1 to 65535</translation>
    </message>
    <message>
        <source>Конфигурирование успешно завершено, требуется перезагрузка</source>
        <translation>Configuration completed successfully, a reboot is required</translation>
    </message>
    <message>
        <source>Введите PIN</source>
        <translation>pin</translation>
    </message>
    <message>
        <source>Идентификатор слота, шестнадцатеричный, как 11 или 0x11 (слот 17 в десятичной записи)</source>
        <translation>Slot identifier, hexadecimal, as 11 or 0x11 (slot 17 in decimal)</translation>
    </message>
    <message>
        <source>Сессия удаленного доступа не может быть открыта без дисплея: окна ввода PIN-кода и сообщений некуда показать (не задан DISPLAY или WAYLAND_DISPLAY).</source>
        <translation>The remote access session cannot be opened without a display: there is nowhere to show the PIN dialog and the messages (neither DISPLAY nor WAYLAND_DISPLAY is set).</translation>
    </message>
    <message>
        <source>Не задан ключевой параметр %1</source>
        <translation>The key parameter %1 is not given</translation>
    </message>
    <message>
        <source>Параметры --local-user-name и --local-cert-id используются только вместе с --local-pki-install</source>
        <translation>The options --local-user-name and --local-cert-id are used only together with --local-pki-install</translation>
    </message>
    <message>
        <source>Не задан параметр сессии удаленного доступа --%1</source>
        <translation>The remote access session parameter --%1 is not given</translation>
    </message>
</context>
<context>
    <name>CommonData</name>
    <message>
        <source>Не удалось создать файл в памяти размером %1</source>
        <translation>Failed to create an in-memory file of size %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать сертификат</source>
        <translation>Failed to read the certificate</translation>
    </message>
    <message>
        <source>Не удалось создать BIO</source>
        <translation>Failed to create a BIO</translation>
    </message>
    <message>
        <source>Не удалось записать в BIO</source>
        <translation>Failed to write to the BIO</translation>
    </message>
    <message>
        <source>Не удалось прочитать из BIO</source>
        <translation>Failed to read from the BIO</translation>
    </message>
    <message>
        <source>Не удалось загрузить перевод %1</source>
        <translation>Failed to load the translation %1</translation>
    </message>
    <message>
        <source>Переключение языка невозможно: переводчик не установлен</source>
        <translation>The language cannot be switched: no translator is installed</translation>
    </message>
    <message>
        <source>Не удалось получить срок действия пароля </source>
        <translation>Failed to get the password expiry </translation>
    </message>
    <message>
        <source>Получение срока действия пароля [Успех] </source>
        <translation>Getting the password expiry [Success] </translation>
    </message>
    <message>
        <source>Не удалось получить владельца файла &apos;%1&apos; - файл не найден</source>
        <translation>Failed to get the owner of the file &apos;%1&apos; - file not found</translation>
    </message>
    <message>
        <source>Не удалось получить владельца файла &apos;%1&apos;, errno: %2</source>
        <translation>Failed to get the owner of the file &apos;%1&apos;, errno: %2</translation>
    </message>
    <message>
        <source>Не удалось получить владельца файла &apos;%1&apos;</source>
        <translation>Failed to get the owner of the file &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Ошибка конвертации</source>
        <translation>Conversion error</translation>
    </message>
    <message>
        <source>Конвертация DER сертификата в PEM. %1 [Ошибка]</source>
        <translation>Converting a DER certificate to PEM. %1 [Error]</translation>
    </message>
    <message>
        <source>Ошибка разбиения сертификата на части. Начало найдено на позиции %1, но конец не обнаружен.</source>
        <translation>Error splitting the certificates: a beginning was found at position %1, but no end.</translation>
    </message>
    <message>
        <source>Не удалось получить uid пользователя &apos;%1&apos;, errno: %2</source>
        <translation>Failed to get the uid of the user &apos;%1&apos;, errno: %2</translation>
    </message>
    <message>
        <source>Недопустимое имя пользователя или группы: &apos;%1&apos;, &apos;%2&apos;</source>
        <translation>Invalid user or group name: &apos;%1&apos;, &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1. Не удалось определить пользователя, запустившего программу: браузер не открывается от имени root [Ошибка]</source>
        <translation>Opening the external link %1. The user who started the program could not be determined: the browser is never opened as root [Error]</translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1. Недопустимая ссылка [Ошибка]</source>
        <translation>Opening the external link %1. Invalid link [Error]</translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1 [Начало]</source>
        <translation>Opening the external link %1 [Start]</translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1. Текст ошибки: %2 [Ошибка]</source>
        <translation>Opening the external link %1. Error text: %2 [Error]</translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1 [Успех]</source>
        <translation>Opening the external link %1 [Success]</translation>
    </message>
</context>
<context>
    <name>ConfigurationController</name>
    <message>
        <source>Отсутствует информация о домене: команда «%1» не вернула домен компьютера.
Введите компьютер в домен или сделайте полное имя компьютера разрешимым (например, строкой «IP-адрес полное-имя краткое-имя» в /etc/hosts).</source>
        <translation>No information about the domain: the command “%1” returned no domain for this computer.
Join the computer to the domain or make its full name resolvable (for example, with a line “IP-address full-name short-name” in /etc/hosts).</translation>
    </message>
    <message>
        <source>Ошибка при перезапуске демона: </source>
        <translation>Error restarting daemon: </translation>
    </message>
    <message>
        <source>Ошибка конфигурирования сетевой аутентификации. </source>
        <translation>Error configuring network authentication. </translation>
    </message>
    <message>
        <source>Неизвестная операционная система</source>
        <translation>Unknown operating system</translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен</source>
        <translation>Workstation is not entered into the domain</translation>
    </message>
    <message>
        <source>Не удалось отредактировать файл конфигурации</source>
        <translation>Cannot edit configuration file</translation>
    </message>
    <message>
        <source>Файл настроек не загружен</source>
        <translation>The settings file is not loaded</translation>
    </message>
    <message>
        <source>Не удалось записать файл настроек %1</source>
        <translation>Failed to write the settings file %1</translation>
    </message>
    <message>
        <source>Список путей API задан в неизвестном виде</source>
        <translation>The list of API paths is given in an unknown form</translation>
    </message>
    <message>
        <source>Не удалось записать файл конфигурации</source>
        <translation>Failed to write config file</translation>
    </message>
    <message>
        <source>Ошибка сохранения конфигурации в конфигурационный файл демона: %1</source>
        <translation>Error save configuration into a configuration file of the daemon: %1</translation>
    </message>
    <message>
        <source>Ошибка в процессе записи данных в конфигурационный файл</source>
        <translation>An error occurred while writing data to the configuration file</translation>
    </message>
    <message>
        <source>Ошибка при %1 темы входа Drovakd: %2</source>
        <translation>Error with %1 Drovakd login theme: %2</translation>
    </message>
    <message>
        <source>включении</source>
        <translation>enabling</translation>
    </message>
    <message>
        <source>отключении</source>
        <translation>disabling</translation>
    </message>
    <message>
        <source>%1 темы входа Drovakd</source>
        <translation>%1 of the Drovakd login theme</translation>
    </message>
    <message>
        <source>Включение</source>
        <translation>Enabling</translation>
    </message>
    <message>
        <source>Отключение</source>
        <translation>Disabling</translation>
    </message>
    <message>
        <source>Допустимы только латинские буквы, цифры и знаки, кроме , ; = &quot; \; значение не может начинаться с @ и начинаться или заканчиваться пробелом</source>
        <translation>Only Latin letters, digits and signs other than , ; = &quot; \ are allowed; the value cannot begin with @ or begin or end with a blank</translation>
    </message>
    <message>
        <source>Порт должен быть числом от 1 до 65535</source>
        <translation>The port must be a number from 1 to 65535</translation>
    </message>
    <message>
        <source>Адрес сервера</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Поле &quot;%1&quot;: %2</source>
        <translation>Field &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Тикет Kerberos получен успешно.</source>
        <translation>Kerberos tiket has been sucessfully recevied.</translation>
    </message>
    <message>
        <source>Не удалось создать файл контейнер для сертификатов </source>
        <translation>Failed to create container file for certificates </translation>
    </message>
    <message>
        <source>Отсутствует информация о домене в %1 (%2)
Возможно, компьютер не введен в домен или это сделано неправильно!</source>
        <translation>There is no information about the domain in %1 (%2)
The computer may not have been entered into the domain, or it may have been done incorrectly!</translation>
    </message>
    <message>
        <source>Не получилось корректно определить текущий домен!
В %1 (%2) - установлен домен %3,
а в %4 (%5) - установлен домен %6
Попробуйте заново присоединиться к нужному домену.</source>
        <translation>The current domain could not be determined correctly!
%1 (%2) names the domain %3,
while %4 (%5) names the domain %6
Try to join the right domain again.</translation>
    </message>
    <message>
        <source>Сохранение настроек OTP [Успех]</source>
        <translation>Saving the OTP settings [Success]</translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым</source>
        <translation>Username cannot be empty</translation>
    </message>
    <message>
        <source>Название сервера не может быть пустым</source>
        <translation>The server name cannot be empty</translation>
    </message>
    <message>
        <source>Не задан IP-адрес целевого сервера</source>
        <translation>The IP address of the target server is not set</translation>
    </message>
    <message>
        <source>Не выбран путь для сохранения файла</source>
        <translation>The path for saving a shortcut hasn&apos;t been entered</translation>
    </message>
    <message>
        <source>Не выбран электронный ключ Orvane</source>
        <translation>The Orvane smart card is not selected</translation>
    </message>
    <message>
        <source>Не удалось создать ярлык
</source>
        <translation>Can&apos;t create a shortcut
</translation>
    </message>
    <message>
        <source>Создание ярлыка удаленного доступа для пользователя </source>
        <translation>Create a remote access shortcut for a user </translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
</context>
<context>
    <name>ConfirmationWindow</name>
    <message>
        <source>Подтверждение действия</source>
        <translation>Action confirmation</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>CreateCertWindow</name>
    <message>
        <source>Создание нового сертификата</source>
        <translation>New certificate</translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым</source>
        <translation>User name cannot be empty</translation>
    </message>
    <message>
        <source>Сертификат успешно создан</source>
        <translation>Certificate successfully created</translation>
    </message>
    <message>
        <source>Сертификат не создан</source>
        <translation>Certificate was not created</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>Подразделение</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>Действителен до</source>
        <translation>Valid to</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Страна</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>Ключ</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Город</source>
        <translation>City</translation>
    </message>
    <message>
        <source>ID контейнера</source>
        <translation>Container ID</translation>
    </message>
    <message>
        <source>Организация</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Издатель сертификата</source>
        <translation>Certificate publisher</translation>
    </message>
    <message>
        <source>Владелец сертификата</source>
        <translation>Certificate owner</translation>
    </message>
    <message>
        <source>Открытый ключ</source>
        <translation>Public key</translation>
    </message>
    <message>
        <source>Создать</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Версия</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>CreateNetworkProfileWindow</name>
    <message>
        <source>Создание профиля</source>
        <translation>Profile creation</translation>
    </message>
    <message>
        <source>Профиль с указанным именем уже существует</source>
        <translation>A profile with this name already exists</translation>
    </message>
    <message>
        <source>Профиль успешно создан</source>
        <translation>Profile created successfully</translation>
    </message>
    <message>
        <source>Профиль не создан</source>
        <translation>The profile was not created</translation>
    </message>
    <message>
        <source>Создать профиль</source>
        <translation>Create a profile</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Домен</source>
        <translation>Domain</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Создать</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CreateProfileWindow</name>
    <message>
        <source>Создание профиля</source>
        <translation>Profile creation</translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым</source>
        <translation>User name cannot be empty</translation>
    </message>
    <message>
        <source>Имя сервера не может быть пустым</source>
        <translation>Computer name cannot be empty</translation>
    </message>
    <message>
        <source>Профиль с указанным именем уже существует</source>
        <translation>A profile with this name already exists</translation>
    </message>
    <message>
        <source>Вы пытаетесь создать профиль с которым невозможно будет войти т. к. пароль у пользователя в операционной системе может не совпадать с паролем на электронном ключе. Продолжить?</source>
        <translation>You are trying to create a profile that may not allow logging on, because the user&apos;s password in the operating system may differ from the password on the smart card. Continue?</translation>
    </message>
    <message>
        <source>Будет создан профиль, который возможно использовать для авторизации только на целевой машине(</source>
        <translation>A profile will be created that can be used for logon only on the target computer (</translation>
    </message>
    <message>
        <source>Профиль успешно создан</source>
        <translation>Profile created successfully</translation>
    </message>
    <message>
        <source>Профиль не создан</source>
        <translation>The profile was not created</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Имя компьютера</source>
        <translation>Computer name</translation>
    </message>
    <message>
        <source>Создать</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CustomCheckedComboBox</name>
    <message>
        <source>Выбрано:</source>
        <translation>Selected:</translation>
    </message>
    <message>
        <source>&lt; Нет данных &gt;</source>
        <translation>&lt; No data &gt;</translation>
    </message>
</context>
<context>
    <name>CustomMessageBox</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Создать профиль</source>
        <translation>Create profile</translation>
    </message>
    <message>
        <source>Редактировать профиль</source>
        <translation>Edit profile</translation>
    </message>
    <message>
        <source>Неполный список параметров профиля: %1</source>
        <translation>Incomplete list of profile parameters: %1</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Уведомление</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Детали...</source>
        <translation>Details...</translation>
    </message>
    <message>
        <source>Скрыть...</source>
        <translation>Hide...</translation>
    </message>
    <message>
        <source>Hide...</source>
        <translation>Hide...</translation>
    </message>
    <message>
        <source>Show...</source>
        <translation>Show...</translation>
    </message>
</context>
<context>
    <name>CustomPreloader</name>
    <message>
        <source>Подождите, идет выполнение операции</source>
        <translation>Please wait, the operation is in progress</translation>
    </message>
</context>
<context>
    <name>CustomTextArea</name>
    <message>
        <source>Вырезать</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
</context>
<context>
    <name>DeleteCertWindow</name>
    <message>
        <source>Удаление сертификата</source>
        <translation>Certificate deletion</translation>
    </message>
    <message>
        <source>Сертификат успешно удален</source>
        <translation>Certificate successfully removed</translation>
    </message>
    <message>
        <source>Сертификат не удален</source>
        <translation>Certificate was not removed</translation>
    </message>
    <message>
        <source>Удалить выбранный сертификат и связанные с ним ключи?</source>
        <translation>Remove chosen certificate and all assign keys?</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>DeleteProfileWindow</name>
    <message>
        <source>Удаление профиля</source>
        <translation>Profile deletion</translation>
    </message>
    <message>
        <source>Профиль успешно удален</source>
        <translation>Profile removed successfully</translation>
    </message>
    <message>
        <source>Профиль не удален</source>
        <translation>The profile was not removed</translation>
    </message>
    <message>
        <source>Удалить выбранный профиль </source>
        <translation>Remove the selected profile </translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>DependenciesExecutor</name>
    <message>
        <source>Рабочая станция не введена в домен</source>
        <translation>The workstation is not joined to a domain</translation>
    </message>
</context>
<context>
    <name>DiagnosticWindow</name>
    <message>
        <source>Диагностика</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Расширенные логи служб SSSD успешно включены.                    Перед сбором логов повторите вход в систему с использованием электронного ключа Orvane                    для более глубокой диагностики.</source>
        <translation>Extended SSSD service logs have been enabled.                    Before collecting the logs, log on again with the Orvane smart card                    for a deeper diagnosis.</translation>
    </message>
    <message>
        <source>Расширенные логи служб SSSD отключены</source>
        <translation>Extended SSSD service logs have been disabled</translation>
    </message>
    <message>
        <source>Произошла ошибка в процессе %1 расширенных логов служб SSSD</source>
        <translation>An error occurred while %1 the extended SSSD service logs</translation>
    </message>
    <message>
        <source>включения</source>
        <translation>enabling</translation>
    </message>
    <message>
        <source>отключения</source>
        <translation>disabling</translation>
    </message>
    <message>
        <source>Произошла ошибка в процессе получения логов</source>
        <translation>An error occurred while collecting the logs</translation>
    </message>
    <message>
        <source>Логи успешно собраны и находятся в архиве: %1</source>
        <translation>The logs have been collected into the archive: %1</translation>
    </message>
    <message>
        <source>Укажите директорию сбора логов</source>
        <translation>Specify the directory for collecting logs</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Включить расширенные логи службы SSSD</source>
        <translation>Enable extended SSSD service logs</translation>
    </message>
    <message>
        <source>Собрать</source>
        <translation>Collect</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DomainAdminAuthWindow</name>
    <message>
        <source>Введите учетные данные доменного администратора</source>
        <translation>Enter the domain administrator&apos;s credentials</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DomainTypeWindow</name>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Аутентификация</source>
        <translation>Authentication</translation>
    </message>
    <message>
        <source>Выберите тип домена</source>
        <translation>Choose the domain type</translation>
    </message>
</context>
<context>
    <name>DomainUserAuthWindow</name>
    <message>
        <source>Введите учетные данные доменного пользователя</source>
        <translation>Enter the domain user&apos;s credentials</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Доменное имя</source>
        <translation>Domain name</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ERRORS!</name>
    <message>
        <source>функция выполнена успешно</source>
        <translation>the function completed successfully</translation>
    </message>
    <message>
        <source>компьютер, на котором запущена библиотека, не имеет достаточно памяти для выполнения функции.</source>
        <translation>the computer running the library does not have enough memory to perform the function.</translation>
    </message>
    <message>
        <source>недопустимый идентификатор слота</source>
        <translation>invalid slot identifier</translation>
    </message>
    <message>
        <source>общий сбой при работе с библиотекой</source>
        <translation>general failure in the library</translation>
    </message>
    <message>
        <source>выполнение функции было прервано или она не может быть выполнена</source>
        <translation>the function was interrupted or cannot be performed</translation>
    </message>
    <message>
        <source>недопустимые аргументы</source>
        <translation>invalid arguments</translation>
    </message>
    <message>
        <source>возвращается, если C_WaitForSlotEvent() вызван в режиме без блокировки и новых событий слота нет</source>
        <translation>returned when C_WaitForSlotEvent() is called without blocking and there are no new slot events</translation>
    </message>
    <message>
        <source>невозможно использовать разделение ресурсов</source>
        <translation>resource locking cannot be used</translation>
    </message>
    <message>
        <source>невозможно установить значение атрибута, т. к. он поддерживает только чтение</source>
        <translation>the attribute value cannot be set because the attribute is read-only</translation>
    </message>
    <message>
        <source>запрашиваемый атрибут недоступен для чтения</source>
        <translation>the requested attribute cannot be read</translation>
    </message>
    <message>
        <source>недопустимый тип атрибута</source>
        <translation>invalid attribute type</translation>
    </message>
    <message>
        <source>недопустимое значение атрибута</source>
        <translation>invalid attribute value</translation>
    </message>
    <message>
        <source>недопустимые данные</source>
        <translation>invalid data</translation>
    </message>
    <message>
        <source>возникла проблема с электронным ключом и/или слотом</source>
        <translation>a problem occurred with the smart card and/or the slot</translation>
    </message>
    <message>
        <source>памяти электронного ключа недостаточно для данной операции</source>
        <translation>the smart card does not have enough memory for this operation</translation>
    </message>
    <message>
        <source>электронный ключ был изъят из слота</source>
        <translation>the smart card was removed from the slot</translation>
    </message>
    <message>
        <source>недопустимый размер зашифрованных данных</source>
        <translation>invalid length of the encrypted data</translation>
    </message>
    <message>
        <source>вызванная функция не поддерживается библиотекой</source>
        <translation>the called function is not supported by the library</translation>
    </message>
    <message>
        <source>недопустимый дескриптор ключа</source>
        <translation>invalid key handle</translation>
    </message>
    <message>
        <source>размер ключа лежит за пределами, поддерживаемыми библиотекой</source>
        <translation>the key size is outside the range the library supports</translation>
    </message>
    <message>
        <source>данный ключ невозможно использовать с указанным механизмом</source>
        <translation>this key cannot be used with the given mechanism</translation>
    </message>
    <message>
        <source>атрибуты ключа не позволяют его использование данным образом</source>
        <translation>the key&apos;s attributes do not allow this use of it</translation>
    </message>
    <message>
        <source>библиотека не может экспортировать данный ключ</source>
        <translation>the library cannot export this key</translation>
    </message>
    <message>
        <source>недопустимый механизм</source>
        <translation>invalid mechanism</translation>
    </message>
    <message>
        <source>недопустимый параметр механизма</source>
        <translation>invalid mechanism parameter</translation>
    </message>
    <message>
        <source>недопустимый дескриптор объекта</source>
        <translation>invalid object handle</translation>
    </message>
    <message>
        <source>на устройстве уже есть активная операция, что не позволяет начать новую операцию</source>
        <translation>an operation is already active on the device, so a new one cannot start</translation>
    </message>
    <message>
        <source>в указанном сеансе нет активной операции данного типа</source>
        <translation>the session has no active operation of this type</translation>
    </message>
    <message>
        <source>неверный PIN-код</source>
        <translation>incorrect PIN-code</translation>
    </message>
    <message>
        <source>недопустимый PIN-код</source>
        <translation>invalid PIN-code</translation>
    </message>
    <message>
        <source>недопустимый размер PIN-кода</source>
        <translation>invalid PIN-code length</translation>
    </message>
    <message>
        <source>указанный PIN-код заблокирован и не может быть использован</source>
        <translation>the PIN-code is blocked and cannot be used</translation>
    </message>
    <message>
        <source>сеанс был закрыт в момент выполнения функции</source>
        <translation>the session was closed while the function was running</translation>
    </message>
    <message>
        <source>открыто слишком большое количество сеансов</source>
        <translation>too many sessions are open</translation>
    </message>
    <message>
        <source>недопустимый дескриптор сеанса</source>
        <translation>invalid session handle</translation>
    </message>
    <message>
        <source>данный электронный ключ не поддерживает параллельные сеансы</source>
        <translation>this smart card does not support parallel sessions</translation>
    </message>
    <message>
        <source>сеанс с данным электронным ключом уже существует, следовательно, электронный ключ не может быть инициализирован</source>
        <translation>a session with this smart card already exists, so the smart card cannot be initialized</translation>
    </message>
    <message>
        <source>сеанс на чтение уже открыт и администратор не может быть авторизован</source>
        <translation>a read-only session is open, so the administrator cannot log in</translation>
    </message>
    <message>
        <source>сеанс чтения/записи уже открыт, администратор не имеет возможности авторизоваться</source>
        <translation>a read/write session is already open, so the administrator cannot log in</translation>
    </message>
    <message>
        <source>недопустимая подпись</source>
        <translation>invalid signature</translation>
    </message>
    <message>
        <source>недопустимый размер подписи</source>
        <translation>invalid signature length</translation>
    </message>
    <message>
        <source>шаблон, указанный для создания объекта, неполон</source>
        <translation>the template for creating the object is incomplete</translation>
    </message>
    <message>
        <source>шаблон, указанный для создания объекта, содержит конфликтующие атрибуты</source>
        <translation>the template for creating the object has conflicting attributes</translation>
    </message>
    <message>
        <source>в слоте отсутствует электронный ключ</source>
        <translation>there is no smart card in the slot</translation>
    </message>
    <message>
        <source>электронный ключ не поддерживается</source>
        <translation>the smart card is not supported</translation>
    </message>
    <message>
        <source>данный электронный ключ защищен от записи</source>
        <translation>this smart card is write-protected</translation>
    </message>
    <message>
        <source>пользователь уже авторизован</source>
        <translation>the user is already logged in</translation>
    </message>
    <message>
        <source>действие не может быть выполнено, т. к. пользователь не авторизован</source>
        <translation>the action cannot be performed because the user is not logged in</translation>
    </message>
    <message>
        <source>PIN-код пользователя не инициализирован (см. C_InitPIN())</source>
        <translation>the user PIN-code is not initialized (see C_InitPIN())</translation>
    </message>
    <message>
        <source>недопустимый тип пользователя</source>
        <translation>invalid user type</translation>
    </message>
    <message>
        <source>указанный пользователь не может быть авторизован в данном сеансе, так как другой пользователь уже авторизован в нем</source>
        <translation>the user cannot log in to this session because another user is already logged in to it</translation>
    </message>
    <message>
        <source>вывод функции слишком велик для предоставленного буфера</source>
        <translation>the function&apos;s output is too large for the given buffer</translation>
    </message>
    <message>
        <source>запрашиваемый объект недоступен для чтения</source>
        <translation>the requested object cannot be read</translation>
    </message>
    <message>
        <source>функция не может быть выполнена, т. к. библиотека еще не была инициализирована (см. C_Initialize())</source>
        <translation>the function cannot be performed because the library has not been initialized (see C_Initialize())</translation>
    </message>
    <message>
        <source>библиотека уже была инициализирована вызовомC_Initialize() и не была закрыта соответствующим вызовом C_Finalize()</source>
        <translation>the library was already initialized by C_Initialize() and not closed by a matching C_Finalize()</translation>
    </message>
    <message>
        <source>запрос на подпись отклонен пользователем</source>
        <translation>the signature request was rejected by the user</translation>
    </message>
    <message>
        <source>PIN-код уже установлен</source>
        <translation>the PIN-code is already set</translation>
    </message>
    <message>
        <source>неправильный PUK-код</source>
        <translation>incorrect PUK-code</translation>
    </message>
    <message>
        <source>невозможно разблокировать PIN-код</source>
        <translation>the PIN-code cannot be unblocked</translation>
    </message>
    <message>
        <source>недопустимые символы в значении PUK-кода</source>
        <translation>invalid characters in the PUK-code</translation>
    </message>
    <message>
        <source>для выполнения команды необходимо установить защищённое соединение</source>
        <translation>a secure connection is required to run the command</translation>
    </message>
    <message>
        <source>при проверке подписи под PKCS #7 на Orvane-2 ГОСТ не был найден открытый ключ</source>
        <translation>no public key was found while verifying a PKCS #7 signature on Orvane-2 GOST</translation>
    </message>
    <message>
        <source>ошибка TLS - необходимо передать больше данных для расшифровки сообщения</source>
        <translation>TLS error: more data is needed to decrypt the message</translation>
    </message>
</context>
<context>
    <name>EditNetworkProfileWindow</name>
    <message>
        <source>Редактирование профиля</source>
        <translation>Edit the profile</translation>
    </message>
    <message>
        <source>Профиль успешно отредактирован</source>
        <translation>Profile edited successfully</translation>
    </message>
    <message>
        <source>Профиль не отредактирован</source>
        <translation>The profile was not edited</translation>
    </message>
    <message>
        <source>Редактировать профиль</source>
        <translation>Edit the profile</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Домен</source>
        <translation>Domain</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditProfileWidget</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Не удалось найти профиль &quot; %1 &quot;. Для создания профиля &quot; %1 &quot; введите пароль пользователя &quot; %1 &quot; :</source>
        <translation>Profile &quot; %1 &quot; was not found. To create profile &quot; %1 &quot; enter the password of user &quot; %1 &quot; :</translation>
    </message>
    <message>
        <source>Не удалось подключиться по данным с профиля &quot; %1 &quot;. Введите корректный пароль:</source>
        <translation>Failed to log on with the data of profile &quot; %1 &quot;. Enter the correct password:</translation>
    </message>
    <message>
        <source>Некорректный идентификатор слота электронного ключа Orvane: %1</source>
        <translation>Invalid slot identifier of the Orvane smart card: %1</translation>
    </message>
    <message>
        <source>Критическая ошибка</source>
        <translation>Critical error</translation>
    </message>
    <message>
        <source>Критическая ошибка в взаимодействии с электронным ключом Orvane </source>
        <translation>Critical error communicating with the Orvane smart card </translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Пароль не задан!</source>
        <translation>The password is not set!</translation>
    </message>
    <message>
        <source>Имя пользователя не задано!</source>
        <translation>The user name is not set!</translation>
    </message>
    <message>
        <source>Успех</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Профиль успешно создан!</source>
        <translation>The profile has been created!</translation>
    </message>
    <message>
        <source>Не удалось создать профиль на электронном ключе Orvane</source>
        <translation>Failed to create the profile on the Orvane smart card</translation>
    </message>
    <message>
        <source>Не найден профиль на электронном ключе Orvane!</source>
        <translation>The profile was not found on the Orvane smart card!</translation>
    </message>
    <message>
        <source>Пароль успешно изменен!</source>
        <translation>The password has been changed!</translation>
    </message>
    <message>
        <source>Не удалось записать новый пароль на профиль!</source>
        <translation>Failed to write the new password to the profile!</translation>
    </message>
</context>
<context>
    <name>EditProfileWindow</name>
    <message>
        <source>Редактирование профиля</source>
        <translation>Profile editing</translation>
    </message>
    <message>
        <source>Вы пытаетесь изменить профиль с которым невозможно будет войти т. к. пароль у пользователя в операционной системе может не совпадать с паролем на электронном ключе. Продолжить?</source>
        <translation>You are trying to change a profile so that it may not allow logging on, because the user&apos;s password in the operating system may differ from the password on the smart card. Continue?</translation>
    </message>
    <message>
        <source>Профиль успешно отредактирован</source>
        <translation>Profile edited successfully</translation>
    </message>
    <message>
        <source>Профиль не отредактирован</source>
        <translation>The profile was not edited</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Имя компьютера</source>
        <translation>Computer name</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EjectActionWindow</name>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation>Actions when extracting the Orvane smart card</translation>
    </message>
    <message>
        <source>Настройки успешно сохранены.</source>
        <translation>Settings have been saved sucessfully.</translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе сохранения конфигурации</source>
        <translation>Can&apos;t save the configuration</translation>
    </message>
    <message>
        <source>Выполнить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Executor</name>
    <message>
        <source>Ошибка сессии удаленного доступа(%1).

</source>
        <translation>Remote access session error(%1).

</translation>
    </message>
</context>
<context>
    <name>FinishScreen</name>
    <message>
        <source>Завершение настройки аутентификации</source>
        <translation>Completing the authentication setup</translation>
    </message>
    <message>
        <source>Завершить</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Настройка завершена. Перезагрузите компьютер, чтобы изменения вступили в силу.&lt;br&gt;                    &lt;b&gt;ВАЖНО:&lt;/b&gt; для корректной работы сетевой аутентификации необходимо поместить все объекты на смарт-карте в контейнер.&lt;br&gt;                    В противном случае, сетевая аутентификация с данной смарт-картой работать &lt;b&gt;не будет&lt;/b&gt;.</source>
        <translation>Setup is complete. Restart the computer for the changes to take effect.&lt;br&gt;                    &lt;b&gt;IMPORTANT:&lt;/b&gt; for network authentication to work, all objects on the smart card must be placed in a container.&lt;br&gt;                    Otherwise network authentication with this smart card will &lt;b&gt;not&lt;/b&gt; work.</translation>
    </message>
    <message>
        <source>Настройка завершена. Перезагрузите компьютер, чтобы изменения вступили в силу.</source>
        <translation>Setup is complete. Restart the computer for the changes to take effect.</translation>
    </message>
    <message>
        <source>Не удалось изменить тему входа Drovak</source>
        <translation>Failed to change the Drovak logon theme</translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation>Actions when extracting the Orvane smart card</translation>
    </message>
    <message>
        <source>Бездействие</source>
        <translation>Do nothing</translation>
    </message>
    <message>
        <source>Блокировать сессию пользователя</source>
        <translation>Lock the user session</translation>
    </message>
    <message>
        <source>Выключить компьютер</source>
        <translation>Shut down the computer</translation>
    </message>
    <message>
        <source>Закрывать удаленное подключение</source>
        <translation>Close the remote connection</translation>
    </message>
    <message>
        <source>Перезагрузить компьютер</source>
        <translation>Restart the computer</translation>
    </message>
    <message>
        <source>Использовать тему входа Drovak (требуется перезагрузка)</source>
        <translation>Use the Drovak logon theme (restart required)</translation>
    </message>
    <message>
        <source>Использовать тему входа Drovak (необходимо установить окно входа Drovak)</source>
        <translation>Use the Drovak logon theme (the Drovak logon window must be installed)</translation>
    </message>
</context>
<context>
    <name>FreeRDPExecutor</name>
    <message>
        <source>Не удалось обнаружить электронный ключ Orvane. Запуск сессии удаленного доступ будет произведен без электронного ключа Orvane.</source>
        <translation>No Orvane key was found. The remote access session will be started without the Orvane key.</translation>
    </message>
    <message>
        <source>Для продолжения нажмите кнопку &quot;OK&quot;</source>
        <translation>Press &quot;OK&quot; to continue</translation>
    </message>
    <message>
        <source>Запуск сессии удаленного доступа [Начало]</source>
        <translation>Starting the remote access session [Start]</translation>
    </message>
    <message>
        <source>RDP сессия не будет создана!</source>
        <translation>The RDP session will not be created!</translation>
    </message>
    <message>
        <source>Введите PIN</source>
        <translation>Enter PIN</translation>
    </message>
    <message>
        <source>PIN: </source>
        <translation>PIN: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Сертификат на электронном ключе не соответствует пользователю для которого создан сертификат</source>
        <translation>The certificate on the key does not match the user the certificate was issued for</translation>
    </message>
    <message>
        <source>Профиль не был найден на токене</source>
        <translation>The profile was not found on the token</translation>
    </message>
    <message>
        <source>Проверка запуска xfreerdp(checkAuthRDPSession). Использование сертификата: %1. Команда: %2</source>
        <translation>Checking the xfreerdp start (checkAuthRDPSession). Certificate used: %1. Command: %2</translation>
    </message>
    <message>
        <source>Ошибка в процессе проверки сессии удаленного доступа</source>
        <translation>Error while checking the remote access session</translation>
    </message>
    <message>
        <source>Ошибка в процессе завершения проверки сессии удаленного доступа</source>
        <translation>Error while finishing the remote access session check</translation>
    </message>
    <message>
        <source>Пароль для пользователя %1 устарел!</source>
        <translation>The password of user %1 has expired!</translation>
    </message>
    <message>
        <source>Ошибка в процессе проверки сессии удаленного доступа. Возможно, указанный сервер отсутствует в сети (Проверьте настройку Network Level Authentication).</source>
        <translation>Error while checking the remote access session. The server may not be on the network (check the Network Level Authentication setting).</translation>
    </message>
    <message>
        <source>Ошибка вызова xfreerdp. Возможно в логине или пароле есть неподдерживаемые символы.</source>
        <translation>Error calling xfreerdp. The login or password may contain unsupported characters.</translation>
    </message>
    <message>
        <source>Попробуйте использовать другой логин или пароль, без специальных символов. 
Код ошибки xfreerdp: %1</source>
        <translation>Try another login or password without special characters. 
xfreerdp error code: %1</translation>
    </message>
    <message>
        <source>Ошибка в процессе проверки лицензии в ходе сессии удаленного доступа</source>
        <translation>Error while checking the license during the remote access session</translation>
    </message>
    <message>
        <source>Код ошибки: %1</source>
        <translation>Error code: %1</translation>
    </message>
    <message>
        <source>Не удалось проверить аутентификационные данные</source>
        <translation>The authentication data could not be checked</translation>
    </message>
    <message>
        <source>На целевом рабочем месте не включена поддержка SSL</source>
        <translation>SSL support is not enabled on the target workstation</translation>
    </message>
    <message>
        <source>Проверьте корректность настройки удаленного доступа на целевом рабочем месте</source>
        <translation>Check the remote access settings on the target workstation</translation>
    </message>
    <message>
        <source>Запуск xfreerdp(runFreeRdpSession). Использование сертификата: %1. Команда: %2</source>
        <translation>Starting xfreerdp (runFreeRdpSession). Certificate used: %1. Command: %2</translation>
    </message>
    <message>
        <source>Ошибка в процессе запуска сессии удаленного доступа</source>
        <translation>Error while starting the remote access session</translation>
    </message>
    <message>
        <source>Ошибка в процессе завершения сессии удаленного доступа</source>
        <translation>Error while finishing the remote access session</translation>
    </message>
    <message>
        <source>Сессия удаленного доступа успешно завершена</source>
        <translation>The remote access session has ended successfully</translation>
    </message>
    <message>
        <source>Для выхода нажмите кнопку &quot;OK&quot;</source>
        <translation>Press &quot;OK&quot; to exit</translation>
    </message>
    <message>
        <source>Ошибка в процессе подключения к серверу с профилем пользователя &quot; %1 &quot;. Возможно, указанные вами данные недействительны (Проверьте данные на профиле или обратитесь к администратору).</source>
        <translation>Error connecting to the server with the profile of user &quot; %1 &quot;. The data you gave may be invalid (check the profile data or contact your administrator).</translation>
    </message>
    <message>
        <source>Ошибка в процессе запуска сессии удаленного доступа. Возможно, указанный сервер отсутствует в сети или некорректно настроен (Проверьте настройку Network Level Authentication).</source>
        <translation>Error while starting the remote access session. The server may not be on the network or may be misconfigured (check the Network Level Authentication setting).</translation>
    </message>
    <message>
        <source>Ошибка в процессе запуска сессии удаленного доступа. Возможно, пароль пользователя устарел.(Проверьте настройку Network Level Authentication).</source>
        <translation>Error while starting the remote access session. The user&apos;s password may have expired. (Check the Network Level Authentication setting).</translation>
    </message>
    <message>
        <source>Профиль имеет некорректные данные (Логин, Пароль, Доменное имя)</source>
        <translation>The profile has incorrect data (login, password, domain name)</translation>
    </message>
    <message>
        <source>Пользователь отказался создавать новый профиль</source>
        <translation>The user declined to create a new profile</translation>
    </message>
    <message>
        <source>Пользователь отказался изменять пароль в профиле</source>
        <translation>The user declined to change the profile password</translation>
    </message>
    <message>
        <source>Пользователь создал новый профиль</source>
        <translation>The user created a new profile</translation>
    </message>
    <message>
        <source>Пользователь изменил пароль для профиля</source>
        <translation>The user changed the profile password</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Уведомление</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Детали...</source>
        <translation>Details...</translation>
    </message>
    <message>
        <source>Скрыть...</source>
        <translation>Hide...</translation>
    </message>
    <message>
        <source>Инициализация...</source>
        <translation>Initialization...</translation>
    </message>
</context>
<context>
    <name>GlobalVals</name>
    <message>
        <source>По паролю или PIN-коду</source>
        <translation>By password or PIN-code</translation>
    </message>
    <message>
        <source>Только по PIN-коду</source>
        <translation>Only by PIN-code</translation>
    </message>
    <message>
        <source>Только по паролю</source>
        <translation>Only by password</translation>
    </message>
    <message>
        <source>Не настроена</source>
        <translation>Not configured</translation>
    </message>
    <message>
        <source>Не удалось создать идентификатор сертификата: все идентификаторы заняты</source>
        <translation>Failed to create a certificate identifier: all identifiers are taken</translation>
    </message>
    <message>
        <source>Backup-файла </source>
        <translation>Backup file </translation>
    </message>
    <message>
        <source> не существует </source>
        <translation> does not exist </translation>
    </message>
    <message>
        <source>Не удалось восстановить файл %1 из резервной копии %2: %3</source>
        <translation>Failed to restore file %1 from backup %2: %3</translation>
    </message>
    <message>
        <source>Восстановление файла резервной копии </source>
        <translation>Restoring the backup file </translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
    <message>
        <source>файл </source>
        <translation>file </translation>
    </message>
    <message>
        <source>не был открыт!</source>
        <translation>was not opened!</translation>
    </message>
    <message>
        <source> не был записан: </source>
        <translation> was not written: </translation>
    </message>
    <message>
        <source>Восстановление pam-конфига </source>
        <translation>Restoring the pam config </translation>
    </message>
</context>
<context>
    <name>KdcHostNamesWindow</name>
    <message>
        <source>Укажите полные имена центров распределения ключей Kerberos (KDC)</source>
        <translation>Specify the fully qualified Kerberos Key Distribution Center (KDC) names</translation>
    </message>
    <message>
        <source>Список KDC пуст</source>
        <translation>The KDC list is empty</translation>
    </message>
    <message>
        <source>В некоторые имена было автоматически добавлено название домена. 
Проверьте корректность данных.</source>
        <translation>The domain name was automatically added to some names.
Check the correctness of the data.</translation>
    </message>
    <message>
        <source>Удалить строку</source>
        <translation>Remove line</translation>
    </message>
    <message>
        <source>Добавить строку</source>
        <translation>Add line</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LanguageButton</name>
    <message>
        <source>Перевести на английский</source>
        <translation>Translate into Russian</translation>
    </message>
</context>
<context>
    <name>LicenseScreen</name>
    <message>
        <source>Лицензионное соглашение</source>
        <translation>License agreement</translation>
    </message>
    <message>
        <source>Я прочитал лицензионное соглашение и принимаю его.</source>
        <translation>I have read the license agreement and accept it.</translation>
    </message>
</context>
<context>
    <name>LocalNoPkiExecutor</name>
    <message>
        <source>Удаленная установка локальной аутентификации без PKI [Начало]</source>
        <translation>Remote setup of local authentication without PKI [Start]</translation>
    </message>
    <message>
        <source>Удаленная установка локальной аутентификации без PKI [Успех]</source>
        <translation>Remote setup of local authentication without PKI [Success]</translation>
    </message>
</context>
<context>
    <name>LocalPkiExecutor</name>
    <message>
        <source>Удаленная установка локальной аутентификации с PKI [Начало]</source>
        <translation>Remote setup of local authentication with PKI [Start]</translation>
    </message>
    <message>
        <source>Удаленная установка локальной аутентификации с PKI [Успех]</source>
        <translation>Remote setup of local authentication with PKI [Success]</translation>
    </message>
    <message>
        <source>Не удалось найти выбранный сертификат на токене, certId:</source>
        <translation>Failed to find the chosen certificate on the token, certId:</translation>
    </message>
</context>
<context>
    <name>LocalPolicyChange</name>
    <message>
        <source>Не удалось назначить политику входа для пользователя </source>
        <translation>Failed to assign login policy for user </translation>
    </message>
    <message>
        <source>Назначение политики входа пользователю </source>
        <translation>Assigning a Login Policy to a user </translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
</context>
<context>
    <name>MarkedStep</name>
    <message>
        <source>Программа завершается: команда %1 не запущена</source>
        <translation>The program is ending: command %1 was not started</translation>
    </message>
</context>
<context>
    <name>NetInstaller</name>
    <message>
        <source>Обнаружен тикет с некорректными правами пользователя. Тикет для пользователя с uid %1, но текущий владелец %2 (uid %3)</source>
        <translation>Found a ticket with wrong user permissions. The ticket is for the user with uid %1, but its owner is %2 (uid %3)</translation>
    </message>
    <message>
        <source>Файл некорректного тикета &apos;%1&apos; успешно удален</source>
        <translation>Invalid ticket file &apos;%1&apos; removed</translation>
    </message>
    <message>
        <source>Не удалось удалить файл некорректного тикета &apos;%1&apos;. %2</source>
        <translation>Failed to remove invalid ticket file &apos;%1&apos;. %2</translation>
    </message>
    <message>
        <source>Не удалось записать сведения о добавленных сертификатах %1. %2</source>
        <translation>Failed to record the added certificates in %1. %2</translation>
    </message>
    <message>
        <source>Не найдена база данных NSS %1</source>
        <translation>NSS database %1 not found</translation>
    </message>
    <message>
        <source>Ошибка добавления прокси в модули безопасности nssdb. </source>
        <translation>Error adding the proxy to the nssdb security modules. </translation>
    </message>
    <message>
        <source>Добавлении прокси в модули безопасности nssdb: [Успех]</source>
        <translation>Adding the proxy to the nssdb security modules: [Success]</translation>
    </message>
    <message>
        <source>Не удалось записать отметку о добавлении прокси %1. %2</source>
        <translation>Failed to write the proxy registration marker %1. %2</translation>
    </message>
    <message>
        <source>Добавлении модуля Карвинской Библиотеки в p11-kit [Неудача]</source>
        <translation>Adding the Karvin Library module to p11-kit [Failure]</translation>
    </message>
    <message>
        <source>Не удалось добавить модуль Карвинской Библиотеки в p11-kit</source>
        <translation>Failed to add the Karvin Library module to p11-kit</translation>
    </message>
    <message>
        <source>Создание модуля Карвинской Библиотеки для p11-kit [Неудача]</source>
        <translation>Creating the Karvin Library module for p11-kit [Failure]</translation>
    </message>
    <message>
        <source>Не удалось создать модуль Карвинской Библиотеки для p11-kit</source>
        <translation>Failed to create the Karvin Library module for p11-kit</translation>
    </message>
    <message>
        <source>Не удалось сменить права доступа для %1</source>
        <translation>Failed to change the permissions of %1</translation>
    </message>
    <message>
        <source>Добавлении модуля Карвинской Библиотеки в p11-kit [Успех]</source>
        <translation>Adding the Karvin Library module to p11-kit [Success]</translation>
    </message>
    <message>
        <source>Ошибка получения списка сертификатов из /etc/pki/nssdb. %1</source>
        <translation>Error getting the certificate list from /etc/pki/nssdb. %1</translation>
    </message>
    <message>
        <source>Ошибка получения из /etc/pki/nssdb сертификата &apos;%1&apos;. %2</source>
        <translation>Error getting certificate &apos;%1&apos; from /etc/pki/nssdb. %2</translation>
    </message>
    <message>
        <source>Сертификат уже есть в nssdb</source>
        <translation>The certificate is already in nssdb</translation>
    </message>
    <message>
        <source>Не удалось создать временный файл %1 для сертификата. %2</source>
        <translation>Failed to create temporary file %1 for the certificate. %2</translation>
    </message>
    <message>
        <source>Ошибка записи сертификата во временный файл. %1</source>
        <translation>Error writing the certificate to a temporary file. %1</translation>
    </message>
    <message>
        <source>Ошибка при добавлении промежуточного сертификата в nssdb</source>
        <translation>Error adding an intermediate certificate to nssdb</translation>
    </message>
    <message>
        <source>Добавление промежуточного сертификата в nssdb [Успех]</source>
        <translation>Adding an intermediate certificate to nssdb [Success]</translation>
    </message>
    <message>
        <source>Все промежуточные сертификаты добавлены в nssdb [Успех]</source>
        <translation>All intermediate certificates added to nssdb [Success]</translation>
    </message>
    <message>
        <source>Ошибка при создании каталога для хранения хранилища сертификатов</source>
        <translation>Error creating the directory of the certificate store</translation>
    </message>
    <message>
        <source>Ошибка при открытии хранилища промежуточных сертификатов sssd: %1</source>
        <translation>Error opening the sssd intermediate certificate store: %1</translation>
    </message>
    <message>
        <source>Такой промежуточный сертификат уже есть в sssd</source>
        <translation>This intermediate certificate is already in sssd</translation>
    </message>
    <message>
        <source>Ошибка при записи промежуточного сертификата sssd: %1</source>
        <translation>Error writing an intermediate certificate to sssd: %1</translation>
    </message>
    <message>
        <source>Добавление промежуточного сертификата в sssd [Успех]</source>
        <translation>Adding an intermediate certificate to sssd [Success]</translation>
    </message>
    <message>
        <source>Все промежуточные сертификата добавлены в sssd [Успех]</source>
        <translation>All intermediate certificates added to sssd [Success]</translation>
    </message>
    <message>
        <source>Получение информации о файле(%1) [Неудача]</source>
        <translation>Getting information about the file (%1) [Failure]</translation>
    </message>
    <message>
        <source>Открытие файла (%1) для чтения группы [Неудача]</source>
        <translation>Opening the file (%1) for group reading [Failure]</translation>
    </message>
    <message>
        <source>Смена владельца группы (%1), код ошибки (%2) [Неудача]</source>
        <translation>Changing the owning group (%1), error code (%2) [Failure]</translation>
    </message>
    <message>
        <source>Не удалось сменить права доступа для %1. %2</source>
        <translation>Failed to change the permissions of %1. %2</translation>
    </message>
    <message>
        <source>Изменение прав доступа для хранилища sssd [Успех]</source>
        <translation>Changing the permissions of the sssd store [Success]</translation>
    </message>
    <message>
        <source>Изменение прав доступа для хранилища sssd [Ошибка]</source>
        <translation>Changing the permissions of the sssd store [Error]</translation>
    </message>
    <message>
        <source>Проверка и удаление невалидных тикетов завершено</source>
        <translation>Checking and removing invalid tickets finished</translation>
    </message>
    <message>
        <source>ipa-certudate: [%1]</source>
        <translation>ipa-certudate: [%1]</translation>
    </message>
    <message>
        <source>Успех</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Добавление корневого сертификата пользователя %1 в цепочку сертификатов %2</source>
        <translation>Adding the user&apos;s root certificate %1 to the certificate chain %2</translation>
    </message>
    <message>
        <source>Не удалось создать файл резервной копии конфигурации sssd %1. %2</source>
        <translation>Failed to create the sssd configuration backup file %1. %2</translation>
    </message>
    <message>
        <source>Обновление файла конфигурации sssd %1 [Успех]</source>
        <translation>Updating the sssd configuration file %1 [Success]</translation>
    </message>
    <message>
        <source>Не удалось записать файл конфигурации sssd %1. %2</source>
        <translation>Failed to write the sssd configuration file %1. %2</translation>
    </message>
    <message>
        <source>Не удалось создать файл резервной копии конфигурации krb %1. %2</source>
        <translation>Failed to create the krb configuration backup file %1. %2</translation>
    </message>
    <message>
        <source>Не удалось создать файл резервной копии конфигурации krb %1</source>
        <translation>Failed to create the krb configuration backup file %1</translation>
    </message>
    <message>
        <source>Обновление файла конфигурации krb %1 [Успех]</source>
        <translation>Updating the krb configuration file %1 [Success]</translation>
    </message>
    <message>
        <source>Не удалось записать файл конфигурации krb %1. %2</source>
        <translation>Failed to write the krb configuration file %1. %2</translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен</source>
        <translation>The workstation is not joined to a domain</translation>
    </message>
    <message>
        <source>Не удалось открыть файл конфигурации sssd. </source>
        <translation>Failed to open the sssd configuration file. </translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен </source>
        <translation>The workstation is not joined to the domain </translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен %1</source>
        <translation>The workstation is not joined to the domain %1</translation>
    </message>
    <message>
        <source>Недопустимое имя контроллера домена: &apos;%1&apos;</source>
        <translation>Invalid domain controller name: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Не удалось открыть файл конфигурации krb %1. %2</source>
        <translation>Failed to open the krb configuration file %1. %2</translation>
    </message>
    <message>
        <source>Неизвестная операционная система</source>
        <translation>Unknown operating system</translation>
    </message>
    <message>
        <source>Не удалось получить полное имя контроллера домена. Превышено время выполнения команды %1.</source>
        <translation>Failed to get the full name of the domain controller. The command %1 timed out.</translation>
    </message>
    <message>
        <source>Получение имени машины контроллера домена:
%1
%2</source>
        <translation>Getting the host name of the domain controller:
%1
%2</translation>
    </message>
    <message>
        <source>Не удалось получить полное имя контроллера домена %1. Exit code %2.
%3
%4</source>
        <translation>Failed to get the full name of the domain controller %1. Exit code %2.
%3
%4</translation>
    </message>
    <message>
        <source>Не удалось соединиться с KDC</source>
        <translation>Failed to connect to the KDC</translation>
    </message>
    <message>
        <source>Список KDC пуст. Пытаемся получить его автоматически</source>
        <translation>The KDC list is empty. Trying to find it automatically</translation>
    </message>
    <message>
        <source>Контроллер домена не в сети</source>
        <translation>The domain controller is offline</translation>
    </message>
    <message>
        <source>Обновление файла конфигурации sssd: [Неудача]</source>
        <translation>Updating the sssd configuration file: [Failure]</translation>
    </message>
    <message>
        <source>Обновление файла конфигурации sssd: [Успех]</source>
        <translation>Updating the sssd configuration file: [Success]</translation>
    </message>
    <message>
        <source>Обновление файла конфигурации krb5: [Неудача]</source>
        <translation>Updating the krb5 configuration file: [Failure]</translation>
    </message>
    <message>
        <source>Обновление файла конфигурации krb5: [Успех]</source>
        <translation>Updating the krb5 configuration file: [Success]</translation>
    </message>
    <message>
        <source>Установка сетевой двухфакторной аутентификации завершена
</source>
        <translation>Network two-factor authentication set-up is complete
</translation>
    </message>
    <message>
        <source>Список сертификатов пуст</source>
        <translation>The certificate list is empty</translation>
    </message>
    <message>
        <source>Включение сетевой аутентификации с использованием PKI для %1. Корневых сертификатов %2.</source>
        <translation>Enabling network authentication with PKI for %1. Root certificates: %2.</translation>
    </message>
    <message>
        <source>Ошибка в процессе настройки сетевой аутентификации с использованием PKI для %1. %2</source>
        <translation>Error while setting up network authentication with PKI for %1. %2</translation>
    </message>
    <message>
        <source>Ошибка в процессе настройки сетевой аутентификации с использованием PKI для %1</source>
        <translation>Error while setting up network authentication with PKI for %1</translation>
    </message>
    <message>
        <source>Не удалось открыть qz-tf-net-auth_nopki: </source>
        <translation>Failed to open qz-tf-net-auth_nopki: </translation>
    </message>
    <message>
        <source>Недопустимое имя домена: &apos;%1&apos;</source>
        <translation>Invalid domain name: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Невозможно получить полное имя контроллера домена. Машина не в домене. %1</source>
        <translation>Cannot get the full name of the domain controller. The machine is not in a domain. %1</translation>
    </message>
    <message>
        <source>Требуется смена пароля пользователя</source>
        <translation>The user&apos;s password must be changed</translation>
    </message>
    <message>
        <source>Не удалось получить билет kerberos, проверьте доступность контроллера домена.</source>
        <translation>Failed to get a Kerberos ticket; check that the domain controller is reachable.</translation>
    </message>
    <message>
        <source>Не удалось выполнить kdestroy.</source>
        <translation>Failed to run kdestroy.</translation>
    </message>
    <message>
        <source>Загрузка сертификата c сервера: %1 [Успех]</source>
        <translation>Downloading the certificate from the server: %1 [Success]</translation>
    </message>
    <message>
        <source>Загрузка сертификата c сервера: %1, %2 [Ошибка]</source>
        <translation>Downloading the certificate from the server: %1, %2 [Error]</translation>
    </message>
    <message>
        <source>Перезапуск службы sssd: [Успех]</source>
        <translation>Restarting the sssd service: [Success]</translation>
    </message>
    <message>
        <source>Не удалось удалить файл файл резервной копии %1. %2</source>
        <translation>Failed to delete the backup file %1. %2</translation>
    </message>
    <message>
        <source>Файл резервной копии не найден %1</source>
        <translation>Backup file not found %1</translation>
    </message>
    <message>
        <source>Не удалось создать резервную копию текущих настроек %1. %2</source>
        <translation>Failed to back up the current settings %1. %2</translation>
    </message>
    <message>
        <source>Восстановление конфигурации %1 [Успех]</source>
        <translation>Restoring the configuration %1 [Success]</translation>
    </message>
    <message>
        <source>Не удалось восстановить файл конфигурации %1 из резервной копии %2. %3</source>
        <translation>Failed to restore the configuration file %1 from the backup %2. %3</translation>
    </message>
    <message>
        <source>Не удалось восстановить резервную копию текущих настроек %1 из файла %2. %3</source>
        <translation>Failed to restore the backup of the current settings %1 from the file %2. %3</translation>
    </message>
    <message>
        <source>Ошибка восстановления резервной копии %1. Восстановите резервную копию вручную.</source>
        <translation>Error restoring the backup %1. Restore the backup manually.</translation>
    </message>
    <message>
        <source>Ошибка перезапуска службы sssd</source>
        <translation>Error restarting the sssd service</translation>
    </message>
    <message>
        <source>Прокси p11-kit в nssdb оставлен: нет отметки о его добавлении %1</source>
        <translation>The p11-kit proxy is left in nssdb: there is no record of adding it %1</translation>
    </message>
    <message>
        <source>Ошибка удаления прокси из модулей безопасности nssdb. </source>
        <translation>Error removing the proxy from the nssdb security modules. </translation>
    </message>
    <message>
        <source>Удаление прокси из модулей безопасности nssdb: [Успех]</source>
        <translation>Removing the proxy from the nssdb security modules: [Success]</translation>
    </message>
    <message>
        <source>Удаление модуля Карвинской библиотеки из p11-kit [Успех]</source>
        <translation>Removing the token library module from p11-kit [Success]</translation>
    </message>
    <message>
        <source>Удаление модуля Карвинской библиотеки из p11-kit [Неудача]</source>
        <translation>Removing the token library module from p11-kit [Failure]</translation>
    </message>
    <message>
        <source>Не удалось удалить сертификат &apos;%1&apos; из nssdb. %2</source>
        <translation>Failed to delete the certificate &apos;%1&apos; from nssdb. %2</translation>
    </message>
    <message>
        <source>Удаление промежуточных сертификата из nssdb [Успех]</source>
        <translation>Removing the intermediate certificates from nssdb [Success]</translation>
    </message>
    <message>
        <source>Хранилище сертификатов sssd %1 оставлено: нет сведений о добавленных сертификатах</source>
        <translation>The sssd certificate store %1 is left: there is no record of added certificates</translation>
    </message>
    <message>
        <source>Удаление корневого сертификата из sssd [Неудача]</source>
        <translation>Removing the root certificate from sssd [Failure]</translation>
    </message>
    <message>
        <source>Удаление корневого сертификата из sssd [Успех]</source>
        <translation>Removing the root certificate from sssd [Success]</translation>
    </message>
    <message>
        <source>Перезапуск службы sssd: [Неудача]. Файлы настройки записаны; перезапустите службу sssd. %1</source>
        <translation>Restarting the sssd service: [Failure]. The configuration files are written; restart the sssd service. %1</translation>
    </message>
    <message>
        <source>Не удалось открыть qz-tf-net-auth: </source>
        <translation>Failed to open qz-tf-net-auth: </translation>
    </message>
    <message>
        <source>Не удалось отредактировать файл конфигурации</source>
        <translation>Cannot edit configuration file</translation>
    </message>
</context>
<context>
    <name>NetPkiController</name>
    <message>
        <source>Ошибка в процессе получения списка сертификатов.

</source>
        <translation>An error occurred while getting the list of certificates.

</translation>
    </message>
    <message>
        <source>Такие файлы уже добавлены</source>
        <translation>Such files have already been added</translation>
    </message>
    <message>
        <source>Следующие файлы не являются сертификатами центра сертификации:
</source>
        <translation>The following files are not CA certificates:
</translation>
    </message>
    <message>
        <source>Не удалось создать временный файл для загрузки файла с сервера</source>
        <translation>Failed to create temporary file for file downloading from the server</translation>
    </message>
    <message>
        <source>Ошибка в процессе загрузки файла с сервера.</source>
        <translation>An error occurred while downloading a file from the server.</translation>
    </message>
    <message>
        <source>Сервер прислал %1 сертификатов, а цепочка центра сертификации содержит не больше %2. Корневые сертификаты не приняты.</source>
        <translation>The server sent %1 certificates, but a certificate authority chain holds at most %2. The root certificates were not accepted.</translation>
    </message>
</context>
<context>
    <name>NetSettingsScreen</name>
    <message>
        <source>Настройка сетевой аутентификации</source>
        <translation>Network authentication settings</translation>
    </message>
    <message>
        <source>Укажите сервер FreeIPA</source>
        <translation>Specify FreeIPA server</translation>
    </message>
    <message>
        <source>Выберите сертификат</source>
        <translation>Select a certificate</translation>
    </message>
    <message>
        <source>Выберите файл</source>
        <translation>Select a file</translation>
    </message>
    <message>
        <source>Сертификат будет загружен по незащищённому протоколу http и станет корневым для входа в систему. Продолжить?</source>
        <translation>The certificate will be downloaded over unprotected http and will become a root of trust for logon. Continue?</translation>
    </message>
    <message>
        <source>Настройка домена выполнена корректно</source>
        <translation>Domain settings is correct</translation>
    </message>
    <message>
        <source>Пользовательский сертификат успешно верифицирован</source>
        <translation>User certificate verified successfully</translation>
    </message>
    <message>
        <source>Пользовательский сертификат не верифицирован</source>
        <translation>User certificate not verified</translation>
    </message>
    <message>
        <source>Выбрать файл</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>Сертификат (*.pem *.crt *.cer *.key *.p7b)</source>
        <translation>Certificate (*.pem *.crt *.cer *.key *.p7b)</translation>
    </message>
    <message>
        <source>Выбор корневого сертификата</source>
        <translation>Choose root certificate</translation>
    </message>
    <message>
        <source>С ключа</source>
        <translation>With a key</translation>
    </message>
    <message>
        <source>Сертификаты</source>
        <translation>Certificates</translation>
    </message>
    <message>
        <source>Выбрано сертификатов:</source>
        <translation>Certificates selected:</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Из файла</source>
        <translation>From file</translation>
    </message>
    <message>
        <source>Файлы</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Выбрано файлов:</source>
        <translation>Files selected:</translation>
    </message>
    <message>
        <source>C сервера</source>
        <translation>From server</translation>
    </message>
    <message>
        <source>Сервер</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Проверка работы в домене</source>
        <translation>Check network domain</translation>
    </message>
    <message>
        <source>Проверка цепочки сертификатов</source>
        <translation>Verifying the certificate chain</translation>
    </message>
</context>
<context>
    <name>NetUtils</name>
    <message>
        <source>Попытка определения типа домена через ipa-конфиг: %1</source>
        <translation>Trying to determine the domain type from the ipa configuration: %1</translation>
    </message>
    <message>
        <source>Запускаем realm list</source>
        <translation>Running realm list</translation>
    </message>
    <message>
        <source>realm list вернул: %1 - %2</source>
        <translation>realm list returned: %1 - %2</translation>
    </message>
    <message>
        <source>Определяем тип домена</source>
        <translation>Determine the type of domain</translation>
    </message>
    <message>
        <source>Тип домена: %1</source>
        <translation>Domain type: %1</translation>
    </message>
    <message>
        <source>Превышено время ожидания установки пакетов</source>
        <translation>Timed out waiting for the package installation</translation>
    </message>
    <message>
        <source>Не удалось открыть файл %1</source>
        <translation>Failed to open file %1</translation>
    </message>
    <message>
        <source>Недопустимое имя пакета: &apos;%1&apos;</source>
        <translation>Invalid package name: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Не удалось создать файл %1</source>
        <translation>Failed to create file %1</translation>
    </message>
    <message>
        <source>Не удалось запустить %1: %2</source>
        <translation>Failed to start %1: %2</translation>
    </message>
    <message>
        <source>Вызов kinit требует смены пароля пользователя. %1</source>
        <translation>kinit requires the user&apos;s password to be changed. %1</translation>
    </message>
    <message>
        <source>Превышено время выполнения команды %1 %2 [Ошибка]</source>
        <translation>Command %1 %2 timed out [Error]</translation>
    </message>
    <message>
        <source>Недопустимое имя пользователя для kinit: &apos;%1&apos;</source>
        <translation>Invalid user name for kinit: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Перенаправление на другой сервер отклонено: %1</source>
        <translation>Redirect to another server refused: %1</translation>
    </message>
    <message>
        <source>Сервер не ответил полностью за %1 с</source>
        <translation>The server did not answer completely within %1 s</translation>
    </message>
    <message>
        <source>Загрузка отменена</source>
        <translation>Download cancelled</translation>
    </message>
    <message>
        <source>Ответ сервера больше %1 КиБ</source>
        <translation>The server's answer is larger than %1 KiB</translation>
    </message>
    <message>
        <source>Слишком много перенаправлений (больше %1), последнее на %2</source>
        <translation>Too many redirects (more than %1), the last one to %2</translation>
    </message>
    <message>
        <source>Адрес должен начинаться с http:// или https:// и называть сервер: %1</source>
        <translation>The address must start with http:// or https:// and name a server: %1</translation>
    </message>
    <message>
        <source>Сервер ответил кодом HTTP %1</source>
        <translation>The server answered with HTTP status %1</translation>
    </message>
</context>
<context>
    <name>NetworkNoPkiExecutor</name>
    <message>
        <source>Удаленная установка сетевой аутентификации без PKI [Начало]</source>
        <translation>Remote setup of network authentication without PKI [Start]</translation>
    </message>
    <message>
        <source>Удаленная установка сетевой аутентификации без PKI [Успех]</source>
        <translation>Remote setup of network authentication without PKI [Success]</translation>
    </message>
</context>
<context>
    <name>NetworkOtpExecutor</name>
    <message>
        <source>Удаленная установка OTP аутентификации [Начало]</source>
        <translation>Remote setup of OTP authentication [Start]</translation>
    </message>
    <message>
        <source>Удаленная установка OTP аутентификации [Успех]</source>
        <translation>Remote setup of OTP authentication [Success]</translation>
    </message>
</context>
<context>
    <name>NetworkPkiExecutor</name>
    <message>
        <source>Удаленная установка сетевой аутентификации с PKI [Начало]</source>
        <translation>Remote setup of network authentication with PKI [Start]</translation>
    </message>
    <message>
        <source>Удаленная установка сетевой аутентификации с PKI [Успех]</source>
        <translation>Remote setup of network authentication with PKI [Success]</translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен</source>
        <translation>The workstation is not joined to a domain</translation>
    </message>
    <message>
        <source>Для настройки FreeIPA требуется указать логин и пароль доменного пользователя</source>
        <translation>Setting up FreeIPA requires the login and password of a domain user</translation>
    </message>
    <message>
        <source>Файл </source>
        <translation>File </translation>
    </message>
    <message>
        <source> не найден</source>
        <translation> not found</translation>
    </message>
    <message>
        <source>Тикет Kerberos получен успешно.</source>
        <translation>The Kerberos ticket was obtained successfully.</translation>
    </message>
    <message>
        <source>Не удалось настроить сетевую аутентификацию с PKI</source>
        <translation>Failed to set up network authentication with PKI</translation>
    </message>
</context>
<context>
    <name>NoTokenTableController</name>
    <message>
        <source>Ошибка в процессе установки политики входа.</source>
        <translation>An error occurred during the installation of the login policy.</translation>
    </message>
    <message>
        <source>Установка политики входа для пользователя </source>
        <translation>Setting a login policy for a user </translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
</context>
<context>
    <name>NotificationWindow</name>
    <message>
        <source>Ошибка установки пакетов!</source>
        <translation>Package installation error!</translation>
    </message>
    <message>
        <source>Терминал был принудительно закрыт. Установка не завершена!</source>
        <translation>The terminal was closed. The installation is not complete!</translation>
    </message>
    <message>
        <source>Пакеты:
</source>
        <translation>Packages:
</translation>
    </message>
    <message>
        <source>Успешно установлены!</source>
        <translation>Installed successfully!</translation>
    </message>
    <message>
        <source>Успешно</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>OtpScreen</name>
    <message>
        <source>Настройка OTP-аутентификации</source>
        <translation>Use OTP-authentication</translation>
    </message>
    <message>
        <source>SystemId</source>
        <translation>SystemId</translation>
    </message>
    <message>
        <source>Endpoint</source>
        <translation>Endpoint</translation>
    </message>
    <message>
        <source>Поле &quot;%1&quot;: %2</source>
        <translation>Field &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Поле &quot;Порт&quot; не должно быть пустым!
</source>
        <translation>The &quot;Port&quot; field must not be empty!
</translation>
    </message>
    <message>
        <source>Введите порт.</source>
        <translation>Enter the port.</translation>
    </message>
    <message>
        <source>Поле &quot;SystemId&quot; не должно быть пустым!
</source>
        <translation>The &quot;SystemId&quot; field must not be empty!
</translation>
    </message>
    <message>
        <source>Введите наименование SystemId.</source>
        <translation>Enter the SystemId name.</translation>
    </message>
    <message>
        <source>Адрес Kelvor-сервера</source>
        <translation>Kelvor-server address</translation>
    </message>
    <message>
        <source>IP адрес или имя (hostname) целевого рабочего места</source>
        <translation>IP address or host name of the target workstation</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>SystemId – строковый идентификатор внешней системы</source>
        <translation>SystemId – the text identifier of the external system</translation>
    </message>
    <message>
        <source>Разрешать авторизацию по доменному паролю, если пользователя нет в Kelvor</source>
        <translation>Allow logon with the domain password when the user is not in Kelvor</translation>
    </message>
    <message>
        <source>Разрешать авторизацию по доменному паролю, если для пользователя заблокированы все токены</source>
        <translation>Allow logon with the domain password when all of the user&apos;s tokens are blocked</translation>
    </message>
</context>
<context>
    <name>PasswordRuleTexts</name>
    <message>
        <source>Недопустимая граница случайного числа: %1</source>
        <translation>Invalid random number bound: %1</translation>
    </message>
    <message>
        <source>Не удалось получить случайные данные для генерации пароля</source>
        <translation>Failed to get random data for password generation</translation>
    </message>
    <message>
        <source>Автоматическая генерация пароля [Успех]</source>
        <translation>Automatic password generation [Success]</translation>
    </message>
</context>
<context>
    <name>PolicyChangeLock</name>
    <message>
        <source>Не удалось заблокировать запись об изменении групп политики входа %1: %2</source>
        <translation>Failed to lock the record of the logon policy group change %1: %2</translation>
    </message>
</context>
<context>
    <name>PolicyChangeRecord</name>
    <message>
        <source>Не удалось сохранить запись об изменении групп политики входа: %1</source>
        <translation>Failed to save the record of the logon policy group change: %1</translation>
    </message>
    <message>
        <source>Не удалось восстановить группы политики входа пользователя %1: %2</source>
        <translation>Failed to restore the logon policy groups of user %1: %2</translation>
    </message>
    <message>
        <source>Группы политики входа пользователя %1 восстановлены после прерванного изменения</source>
        <translation>The logon policy groups of user %1 were restored after an interrupted change</translation>
    </message>
    <message>
        <source>Запись об изменении групп политики входа не прочитана: %1</source>
        <translation>The record of a logon policy group change could not be read: %1</translation>
    </message>
    <message>
        <source>Не удалось удалить запись об изменении групп политики входа: %1</source>
        <translation>Failed to remove the record of the logon policy group change: %1</translation>
    </message>
    <message>
        <source>Группы политики входа пользователя %1 сейчас изменяет другое действие конфигуратора. Повторите, когда оно завершится.</source>
        <translation>The logon policy groups of user %1 are being changed by another action of the configurator. Try again when it has finished.</translation>
    </message>
    <message>
        <source>Запись об изменении групп политики входа оставлена: изменение ещё идёт (%1)</source>
        <translation>The record of a logon policy group change was left in place: the change is still under way (%1)</translation>
    </message>
    <message>
        <source>изменение групп политики входа пользователя %1</source>
        <translation>the change of the logon policy groups of user %1</translation>
    </message>
    <message>
        <source>восстановление групп политики входа после прерванного изменения</source>
        <translation>the restoring of the logon policy groups after an interrupted change</translation>
    </message>
</context>
<context>
    <name>PolicyGroupTexts</name>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
    <message>
        <source>Название группы не задано</source>
        <translation>Group name was not set</translation>
    </message>
    <message>
        <source>Успешная установка политики для пользователя </source>
        <translation>Successfully set policy for user </translation>
    </message>
    <message>
        <source>Очистка sssd кеша для пользователя %1 [Успех]</source>
        <translation>Clearing sssd cache for user %1 [Success]</translation>
    </message>
    <message>
        <source>Очистка sssd кеша для пользователя %1. %2 [Ошибка]</source>
        <translation>Clearing sssd cache for user %1. %2 [Error]</translation>
    </message>
    <message>
        <source>Некорректное имя пользователя</source>
        <translation>Invalid user name</translation>
    </message>
    <message>
        <source>adcli: Не удалось подключиться к домену %1: Не удалось пройти аутентификацию как %2: Клиент %2 не найден в базе данных Kerberos</source>
        <translation>adcli: Couldn&apos;t connect to %1 domain: Couldn&apos;t authenticate as %2: Client %2 not found in Kerberos database</translation>
    </message>
    <message>
        <source>adcli: Ошибка добавления участника в группу %1 в домене %2. Не удается найти запись группы %1 в домене</source>
        <translation>adcli: Adding member(s) to group %1 in %2 domain failed. Couldn&apos;t find group entry %1 in the domain</translation>
    </message>
    <message>
        <source>Успешная очистка политики для пользователя </source>
        <translation>Successfully clearing user policy </translation>
    </message>
    <message>
        <source>изменение групп политики входа пользователя %1</source>
        <translation>the change of the logon policy groups of user %1</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Превышено время выполнения команды %1 %2 [Ошибка]</source>
        <translation>Command run time exceeded %1 %2 [Error]</translation>
    </message>
    <message>
        <source>Превышено время выполнения команды %1</source>
        <translation>Command run time exceeded %1</translation>
    </message>
</context>
<context>
    <name>ProfileController</name>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
    <message>
        <source>с обновлением</source>
        <translation>with update of the</translation>
    </message>
    <message>
        <source>без обновления</source>
        <translation>without update of the</translation>
    </message>
    <message>
        <source>с автоматической генерацией</source>
        <translation>with automatic generation of the</translation>
    </message>
    <message>
        <source>без автоматической генерации</source>
        <translation>without automatic generation of the</translation>
    </message>
    <message>
        <source>Невозможно создать профиль </source>
        <translation>Cannot create profile </translation>
    </message>
    <message>
        <source>Некорректное имя пользователя</source>
        <translation>Invalid user name</translation>
    </message>
    <message>
        <source>Ошибка изменения пароля у пользователя %1. %2 %3</source>
        <translation>Failed to change the password of user %1. %2 %3</translation>
    </message>
    <message>
        <source>Ошибка изменения пароля у пользователя %1. Превышено время ожидания ответа.</source>
        <translation>Failed to change the password of user %1. Response timed out.</translation>
    </message>
    <message>
        <source>Изменение пароля у пользователя %1 [Успех]</source>
        <translation>Changing the password of user %1 [Success]</translation>
    </message>
    <message>
        <source>Профиль не выбран !</source>
        <translation>No profile selected!</translation>
    </message>
    <message>
        <source>Ошибка генерации пароля: </source>
        <translation>Password generation error: </translation>
    </message>
    <message>
        <source>Пароль не удовлетворяет минимальным требованиям безопасности.

Пароль должен: иметь длину не менее 8 символов, содержать цифры, а так же строчные и заглавные символы</source>
        <translation>The password does not meet the minimum security requirements.

The password must be at least 8 characters long and contain digits as well as lower-case and upper-case letters</translation>
    </message>
    <message>
        <source>Пароль не удовлетворяет минимальным требованиям безопасности.

Пароль не должен быть палиндромным!</source>
        <translation>The password does not meet the minimum security requirements.

The password must not be a palindrome!</translation>
    </message>
    <message>
        <source>Система не приняла пароль:

%1</source>
        <translation>The system did not accept the password:

%1</translation>
    </message>
    <message>
        <source>Не выбран электронный ключ Orvane</source>
        <translation>No Orvane smartcard selected</translation>
    </message>
    <message>
        <source>Ошибка проверки профиля на электронном ключе Orvane: </source>
        <translation>Error checking the profile on the Orvane smartcard: </translation>
    </message>
    <message>
        <source>Ошибка в процессе установки политики входа: %1</source>
        <translation>Error setting the logon policy: %1</translation>
    </message>
    <message>
        <source>Не удалось изменить пароль в системе</source>
        <translation>Failed to change the password in the system</translation>
    </message>
    <message>
        <source>Не удалось установить срок действия пароля в системе.</source>
        <translation>Failed to set the password expiration period in the system.</translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым</source>
        <translation>User name cannot be empty</translation>
    </message>
    <message>
        <source>Указанный профиль уже существует</source>
        <translation>The profile already exists</translation>
    </message>
    <message>
        <source>Ошибка в процессе создания профиля. Профиль не создан.</source>
        <translation>Error creating the profile. The profile was not created.</translation>
    </message>
    <message>
        <source>Создан новый профиль %1@%2, %3 пароля в системе, %4 пароля, смена пароля через %5 дней</source>
        <translation>New profile %1@%2 created, %3 system password, %4 password, password change in %5 days</translation>
    </message>
    <message>
        <source>Имя пользователя не задано</source>
        <translation>User name is not set</translation>
    </message>
    <message>
        <source>Пароль не задан</source>
        <translation>Password is not set</translation>
    </message>
    <message>
        <source>Не задано имя машины или домена</source>
        <translation>Host or domain name is not set</translation>
    </message>
    <message>
        <source>Ошибка в процессе изменения пароля:

</source>
        <translation>Error changing the password:

</translation>
    </message>
    <message>
        <source>Успешная смена пароля для пользователя </source>
        <translation>Password successfully changed for user </translation>
    </message>
    <message>
        <source>Профиль не выбран</source>
        <translation>No profile selected</translation>
    </message>
    <message>
        <source>Ошибка в процессе изменения пароля на профиле.

</source>
        <translation>Error changing the password in the profile.

</translation>
    </message>
    <message>
        <source>Изменен профиль %1@%2, %3 пароля в системе, %4 пароля, смена пароля через %5 дней</source>
        <translation>Profile %1@%2 changed, %3 system password, %4 password, password change in %5 days</translation>
    </message>
    <message>
        <source>Рабочая станция не принадлежит никакому домену</source>
        <translation>The workstation belongs to no domain</translation>
    </message>
    <message>
        <source>Ошибка в процессе редактирования профиля.

</source>
        <translation>Error editing the profile.

</translation>
    </message>
    <message>
        <source>Успешное обновление профиля для пользователя </source>
        <translation>Profile successfully updated for user </translation>
    </message>
    <message>
        <source>Профиль для удаления не выбран</source>
        <translation>No profile selected for removal</translation>
    </message>
    <message>
        <source>Ошибка в процессе удаление профиля.

</source>
        <translation>Error removing the profile.

</translation>
    </message>
    <message>
        <source>Ошибка удаления профиля на электронном ключе Orvane</source>
        <translation>Failed to remove the profile from the Orvane smartcard</translation>
    </message>
    <message>
        <source>Профиль удален, но не удалось очистить политику входа пользователя: </source>
        <translation>The profile was removed, but the user&apos;s logon policy could not be cleared: </translation>
    </message>
    <message>
        <source>Не удалось сменить максимальное число дней между сменой пароля. Превышено время выполнения команды.
%1
%2</source>
        <translation>Failed to change the maximum number of days between password changes. The command timed out.
%1
%2</translation>
    </message>
    <message>
        <source>Не удалось сменить максимальное число дней между сменой пароля. Код завершения %1.
%2
%3</source>
        <translation>Failed to change the maximum number of days between password changes. Exit code %1.
%2
%3</translation>
    </message>
    <message>
        <source>Ошибка получения списка профилей с автоматической генерацией пароля: %1</source>
        <translation>Error getting the profiles with automatic password generation: %1</translation>
    </message>
    <message>
        <source>На токене в слоте %1 найдены профили с автоматической генерацией пароля: %2</source>
        <translation>Profiles with automatic password generation found on the token in slot %1: %2</translation>
    </message>
    <message>
        <source>Ошибка получения списка профилей с автоматической генерацией пароля на токене в слоте %1: %2</source>
        <translation>Error getting the profiles with automatic password generation on the token in slot %1: %2</translation>
    </message>
    <message>
        <source>Ошибка в процессе установки периода автоматической генерации пароля:

</source>
        <translation>Error setting the automatic password generation period:

</translation>
    </message>
    <message>
        <source>Ошибка в процессе отключения автоматической генерации пароля:

</source>
        <translation>Error disabling automatic password generation:

</translation>
    </message>
    <message>
        <source>изменение срока действия пароля пользователя %1</source>
        <translation>the change of the password period of user %1</translation>
    </message>
</context>
<context>
    <name>ProfileExecutor</name>
    <message>
        <source>ВНИМАНИЕ: Указанный профиль уже существует, для перезаписи, используйте флаг --rewrite</source>
        <translation>WARNING: The given profile already exists; to rewrite it, use the --rewrite flag</translation>
    </message>
    <message>
        <source>Профиль успешно создан</source>
        <translation>Profile created successfully</translation>
    </message>
    <message>
        <source>Не удалось записать пароль профиля на токен</source>
        <translation>Failed to write the profile password to the token</translation>
    </message>
</context>
<context>
    <name>ProfilePasswordFields</name>
    <message>
        <source>Длинна пароля не задана!</source>
        <translation>The password length is not set!</translation>
    </message>
    <message>
        <source>Пароль короче %1 символов!</source>
        <translation>The password is shorter than %1 characters!</translation>
    </message>
    <message>
        <source>Пароль длиннее %1 символов!</source>
        <translation>The password is longer than %1 characters!</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Изменить пароль в системе</source>
        <translation>Change the password in the system</translation>
    </message>
    <message>
        <source>Изменить пароль у пользователя на этом компьютере</source>
        <translation>Change the user&apos;s password on this computer</translation>
    </message>
    <message>
        <source>Дней до смены</source>
        <translation>Days to change</translation>
    </message>
    <message>
        <source>Бессрочно</source>
        <translation>Unlimited</translation>
    </message>
    <message>
        <source>Длина (не менее 14)</source>
        <translation>Length (at least 14)</translation>
    </message>
    <message>
        <source>Сгенерировать</source>
        <translation>Generate</translation>
    </message>
</context>
<context>
    <name>ProfileTableController</name>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
    <message>
        <source>Установка текущего профиля %1</source>
        <translation>Setting the current profile %1</translation>
    </message>
    <message>
        <source>Ошибка в процессе установки политики входа.

</source>
        <translation>Error while setting the logon policy.

</translation>
    </message>
    <message>
        <source>ProfileTableController: Привязка политики входа для пользователя </source>
        <translation>ProfileTableController: Binding the logon policy for the user </translation>
    </message>
    <message>
        <source>Пользователь %1 добавлен в локальные группы %2 %3</source>
        <translation>User %1 was added to the local groups %2 %3</translation>
    </message>
    <message>
        <source>Не удалось добавить пользователя %1 в локальные группы %2 %3. %4</source>
        <translation>Failed to add user %1 to the local groups %2 %3. %4</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Unknown option &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Unknown options: %1.</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>Missing value after &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>Unexpected value after &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>Usage: %1</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[options]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>Arguments:</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Displays help on commandline options.</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Displays help including Qt specific options.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Displays version information.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Клиент обновления не завершился за %1 мс, он будет остановлен принудительно</source>
        <translation>The update client did not end within %1 ms; it will be stopped by force</translation>
    </message>
    <message>
        <source>Не удалось загрузить GOST engine</source>
        <translation>Failed to load the GOST engine</translation>
    </message>
    <message>
        <source>Не удалось открыть файл с настройкой CSS: %1</source>
        <translation>Failed to load CSS settings file: %1</translation>
    </message>
    <message>
        <source>Права доступа</source>
        <translation>Access rights</translation>
    </message>
    <message>
        <source>Программа должна запускаться 
от учётной записи &apos;root&apos;</source>
        <translation>The program should run
from the &apos;root&apos; account</translation>
    </message>
    <message>
        <source>Инициализация...</source>
        <translation>Initialization...</translation>
    </message>
    <message>
        <source>Критическая ошибка</source>
        <translation>Critical error</translation>
    </message>
    <message>
        <source>Не удалось запустить оконный интерфейс</source>
        <translation>Can&apos;t run window interface</translation>
    </message>
    <message>
        <source>Ошибка инициализации единой библиотеки. Код возврата: %1 (%2)</source>
        <translation>qzPKCS11 initialization error. Error code: %1(%2)</translation>
    </message>
    <message>
        <source>Ошибка деинициализации единой библиотеки. Код возврата: %1</source>
        <translation>Library uninitialization error. Return code: %1</translation>
    </message>
    <message>
        <source>Старт Drovak</source>
        <translation>Start Drovak</translation>
    </message>
    <message>
        <source>Тип ОС: %1 v%2</source>
        <translation>OS type: %1 v%2</translation>
    </message>
    <message>
        <source>Версия: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>Нет дисплея</source>
        <translation>No display</translation>
    </message>
    <message>
        <source>Графический интерфейс недоступен: не задан дисплей (DISPLAY или WAYLAND_DISPLAY).</source>
        <translation>The graphical interface is not available: no display is set (DISPLAY or WAYLAND_DISPLAY).</translation>
    </message>
    <message>
        <source>Действия привилегированного пользователя</source>
        <translation>The actions of the privileged user</translation>
    </message>
    <message>
        <source>Завершение Drovak. Код возврата: %1</source>
        <translation>Completion of Drovak. Return code: %1</translation>
    </message>
    <message>
        <source>Критическая ошибка: %1</source>
        <translation>Critical error: %1</translation>
    </message>
    <message>
        <source>Не удалось открыть файл для чтения %s: %s</source>
        <translation>Failed to open file for reading %s: %s</translation>
    </message>
    <message>
        <source>Не удалось открыть файл для записи %s: %s</source>
        <translation>Failed to open file for writing %s: %s</translation>
    </message>
    <message>
        <source>Не удалось создать резервную копию для файла %1. %2</source>
        <translation>Failed to create file backup %1. %2</translation>
    </message>
    <message>
        <source>Обновление pam конфига %1 [Успех]</source>
        <translation>Update pam config %1 [Success]</translation>
    </message>
    <message>
        <source>Невозможно открыть </source>
        <translation>Unable to open </translation>
    </message>
    <message>
        <source>Включение двухфакторной аутентификации [Успех]</source>
        <translation>Enabling two-factor authentication [Success]</translation>
    </message>
    <message>
        <source>Включение двухфакторной аутентификации: неизвестный тип ОС</source>
        <translation>Enabling two-factor authentication: unknown OS type</translation>
    </message>
    <message>
        <source>Ошибка включения двухфакторной аутентификации %1</source>
        <translation>Failed to setup two-factory-authentication %1</translation>
    </message>
    <message>
        <source>Ошибка включения двухфакторной аутентификации</source>
        <translation>Failed to setup two-factory-authentication</translation>
    </message>
    <message>
        <source>Включение двухфакторной аутентификации noPKI [Успех]</source>
        <translation>Enabling two-factor authentication noPKI [Success]</translation>
    </message>
    <message>
        <source>Включение двухфакторной аутентификации noPKI: неизвестный тип ОС</source>
        <translation>Enable two-factor authentication noPKI: unknown OS type</translation>
    </message>
    <message>
        <source>Ошибка включения двухфакторной аутентификации noPKI %1</source>
        <translation>Failed to setup two-factory-authentication noPKI %1</translation>
    </message>
    <message>
        <source>Ошибка включения двухфакторной аутентификации noPKI</source>
        <translation>Failed to setup two-factory-authentication noPKI</translation>
    </message>
    <message>
        <source>Включение OTP аутентификации [Успех]</source>
        <translation>Enabling OTP authentication [Success]</translation>
    </message>
    <message>
        <source>Включение OTP аутентификации: неизвестный тип ОС</source>
        <translation>Enabling OTP authentication: unknown OS type</translation>
    </message>
    <message>
        <source>Файл %1 оставлен без изменений: копия %2 не отменяет настройку двухфакторной аутентификации</source>
        <translation>File %1 is left unchanged: copy %2 does not undo the two-factor authentication setup</translation>
    </message>
    <message>
        <source>Отключение двухфакторной аутентификации: неизвестный тип ОС.</source>
        <translation>Disable two-factor authentication: unknown OS type.</translation>
    </message>
    <message>
        <source>Отключение двухфакторной аутентификации </source>
        <translation>Disabling two-factor authentication </translation>
    </message>
    <message>
        <source>Сертификат не определен </source>
        <translation>The certificate is not defined </translation>
    </message>
    <message>
        <source>Не найден субъект в сертификате </source>
        <translation>No subject found in the certificate </translation>
    </message>
    <message>
        <source>Не найден владелец в сертификате </source>
        <translation>No owner found in the certificate </translation>
    </message>
    <message>
        <source>Не удалось определить срок сертификата </source>
        <translation>Failed to determine the certificate&apos;s validity </translation>
    </message>
    <message>
        <source>Не поддерживаемый тип сертификата или выбранный файл вообще не является сертификатом</source>
        <translation>Unsupported certificate type, or the chosen file is not a certificate at all</translation>
    </message>
    <message>
        <source>Не удалось открыть сертификат</source>
        <translation>Failed to open the certificate</translation>
    </message>
    <message>
        <source>Не удалось прочитать сертификат</source>
        <translation>Failed to read the certificate</translation>
    </message>
    <message>
        <source>Не удалось прочитать цепочку сертификатов: %1</source>
        <translation>Failed to read the certificate chain: %1</translation>
    </message>
    <message>
        <source>Не удалось проинициализировать цепочку сертификатов</source>
        <translation>Failed to initialise the certificate chain</translation>
    </message>
    <message>
        <source>Цепочка сертификатов успешно верифицирована</source>
        <translation>The certificate chain was verified successfully</translation>
    </message>
    <message>
        <source>Не удалось верифицировать цепочку сертификатов</source>
        <translation>Failed to verify the certificate chain</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл с сертификатом!</source>
        <translation>Failed to read the certificate file!</translation>
    </message>
    <message>
        <source>Файл привязанного сертификата %1 не принят: %2</source>
        <translation>The bound certificate file %1 is refused: %2</translation>
    </message>
    <message>
        <source>Не удалось прочитать сертификат %1</source>
        <translation>Failed to read the certificate %1</translation>
    </message>
    <message>
        <source>Не удалось открыть файл сертификата %1. %2</source>
        <translation>Failed to open the certificate file %1. %2</translation>
    </message>
    <message>
        <source>Ошибка чтения файла сертификата %1</source>
        <translation>Error reading the certificate file %1</translation>
    </message>
    <message>
        <source>Чтение сертификата %1 [Успех]</source>
        <translation>Reading the certificate %1 [Success]</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл сертификата </source>
        <translation>Failed to save the certificate file </translation>
    </message>
    <message>
        <source>Сохранение сертификата </source>
        <translation>Saving the certificate </translation>
    </message>
    <message>
        <source>Не удалось прочитать файл в формате PKCS7: (%1)</source>
        <translation>Failed to read the PKCS7 file: (%1)</translation>
    </message>
    <message>
        <source>Не удалось открыть файл: %1</source>
        <translation>Failed to open the file: %1</translation>
    </message>
    <message>
        <source>Не корректный путь к файлу (%1)</source>
        <translation>Invalid file path (%1)</translation>
    </message>
    <message>
        <source>Не удалось создать временный файл для хранения цепочки сертификатов</source>
        <translation>Failed to create a temporary file for the certificate chain</translation>
    </message>
    <message>
        <source>Не удалось записать временный файл для хранения цепочки сертификатов</source>
        <translation>Failed to write the temporary file for the certificate chain</translation>
    </message>
    <message>
        <source>Файл не является цепочкой сертификатов</source>
        <translation>The file is not a certificate chain</translation>
    </message>
    <message>
        <source>Не удалось открыть файл для чтения &apos;%s&apos;: %s</source>
        <translation>Failed to open the file for reading &apos;%s&apos;: %s</translation>
    </message>
    <message>
        <source>Ошибка открытия файла %1. %2</source>
        <translation>Error opening the file %1. %2</translation>
    </message>
    <message>
        <source>Некорректный формат %1 сертификата %2</source>
        <translation>Invalid format %1 of the certificate %2</translation>
    </message>
    <message>
        <source>Блок %1 файла %2 не является сертификатом</source>
        <translation>Block %1 of the file %2 is not a certificate</translation>
    </message>
    <message>
        <source>Не удалось прочитать сертификат: %1</source>
        <translation>Failed to read the certificate: %1</translation>
    </message>
    <message>
        <source>Проверка наличия обновления</source>
        <translation>Checking for updates</translation>
    </message>
    <message>
        <source>Проверка наличия обновлений выполнена с ошибками:
%1</source>
        <translation>Updates checking has competed with errors:
%1</translation>
    </message>
    <message>
        <source>На сервере не обнаружено версии под текущую операционную систему. Ответ сервера: %1</source>
        <translation>There is no any version of DV for current OS. Server response: %1</translation>
    </message>
    <message>
        <source>Последняя версия на сервере для текущей операционной системы: %1</source>
        <translation>The latest server version for current OS: %1</translation>
    </message>
    <message>
        <source>Ошибка получения текущей версии. Превышено время выполнения.</source>
        <translation>Failed to get current version. Timeout.</translation>
    </message>
    <message>
        <source>Не удалось определить текущую версию</source>
        <translation>Failed to determite current version</translation>
    </message>
    <message>
        <source>Текущая версия: %1</source>
        <translation>Current version: %1</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Обнаружена новая версия ПО %1</source>
        <translation>New software version found %1</translation>
    </message>
    <message>
        <source>Скачать и установить файл обновления?</source>
        <translation>Download and install software update?</translation>
    </message>
    <message>
        <source>Обновление ПО</source>
        <translation>Software update</translation>
    </message>
    <message>
        <source>Запуск процесса обновления [Успех]</source>
        <translation>Starting the update process [Success]</translation>
    </message>
    <message>
        <source>Скачивание и установка новой версии</source>
        <translation>Downloading and installing new version</translation>
    </message>
    <message>
        <source>Обновление Drovak [Успех]</source>
        <translation>Update Drovak [Success]</translation>
    </message>
    <message>
        <source>Обновление Drovak [Ошибка]. %1</source>
        <translation>Update Drovak [Error]. %1</translation>
    </message>
    <message>
        <source>Установка новой версии</source>
        <translation>Installing new version</translation>
    </message>
    <message>
        <source>Скачивание и установка новой версии завершилось с ошибкой:
%1</source>
        <translation>Downloading and installing new version finished with error:
%1</translation>
    </message>
    <message>
        <source>Обновления не обнаружены</source>
        <translation>No updates found</translation>
    </message>
    <message>
        <source>Проверка наличия обновлений</source>
        <translation>Updates checking</translation>
    </message>
    <message>
        <source>Обнаружена новая версия ПО</source>
        <translation>New software version found</translation>
    </message>
    <message>
        <source>Установка новой версии отклонена</source>
        <translation>New version install rejected</translation>
    </message>
    <message>
        <source>Не удалось сохранить копию изменённого файла %1 перед восстановлением: %2</source>
        <translation>Failed to keep a copy of the changed file %1 before restoring it: %2</translation>
    </message>
    <message>
        <source>Файл %1 изменён после настройки; его копия сохранена в %2</source>
        <translation>The file %1 was changed after the set-up; its copy is kept as %2</translation>
    </message>
    <message>
        <source>Строки подключения двухфакторной аутентификации удалены из %1 [Успех]</source>
        <translation>Two-factor authentication include lines removed from %1 [Success]</translation>
    </message>
    <message>
        <source>Отключение двухфакторной аутентификации [Ошибка]</source>
        <translation>Disabling two-factor authentication [Error]</translation>
    </message>
    <message>
        <source>Не удалось отключить двухфакторную аутентификацию: строки подключения модулей остались в файлах PAM (подробности в журнале)</source>
        <translation>Failed to disable two-factor authentication: the modules&apos; include lines remain in the PAM files (see the log for details)</translation>
    </message>
</context>
<context>
    <name>QmlCallGuard</name>
    <message>
        <source>непредвиденная ошибка</source>
        <translation>unexpected error</translation>
    </message>
</context>
<context>
    <name>QzGreeterEjectActionExecutor</name>
    <message>
        <source>Действия при извлечении электронного ключа Orvane - %1</source>
        <translation>Action when the Orvane token is removed - %1</translation>
    </message>
    <message>
        <source>Бездействие</source>
        <translation>Do nothing</translation>
    </message>
    <message>
        <source>Блокировать сессию пользователя</source>
        <translation>Lock the user session</translation>
    </message>
    <message>
        <source>Выключить компьютер</source>
        <translation>Power off the computer</translation>
    </message>
</context>
<context>
    <name>QzGreeterExecuter</name>
    <message>
        <source>Не удалось запустить программу темы входа %1: программа не найдена</source>
        <translation>Failed to start the logon theme tool %1: the program was not found</translation>
    </message>
</context>
<context>
    <name>QzdrovakConfig</name>
    <message>
        <source>Файл конфигурации не найден. Создание нового файла конфигурации.</source>
        <translation>Configuration file not found. Creating a new configuration file.</translation>
    </message>
    <message>
        <source>Не удалось открыть файл конфигурации </source>
        <translation>Failed to open the configuration file </translation>
    </message>
    <message>
        <source>Некорректный формат файла конфигурации </source>
        <translation>Invalid format of the configuration file </translation>
    </message>
    <message>
        <source>Установка автоматической проверки обновлений [Успех]</source>
        <translation>Setting the automatic update check [Success]</translation>
    </message>
    <message>
        <source>Запись файла конфигурации </source>
        <translation>Writing the configuration file </translation>
    </message>
    <message>
        <source>Ошибка шифрования файла конфигурации</source>
        <translation>Configuration file encryption error</translation>
    </message>
</context>
<context>
    <name>QzdrovakDaemonConfig</name>
    <message>
        <source>Не найден файл конфигурации </source>
        <translation>Configuration file not found </translation>
    </message>
    <message>
        <source>Не удалось открыть файл конфигурации </source>
        <translation>Failed to open the configuration file </translation>
    </message>
    <message>
        <source>Некорректный формат файла конфигурации </source>
        <translation>Invalid format of the configuration file </translation>
    </message>
    <message>
        <source>Некорректное значение параметра %1. Будет использовано значение по умолчанию.</source>
        <translation>Invalid value of parameter %1. The default value will be used.</translation>
    </message>
    <message>
        <source>Настройка действия при извлечении токена изменена на %1. Потребуется перезапуск демона.</source>
        <translation>The token eject action was changed to %1. Daemon restart is required.</translation>
    </message>
    <message>
        <source>Настройка действия для удаленного доступа при извлечении токена изменена на %1. Потребуется перезапуск демона.</source>
        <translation>The token eject action for remote access was changed to %1. Daemon restart is required.</translation>
    </message>
    <message>
        <source>Перезапуск службы </source>
        <translation>Restarting the service </translation>
    </message>
    <message>
        <source>Запись файла конфигурации </source>
        <translation>Writing the configuration file </translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
    <message>
        <source>Настройка действия при извлечении токена не сохранена в файл %1. Демон не перезапущен.</source>
        <translation>The token eject setting was not saved to the file %1. The daemon was not restarted.</translation>
    </message>
    <message>
        <source>Настройка действия при извлечении токена была изменена. Потребуется перезапуск демона.</source>
        <translation>Token eject setting was changed. Daemon restart is requred.</translation>
    </message>
    <message>
        <source>Требуется перезапуск демона</source>
        <translation>Daemon restart is requred</translation>
    </message>
</context>
<context>
    <name>RemoteAccessSettingsScreen</name>
    <message>
        <source>Настройка удаленного доступа</source>
        <translation>Remote access settings</translation>
    </message>
    <message>
        <source>Не выбран профиль</source>
        <translation>No profile selected</translation>
    </message>
    <message>
        <source>Такой ярлык уже существует. Хотите его переписать?</source>
        <translation>Such a shortcut already exists. Do you want to overwrite it?</translation>
    </message>
    <message>
        <source>Ярлык для запуска удаленной сессии не создан</source>
        <translation>The shortcut for starting a remote session was not created</translation>
    </message>
    <message>
        <source>Ярлык для запуска удаленной сессии создан</source>
        <translation>The shortcut for starting a remote session has been created</translation>
    </message>
    <message>
        <source>Нажмите на ярлыке правой кнопкой мыши и выберите &apos;Разрешить запуск&apos;</source>
        <translation>Right-click the shortcut and choose &apos;Allow Launching&apos;</translation>
    </message>
    <message>
        <source>Профиль не выбран</source>
        <translation>Profile not selected</translation>
    </message>
    <message>
        <source>Выбран электронный ключ с меткой </source>
        <translation>Selected smart card with the label </translation>
    </message>
    <message>
        <source>Обнаружены следующие профили:</source>
        <translation>The following profiles were found:</translation>
    </message>
    <message>
        <source>На электронном ключе не обнаружено профилей. 
Создайте новый профиль</source>
        <translation>No profiles were found on the smart card. 
Create a new profile</translation>
    </message>
    <message>
        <source>Создать профиль</source>
        <translation>Create a profile</translation>
    </message>
    <message>
        <source>Редактирование профиля</source>
        <translation>Edit the profile</translation>
    </message>
    <message>
        <source>Удалить выбранный профиль</source>
        <translation>Delete the selected profile</translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation>Actions on removing the Orvane smart card</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
</context>
<context>
    <name>RemoteAccessSettingsScreenPKI</name>
    <message>
        <source>Настройка удаленного доступа</source>
        <translation>Remote access settings</translation>
    </message>
    <message>
        <source>Не выбран сертификат!</source>
        <translation>No certificate selected!</translation>
    </message>
    <message>
        <source>Такой ярлык уже существует. Хотите его переписать?</source>
        <translation>Such a shortcut already exists. Do you want to overwrite it?</translation>
    </message>
    <message>
        <source>На электронном ключе Orvane больше одного сертификата! Автоматическая аутентификация не будет выполнена</source>
        <translation>There is more than one certificate on the Orvane smart card! Automatic authentication will not be performed</translation>
    </message>
    <message>
        <source>Ярлык для запуска удаленной сессии создан</source>
        <translation>The shortcut for starting a remote session has been created</translation>
    </message>
    <message>
        <source>Нажмите на ярлыке правой кнопкой мыши и выберите &apos;Разрешить запуск&apos;</source>
        <translation>Right-click the shortcut and choose &apos;Allow Launching&apos;</translation>
    </message>
    <message>
        <source>На сертификате отсутствует название домена</source>
        <translation>The certificate has no domain name</translation>
    </message>
    <message>
        <source>Ярлык для запуска удаленной сессии не создан</source>
        <translation>The shortcut for starting a remote session was not created</translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation>Certificate not selected</translation>
    </message>
    <message>
        <source>Выбран электронный ключ с меткой </source>
        <translation>Selected smart card with the label </translation>
    </message>
    <message>
        <source>Обнаружены следующие сертификаты:</source>
        <translation>The following certificates were found:</translation>
    </message>
    <message>
        <source>На электронном ключе не обнаружено сертификатов. 
Создайте новый сертификат</source>
        <translation>No certificates were found on the smart card. 
Create a new certificate</translation>
    </message>
    <message>
        <source>Удалить выбранный сертификат</source>
        <translation>Delete the selected certificate</translation>
    </message>
    <message>
        <source>О сертификате</source>
        <translation>About the certificate</translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation>Actions on removing the Orvane smart card</translation>
    </message>
</context>
<context>
    <name>RemoteAccessShortcut</name>
    <message>
        <source>Файл .profile не принадлежит пользователю</source>
        <translation>The .profile file does not belong to the user</translation>
    </message>
    <message>
        <source>Недопустимые символы в пути ярлыка %1</source>
        <translation>Characters not allowed in the launcher path %1</translation>
    </message>
    <message>
        <source>не удалось открыть файл %1</source>
        <translation>failed to open file %1</translation>
    </message>
    <message>
        <source>Не удалось изменить владельца ярлыка. Код возврата: %1, errno: %2</source>
        <translation>Failed to change the owner of the launcher. Return code: %1, errno: %2</translation>
    </message>
    <message>
        <source>Не удалось изменить .profile файл пользователя %1 для изменения метаданных ярлыка. %2</source>
        <translation>Failed to change the .profile file of user %1 to change the launcher&apos;s metadata. %2</translation>
    </message>
    <message>
        <source>Недопустимые символы в пути %1</source>
        <translation>Characters not allowed in the path %1</translation>
    </message>
</context>
<context>
    <name>RemoteShortcutFields</name>
    <message>
        <source>Путь до ярлыка не задан</source>
        <translation>The shortcut path is not set</translation>
    </message>
    <message>
        <source>/Удаленный доступ.desktop</source>
        <translation>/Remote access.desktop</translation>
    </message>
    <message>
        <source>IP-адрес или имя (hostname) целевого рабочего места</source>
        <translation>IP address or host name of the target workstation</translation>
    </message>
    <message>
        <source>порт</source>
        <translation>port</translation>
    </message>
    <message>
        <source>Путь для сохранения ярлыка</source>
        <translation>Path for saving the shortcut</translation>
    </message>
    <message>
        <source>Обзор</source>
        <translation>Browse</translation>
    </message>
</context>
<context>
    <name>ScreenFrame</name>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Далее</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>SideBar</name>
    <message>
        <source>Версия: </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Сборка: </source>
        <translation>Build: </translation>
    </message>
    <message>
        <source>Диагностика</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Вход в систему по электронному ключу</source>
        <translation>Logon with a smart card</translation>
    </message>
</context>
<context>
    <name>SlotId</name>
    <message>
        <source>В слоте %1 нет электронного ключа Orvane. Идентификаторы слотов шестнадцатеричные: %1 — это %2</source>
        <translation>There is no Orvane token in slot %1. Slot ids are hexadecimal: %1 is %2</translation>
    </message>
    <message>
        <source>В слоте %1 нет электронного ключа Orvane (идентификаторы слотов шестнадцатеричные)</source>
        <translation>There is no Orvane token in slot %1 (slot ids are hexadecimal)</translation>
    </message>
</context>
<context>
    <name>SystemConfig</name>
    <message>
        <source>Файл %1 не существует</source>
        <translation>File %1 does not exist</translation>
    </message>
    <message>
        <source>Не удалось открыть файл %1 для чтения. %2</source>
        <translation>Could not open file %1 for reading. %2</translation>
    </message>
    <message>
        <source>Пустое значение ключа %1 в файле %2</source>
        <translation>Empty value of key %1 in file %2</translation>
    </message>
    <message>
        <source>Не удалось удалить файл %1 (%2). </source>
        <translation>Could not remove file %1 (%2). </translation>
    </message>
    <message>
        <source>Не удалось восстановить файл из резервной копии %1</source>
        <translation>Could not restore the file from backup %1</translation>
    </message>
    <message>
        <source>Не удалось удалить копию старого файла %1</source>
        <translation>Could not remove the copy of the old file %1</translation>
    </message>
    <message>
        <source>Не удалось переместить текущий файл в %1. %2</source>
        <translation>Could not move the current file to %1. %2</translation>
    </message>
    <message>
        <source>Недопустимая строка для файла конфигурации, ключ &quot;%1&quot; не записан</source>
        <translation>Invalid line for a configuration file, key &quot;%1&quot; not written</translation>
    </message>
</context>
<context>
    <name>SystemController</name>
    <message>
        <source>Файл конфигурации sssd %1 не найден</source>
        <translation>The sssd configuration file %1 was not found</translation>
    </message>
    <message>
        <source>Не удалось получить директорию рабочего стола</source>
        <translation>Getting of desktop directory is failed</translation>
    </message>
    <message>
        <source>Не удалось перезагрузить компьютер</source>
        <translation>Failed to restart the computer</translation>
    </message>
    <message>
        <source>Имя сервера не может быть пустым</source>
        <translation>The server name cannot be empty</translation>
    </message>
    <message>
        <source>Неверный формат имени сервера</source>
        <translation>Invalid server name format</translation>
    </message>
    <message>
        <source>Имя сервера похоже на ip-адрес, но не является им. Продолжить?</source>
        <translation>The server name is similar to the ip address, but is not. Continue?</translation>
    </message>
    <message>
        <source>Не удалось сохранить резервную копию файла конфигурации sssd %1. %2</source>
        <translation>Failed to back up the sssd configuration file %1. %2</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл конфигурации sssd. %1</source>
        <translation>Failed to save the sssd configuration file. %1</translation>
    </message>
    <message>
        <source>%1 не является директорией</source>
        <translation>%1 is not a directory</translation>
    </message>
    <message>
        <source>Не удалось подготовить сценарий сбора логов</source>
        <translation>Failed to prepare the log collection script</translation>
    </message>
    <message>
        <source>Запуск сбора логов в %1. Команда: %2</source>
        <translation>Starting log collection into %1. Command: %2</translation>
    </message>
    <message>
        <source>Не удалось передать архив %1 пользователю %2</source>
        <translation>Failed to give the archive %1 to the user %2</translation>
    </message>
    <message>
        <source>Не удалось прочитать архив логов %1. %2</source>
        <translation>Failed to read the log archive %1. %2</translation>
    </message>
    <message>
        <source>Не удалось создать архив логов %1. %2</source>
        <translation>Failed to create the log archive %1. %2</translation>
    </message>
    <message>
        <source>Не удалось записать архив логов %1. %2</source>
        <translation>Failed to write the log archive %1. %2</translation>
    </message>
</context>
<context>
    <name>TerminationGuard</name>
    <message>
        <source>Получен сигнал %1: завершение запущенных команд</source>
        <translation>Signal %1 received: ending the commands that were started</translation>
    </message>
    <message>
        <source>Получен сигнал %1: программа завершится, закончив %2, не позднее чем через %3 с</source>
        <translation>Signal %1 received: the program ends once it has finished %2, within %3 s at most</translation>
    </message>
</context>
<context>
    <name>TerminationSignals</name>
    <message>
        <source>Не удалось создать канал для сигналов: %1</source>
        <translation>Failed to create the signal pipe: %1</translation>
    </message>
</context>
<context>
    <name>Token</name>
    <message>
        <source>PIN-код не задан!</source>
        <translation>The PIN-code is not set!</translation>
    </message>
    <message>
        <source>Ошибка доступа к электронному ключу Orvane. Код возврата: %1 (%2)</source>
        <translation>Error accessing the Orvane smart card. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Открытие сессии обмена с токеном [Успех]</source>
        <translation>Opening a session with the token [Success]</translation>
    </message>
    <message>
        <source>Неправильный PIN-код</source>
        <translation>Incorrect PIN-code</translation>
    </message>
    <message>
        <source>Ошибка авторизации на электронном ключе Orvane. Код возврата: %1 (%2)</source>
        <translation>Authorization error on the Orvane smart card. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Закрытие сессии обмена с токеном [Успех]</source>
        <translation>Closing the session with the token [Success]</translation>
    </message>
    <message>
        <source>Ошибка в процессе установки PIN-кода. Код возврата: %1 (%2)</source>
        <translation>Error while setting the PIN-code. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе установки метки. Код возврата: %1 (%2)</source>
        <translation>Error while setting the label. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Разблокировка PIN-кода пользователя невозможна! Код возврата: %1 (%2)</source>
        <translation>The user PIN-code cannot be unblocked! Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Не удалось получить информацию по электронному ключу Orvane. Код возврата: %1 (%2)</source>
        <translation>Failed to get information on the Orvane smart card. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка поиска атрибута. Код возврата: %1 (%2)</source>
        <translation>Attribute search error. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка чтения атрибута на токене </source>
        <translation>Error reading an attribute on the token </translation>
    </message>
    <message>
        <source>Ошибка установки атрибута на токене </source>
        <translation>Error setting an attribute on the token </translation>
    </message>
    <message>
        <source>Ошибка получения списка слотов. Код возврата %1</source>
        <translation>Error getting the slot list. Return code %1</translation>
    </message>
    <message>
        <source>Не получен список слотов. Код возврата: %1 (%2)</source>
        <translation>The slot list was not received. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Не получен идентификатор слота. Код возврата: %1 (%2)</source>
        <translation>The slot identifier was not received. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Электронный ключ Orvane не найден!</source>
        <translation>The Orvane smart card was not found!</translation>
    </message>
    <message>
        <source>Неверный слот!</source>
        <translation>Invalid slot!</translation>
    </message>
    <message>
        <source>Некорректный тип электронного ключа Orvane</source>
        <translation>Invalid type of the Orvane smart card</translation>
    </message>
    <message>
        <source>Ошибка получения метки электронного ключа в слоте %1. Код возврата %2</source>
        <translation>Error getting the smart card label in slot %1. Return code %2</translation>
    </message>
    <message>
        <source>Неверный PIN-код </source>
        <translation>Incorrect PIN-code </translation>
    </message>
    <message>
        <source>Ошибка открытия сессии обмена с электронным ключом Orvane. Код возврата: %1 (%2)</source>
        <translation>Error opening a session with the Orvane smart card. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Проверка PIN-кода [Успех]</source>
        <translation>PIN-code check [Success]</translation>
    </message>
    <message>
        <source>Ошибка авторизации на электронном ключе Orvane, %1.</source>
        <translation>Authorization error on the Orvane smart card, %1.</translation>
    </message>
    <message>
        <source>
Осталось попыток ввода %1</source>
        <translation>
Attempts left: %1</translation>
    </message>
    <message>
        <source>Ошибка чтения счётчиков PIN-кода. Код возврата: %1 (%2)</source>
        <translation>Error reading the PIN-code counters. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Некорректное значение максимального количества попыток ввода PIN-кода.</source>
        <translation>Invalid maximum number of PIN-code attempts.</translation>
    </message>
    <message>
        <source>Ошибка в процессе получение параметров персонализации. Код возврата: %1 (%2)</source>
        <translation>Error while getting the personalization parameters. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе установки параметров персонализации. Код возврата: %1 (%2)</source>
        <translation>Error while setting the personalization parameters. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе форматирования электронного ключа Orvane. Код возврата: %1 (%2)</source>
        <translation>Error while formatting the Orvane smart card. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Инициализация электронного ключа Orvane [Успех]</source>
        <translation>Initialization of the Orvane smart card [Success]</translation>
    </message>
    <message>
        <source>Ошибка в процессе инициализации электронного ключа Orvane. Код возврата: %1 (%2)</source>
        <translation>Error while initializing the Orvane smart card. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе получения количества электронных ключей Orvane. Код возврата:%1</source>
        <translation>Error while getting the number of Orvane smart cards. Return code:%1</translation>
    </message>
    <message>
        <source>Ошибка в процессе получения списка электронных ключей Orvane. Код возврата:%1</source>
        <translation>Error while getting the list of Orvane smart cards. Return code:%1</translation>
    </message>
    <message>
        <source>Ошибка при получении информации по электронному ключу Orvane. Код возврата:%1</source>
        <translation>Error while getting information on the Orvane smart card. Return code:%1</translation>
    </message>
    <message>
        <source>Невозможно получить информацию о токене. Код возврата: %1 (%2)</source>
        <translation>Unable to get the token information. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в функции QZ_GetReaderProperties. Код возврата: %1 (%2)</source>
        <translation>Error in QZ_GetReaderProperties. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Имя пользователя не задано!</source>
        <translation>The user name is not set!</translation>
    </message>
    <message>
        <source>Домен не задан!</source>
        <translation>The domain is not set!</translation>
    </message>
    <message>
        <source>Ошибка создания профиля. Код возврата: %1 (%2)</source>
        <translation>Profile creation error. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка записи пароля. Код возврата: %1 (%2)</source>
        <translation>Password write error. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Создан новый профиль. Потребуется перезапуск демона.</source>
        <translation>A new profile was created. Daemon restart is required.</translation>
    </message>
    <message>
        <source>Создание профиля на токене [Успех]</source>
        <translation>Creating a profile on the token [Success]</translation>
    </message>
    <message>
        <source>Не удалось удалить профиль без пароля. Код возврата: %1 (%2)</source>
        <translation>Failed to delete the profile without a password. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка поиска профиля. Код возврата: %1 (%2)</source>
        <translation>Profile search error. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка записи пароля профиля на токен </source>
        <translation>Error writing the profile password to the token </translation>
    </message>
    <message>
        <source>Установка пароля на профиль [Успех]</source>
        <translation>Setting the profile password [Success]</translation>
    </message>
    <message>
        <source>Ошибка в процессе редактирования профиля. Код возврата:%1</source>
        <translation>Error while editing the profile. Return code:%1</translation>
    </message>
    <message>
        <source>Установка типа пароля [Успех]</source>
        <translation>Setting the password type [Success]</translation>
    </message>
    <message>
        <source>Профиль не найден на электронном ключе Orvane.</source>
        <translation>The profile was not found on the Orvane smart card.</translation>
    </message>
    <message>
        <source>Редактирование профиля </source>
        <translation>Editing the profile </translation>
    </message>
    <message>
        <source>Профиль не найден </source>
        <translation>Profile not found </translation>
    </message>
    <message>
        <source>Не удалось найти нужный профиль на смарт-карте!</source>
        <translation>Failed to find the profile on the smart card!</translation>
    </message>
    <message>
        <source>Не удалось записать профиль на смарт-карту!</source>
        <translation>Failed to write the profile to the smart card!</translation>
    </message>
    <message>
        <source>Редактирование профиля [Успех]</source>
        <translation>Editing the profile [Success]</translation>
    </message>
    <message>
        <source>Ошибка чтения пароля. Код возврата: %1 (%2)</source>
        <translation>Password read error. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Чтение пароля [Успех]</source>
        <translation>Reading the password [Success]</translation>
    </message>
    <message>
        <source>Не удалось удалить профиль. Код ошибки: %1</source>
        <translation>Failed to delete the profile. Error code: %1</translation>
    </message>
    <message>
        <source>Удален профиль. Потребуется перезапуск демона.</source>
        <translation>The profile was deleted. Daemon restart is required.</translation>
    </message>
    <message>
        <source>Установка имени пользователя [Успех]</source>
        <translation>Setting the user name [Success]</translation>
    </message>
    <message>
        <source> профилей с автоматическим паролем на токене [Успех]</source>
        <translation> profiles with an automatic password on the token [Success]</translation>
    </message>
    <message>
        <source> профилей с токена [Успех]</source>
        <translation> profiles from the token [Success]</translation>
    </message>
    <message>
        <source>Получение %1</source>
        <translation>Getting %1</translation>
    </message>
    <message>
        <source>Не удалось получить случайный серийный номер сертификата</source>
        <translation>Failed to get a random certificate serial number</translation>
    </message>
    <message>
        <source>Некорректная дата окончания срока действия сертификата: %1</source>
        <translation>Invalid certificate expiry date: %1</translation>
    </message>
    <message>
        <source>Не удалось сгенерировать ключевую пару. Код возврата: %1 (%2)</source>
        <translation>Failed to generate the key pair. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Создание пары ключей сертификата [Успех]</source>
        <translation>Creating the certificate key pair [Success]</translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым. Код возврата: %1 (%2)</source>
        <translation>The user name cannot be empty. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Код страны - двухзначный символ в соответствии ISO 3166. Код возврата: %1 (%2)</source>
        <translation>The country code is two letters according to ISO 3166. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Не удалось создать запрос на выпуск сертификата. Код возврата: %1 (%2)</source>
        <translation>Failed to create the certificate request. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Не удалось освободить память. Код возврата: %1 (%2)</source>
        <translation>Failed to free memory. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Создание запроса для генерации сертификата [Успех]</source>
        <translation>Creating the certificate generation request [Success]</translation>
    </message>
    <message>
        <source>Не удалось сгенерировать сертификат. Код возврата: %1 (%2)</source>
        <translation>Failed to generate the certificate. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Генерация сертификата [Успех]</source>
        <translation>Certificate generation [Success]</translation>
    </message>
    <message>
        <source>Создан новый сертификат. Потребуется перезапуск демона.</source>
        <translation>A new certificate was created. Daemon restart is required.</translation>
    </message>
    <message>
        <source>Сохранение сертификата на электронный ключ Orvane [Успех]</source>
        <translation>Saving the certificate to the Orvane smart card [Success]</translation>
    </message>
    <message>
        <source>Не удалось записать сертификат на электронный ключ Orvane. Код возврата: %1 (%2)</source>
        <translation>Failed to write the certificate to the Orvane smart card. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Не удалось удалить сертификат с электронного ключа Orvane</source>
        <translation>Failed to delete the certificate from the Orvane smart card</translation>
    </message>
    <message>
        <source>Удален сертификат. Потребуется перезапуск демона.</source>
        <translation>The certificate was deleted. Daemon restart is required.</translation>
    </message>
    <message>
        <source>Ошибка в процессе инициализации поиска объектов для удаления. Код возврата: %1 (%2)</source>
        <translation>Error starting the search for objects to delete. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе поиска объектов для удаления. Код возврата: %1 (%2)</source>
        <translation>Error searching for objects to delete. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе завершения поиска объектов для удаления. Код возврата: %1 (%2)</source>
        <translation>Error finishing the search for objects to delete. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе удаления. Код возврата: %1 (%2)</source>
        <translation>Error while deleting. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе инициализации поиска сертификатов. Код возврата: %1 (%2)</source>
        <translation>Error starting the certificate search. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе поиска сертификатов. Код возврата: %1 (%2)</source>
        <translation>Error searching for certificates. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе завершения поиска сертификатов. Код возврата: %1 (%2)</source>
        <translation>Error finishing the certificate search. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Ошибка в процессе получения атрибутов сертификата. Код возврата: %1 (%2)</source>
        <translation>Error getting the certificate attributes. Return code: %1 (%2)</translation>
    </message>
    <message>
        <source>Empty ID</source>
        <translation>Empty ID</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>Ошибка, не найдены ключевые атрибуты сертификата</source>
        <translation>Error: the certificate&apos;s key attributes were not found</translation>
    </message>
</context>
<context>
    <name>TokenAuthWindow</name>
    <message>
        <source>Аутентификация</source>
        <translation>Authentication</translation>
    </message>
    <message>
        <source>Введен некорректный PIN-код</source>
        <translation>Incorrect PIN has been entered</translation>
    </message>
    <message>
        <source>Введите PIN-код</source>
        <translation>Enter PIN-code</translation>
    </message>
    <message>
        <source> для </source>
        <translation> for </translation>
    </message>
    <message>
        <source>PIN-код</source>
        <translation>PIN-code</translation>
    </message>
    <message>
        <source>Использовать PIN-код администратора</source>
        <translation>Use administrator PIN-code</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TokenController</name>
    <message>
        <source>Не выбран электронный ключ Orvane</source>
        <translation>The Orvane smart card is not selected</translation>
    </message>
    <message>
        <source>Ошибка

</source>
        <translation>Error

</translation>
    </message>
    <message>
        <source>Изменение метки токена </source>
        <translation>Change token label </translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation> [Success]</translation>
    </message>
    <message>
        <source>Изменение PIN-кода администратора [Успех]</source>
        <translation>Change Admin PIN [Success]</translation>
    </message>
    <message>
        <source>Изменение PIN-кода пользователя [Успех]</source>
        <translation>Change User PIN [Success]</translation>
    </message>
    <message>
        <source>Не поддерживается форматирование электронного ключа Orvane данной модели</source>
        <translation>Formatting of the Orvane smart card of this model is not supported</translation>
    </message>
    <message>
        <source>Не введен PIN-код администратора.</source>
        <translation>Administrator&apos;s PIN was not entered.</translation>
    </message>
    <message>
        <source>Не введен PIN-код пользователя.</source>
        <translation>User&apos;s PIN was not entered.</translation>
    </message>
    <message>
        <source>Не задана метка электронного ключа Orvane.</source>
        <translation>The label of the Orvane smart card is not set.</translation>
    </message>
    <message>
        <source>Некорректное значение максимального количества попыток ввода PIN-кода.</source>
        <translation>Max number of PIN enter tries is incorrect.</translation>
    </message>
    <message>
        <source>Инициализация токена Orvane GOST [Успех]</source>
        <translation>Orvane GOST Token Initialization [Success]</translation>
    </message>
    <message>
        <source>PIN-код пользователя разблокирован [Успех]</source>
        <translation>User PIN unlocked [Success]</translation>
    </message>
    <message>
        <source>Не выбран электронный ключ</source>
        <translation>Token not selected</translation>
    </message>
</context>
<context>
    <name>TokenEjectActionRemoteWindow</name>
    <message>
        <source>Бездействие</source>
        <translation>Do nothing</translation>
    </message>
    <message>
        <source>Закрывать удаленное подключение</source>
        <translation>Close the remote connection</translation>
    </message>
</context>
<context>
    <name>TokenEjectActionWindow</name>
    <message>
        <source>Бездействие</source>
        <translation>Do nothing</translation>
    </message>
    <message>
        <source>Блокировать сессию пользователя</source>
        <translation>Lock the user session</translation>
    </message>
    <message>
        <source>Выключить компьютер</source>
        <translation>Shut down the computer</translation>
    </message>
</context>
<context>
    <name>TokenLibrarySession</name>
    <message>
        <source>Ошибка инициализации единой библиотеки. Код возврата: %1</source>
        <translation>Single library initialization error. Return code: %1</translation>
    </message>
</context>
<context>
    <name>TokenModels</name>
    <message>
        <source>Orvane ГОСТ/Flash</source>
        <translation>Orvane GOST/Flash</translation>
    </message>
    <message>
        <source>Orvane PKI/ГОСТ/Flash</source>
        <translation>Orvane PKI/GOST/Flash</translation>
    </message>
    <message>
        <source>Orvane ГОСТ</source>
        <translation>Orvane GOST</translation>
    </message>
    <message>
        <source>Orvane PKI/ГОСТ</source>
        <translation>Orvane PKI/GOST</translation>
    </message>
    <message>
        <source>Orvane PRO/ГОСТ</source>
        <translation>Orvane PRO/GOST</translation>
    </message>
    <message>
        <source>Orvane PKI/BIO/ГОСТ</source>
        <translation>Orvane PKI/BIO/GOST</translation>
    </message>
    <message>
        <source>Orvane-2 ГОСТ</source>
        <translation>Orvane-2 GOST</translation>
    </message>
    <message>
        <source>Orvane-2 PKI/ГОСТ</source>
        <translation>Orvane-2 PKI/GOST</translation>
    </message>
    <message>
        <source>Orvane-2 PKI/BIO/ГОСТ</source>
        <translation>Orvane-2 PKI/BIO/GOST</translation>
    </message>
    <message>
        <source>Orvane-2 PRO/ГОСТ</source>
        <translation>Orvane-2 PRO/GOST</translation>
    </message>
    <message>
        <source>Orvane SF/ГОСТ</source>
        <translation>Orvane SF/GOST</translation>
    </message>
</context>
<context>
    <name>TokenTableController</name>
    <message>
        <source>Электронный ключ Orvane с меткой %1 извлечен</source>
        <translation>The Orvane smart card labelled %1 has been removed</translation>
    </message>
    <message>
        <source>ГОСТ</source>
        <translation>GOST</translation>
    </message>
    <message>
        <source>Ошибка в процессе получения списка электронных ключей Orvane.

</source>
        <translation>Error in the process of obtaining a list of Orvane smart cards.

</translation>
    </message>
</context>
<context>
    <name>TokenWatcher</name>
    <message>
        <source>Ошибка ожидания событий слотов. Код возврата: %1 (%2)</source>
        <translation>Error while waiting for slot events. Return code: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Translator</name>
    <message>
        <source>Не удалось переключить язык: </source>
        <translation>Could not switch the language: </translation>
    </message>
</context>
<context>
    <name>TwoStepsSettingsScreen</name>
    <message>
        <source>Управление двухфакторной аутентификацией</source>
        <translation>Two-factor authentication management</translation>
    </message>
    <message>
        <source>Сетевая аутентификация уже настроена. Для корректной перенастройки следует отключить сетевую аутентификацию и перезагрузить компьютер. Принудительная перенастройка может привести к ошибкам в работе</source>
        <translation>Network authentication is already set up. To set it up again correctly, disable network authentication and restart the computer. Forcing a new setup may cause errors</translation>
    </message>
    <message>
        <source>Локальная аутентификация уже настроена. Для корректной перенастройки следует отключить локальную аутентификацию и перезагрузить компьютер. Принудительная перенастройка может привести к ошибкам в работе</source>
        <translation>Local authentication is already set up. To set it up again correctly, disable local authentication and restart the computer. Forcing a new setup may cause errors</translation>
    </message>
    <message>
        <source>Для корректной настройки сетевой аутентификации необходимо установить следующие пакеты:
</source>
        <translation>The following packages must be installed to set up network authentication correctly:
</translation>
    </message>
    <message>
        <source>
Установить пакеты сейчас?</source>
        <translation>
Install the packages now?</translation>
    </message>
    <message>
        <source>Вы пытайтесь выключить настроенные политики входа. Продолжить действие?</source>
        <translation>You are trying to switch off the logon policies in force. Continue?</translation>
    </message>
    <message>
        <source>Непредвиденная ошибка удаления конфигурации</source>
        <translation>Unexpected error while removing the configuration</translation>
    </message>
    <message>
        <source>Вход в систему по электронному ключу не отключен.</source>
        <translation>Logon with the smartcard has not been switched off.</translation>
    </message>
    <message>
        <source>Не удалось прочитать профили электронного ключа.</source>
        <translation>The smartcard&apos;s profiles could not be read.</translation>
    </message>
    <message>
        <source>Пароль пользователя %1 не заменен.</source>
        <translation>The password of user %1 has not been replaced.</translation>
    </message>
    <message>
        <source>Настроить двухфакторную аутентификацию при входе в систему</source>
        <translation>Set up two-factor authentication at logon</translation>
    </message>
    <message>
        <source>Отключить вход в систему по электронному ключу</source>
        <translation>Switch off logon with the smart card</translation>
    </message>
    <message>
        <source>Управление политиками входа</source>
        <translation>Manage logon policies</translation>
    </message>
    <message>
        <source>Выбор способа входа по электронному ключу Orvane, профилей или сертификатов пользователей и их политик входа</source>
        <translation>Choose how users log on with the Orvane smart card, their profiles or certificates and their logon policies</translation>
    </message>
    <message>
        <source>Возврат к входу в систему по паролю: настройки входа по электронному ключу будут удалены</source>
        <translation>Return to logon with a password: the smart card logon settings will be removed</translation>
    </message>
    <message>
        <source>Изменение политик входа пользователей: PIN-код и пароль, только PIN-код или только пароль</source>
        <translation>Change the users&apos; logon policies: PIN and password, PIN only or password only</translation>
    </message>
</context>
<context>
    <name>UpdateSettingsWindow</name>
    <message>
        <source>Настройка обновления ПО</source>
        <translation>Software update configuration</translation>
    </message>
    <message>
        <source>Не задан адрес</source>
        <translation>The address is not set</translation>
    </message>
    <message>
        <source>Не задан порт</source>
        <translation>The port is not set</translation>
    </message>
    <message>
        <source>Ошибка в адресе</source>
        <translation>Address error</translation>
    </message>
    <message>
        <source>Адрес сервера</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>Порт сервера</source>
        <translation>Server port</translation>
    </message>
    <message>
        <source>Проверять наличие обновления при запуске ПО</source>
        <translation>Check for updates on startup</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WaitRequestDialog</name>
    <message>
        <source>Выполнение операции</source>
        <translation>Operation in progress</translation>
    </message>
    <message>
        <source>Подождите, идет выполнение операции</source>
        <translation>Please wait, the operation is in progress</translation>
    </message>
    <message>
        <source>Картинка</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Запрос</source>
        <translation>Request</translation>
    </message>
</context>
<context>
    <name>WelcomeScreen</name>
    <message>
        <source>Вас приветствует мастер настройки двухфакторной аутентификации</source>
        <translation>Welcome to the two-factor authentication setup wizard</translation>
    </message>
    <message>
        <source>Эта программа позволяет выполнить настройку двухфакторной аутентификации с использованием электронных ключей Orvane и смарт-карт Orvane для локальных или доменных пользователей в инфраструктуре на базе ОС семейства Linux</source>
        <translation>This program sets up two-factor authentication with Orvane tokens and Orvane smart cards for local or domain users in an infrastructure based on Linux operating systems</translation>
    </message>
    <message>
        <source>Перед началом работы выберите язык системы, и нажмите кнопку «Далее»</source>
        <translation>Before you begin, choose the language and press &quot;Next&quot;</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Установить дополнительно OTP аутентификацию?</source>
        <translation>Set up OTP authentication in addition?</translation>
    </message>
    <message>
        <source>Непредвиденная ошибка установки конфигурации</source>
        <translation>Unexpected error while setting up the configuration</translation>
    </message>
    <message>
        <source>Шаг </source>
        <translation>Step </translation>
    </message>
</context>
<context>
    <name>windows</name>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Уведомление</source>
        <translation>Notification</translation>
    </message>
</context>
</TS>
