<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="ru_RU">
<context>
    <name>AtomicFile</name>
    <message>
        <source>Превышено время записи в файл</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BindCertScreen</name>
    <message>
        <source>Привязка сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользователь не выбран</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вы действительно хотите отвязать сертификат от пользователя?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось отвязать сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе установки политик входа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось определить пользователя!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Привяжите сертификаты к учетным записям и назначьте каждой политику входа в систему.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Учетная запись</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Политики входа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Срок действия сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отвязать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Привязать</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BindCertTableController</name>
    <message>
        <source>Ошибка в процессе установки политики входа.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка политики входа для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаление сертификатов для пользователя %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BindCertTableModel</name>
    <message>
        <source>Привязан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не привязан</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BindCertWindow</name>
    <message>
        <source>Привязка сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не привязан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Управление сертификатами пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Политики для входа в систему:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>По паролю или PIN-коду</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Только по PIN-коду</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Только по паролю</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Применить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BoundCertWriter</name>
    <message>
        <source>Пользователь не существует: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет доступа к ресурсу: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ChooseCertTableController: Привязка сертификата </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать временный файл для сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Превышено время выполнения команды %1 %2 [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CertController</name>
    <message>
        <source>Удаление сертификата </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Начало]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не найден на электронном ключе</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран электронный ключ Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат с таким ID контейнера уже существует, укажите другой.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PIN-код не может быть пустым</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создание сертификата </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CertInfoWindow</name>
    <message>
        <source>О сертификате</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Срок действия сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Страна</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Город</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Организация</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Подразделение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открытый ключ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID контейнера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Версия</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Издатель сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Владелец сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя домена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CertTable</name>
    <message>
        <source>Субъект</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Издатель</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Срок действия</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID контейнера</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CertTableController</name>
    <message>
        <source>Получение всех сертификатов с токена [Начало]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе получения списка сертификатов:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Получение всех сертификатов с токена [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка текущего сертификата </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChainVerificationWindow</name>
    <message>
        <source>&lt; Нет данных &gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выберите пользовательский сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindow</name>
    <message>
        <source>Изменение пароля пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе изменения пароля.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе изменения срока действия пароля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Да</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChooseAuthScreen</name>
    <message>
        <source>Выберите способ аутентификации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Для корректной настройки удаленного доступа необходимо установить следующие пакеты:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Установить пакеты сейчас?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка обновления ПО</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сетевая</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Локальная</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаленный доступ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChooseCertScreen</name>
    <message>
        <source>Выбран электронный ключ с меткой </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран сертификат!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обнаружены следующие сертификаты:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На электронном ключе не обнаружено сертификатов. 
Создайте новый сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создание нового сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить выбранный сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>О сертификате</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChooseCertTableController</name>
    <message>
        <source>Выбранный сертификат не совпадает с сертификатом на электронном ключе: список сертификатов изменился. Обновите список и выберите сертификат снова.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе привязки сертификата.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChooseChangePolicyNoToken</name>
    <message>
        <source>Управление политиками входа учетных записей без электронного ключа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вы действительно хотите отвязать сертификат от пользователя?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось отвязать сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе установки политик входа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль пользователя %1 изменен.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вы изменяете способ входа пользователя %1 в систему.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользователь не сможет использовать электронный ключ для входа.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Задайте новый пароль пользователя. Продолжить?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настроенная политика входа: локальная с использованием PKI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настроенная политика входа: локальная без использования PKI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменить пароль у выбранного пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Учетная запись</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Привязка сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Политики входа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Срок действия сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Привязан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не привязан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отвязать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Привязать</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChoosePkiScreen</name>
    <message>
        <source>Выберите способ входа в систему:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>С использованием PKI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Аутентификация происходит с использованием сертификата и закрытого ключа пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Без использования PKI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Аутентификация происходит с использованием профиля пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Аутентификация происходит с использованием одноразового пароля</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChooseProfileScreen</name>
    <message>
        <source>Электронный ключ Orvane с меткой %1 извлечен. Выберите электронный ключ.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выбран электронный ключ с меткой </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На выбранном электронном ключе Orvane профили для аутентификации отсутствуют</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе включения аутентификации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не выбран</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран профиль!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вы пытаетесь разрешить аутентификацию без предъявления электронного ключа.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Это может негативно сказаться на безопасности системы.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Если вы хотите продолжить, Вам будет необходимо заменить пароль в операционной системе и на электронном ключе.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Если вы хотите продолжить, Вам будет необходимо заменить пароль в операционной системе.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Продолжить?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе назначения политики входа. Вероятно профиль дублируется на электронном ключе.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обнаружены следующие профили:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На электронном ключе не обнаружено профилей. 
Создайте новый профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создать профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Редактирование профиля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить выбранный профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Политика входа</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChooseTokenScreen</name>
    <message>
        <source>Выберите электронный ключ Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Метка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Приложение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Модель</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Номер модели</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Свободная память</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не обнаружено поддерживаемых модулей электронных ключей. 
Подключите ключ к USB-разъему или считывателю смарт-карт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выберите электронный ключ для входа в систему:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Пример настройки сетевой аутентификации с PKI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с OTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с PKI и дополнительной OTP аутентификацией</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пример настройки локальной аутентификации с PKI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка сетевой аутентификации с PKI без графического интерфейса</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Корневой сертификат сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя файла</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP-адрес целевого RDP-сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RDP-порт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Название сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PIN-код пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаленный доступ по электронному ключу</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сгенерировать профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переписать профиль если таковой уже существует</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль профиля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Название домена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Список зависимостей для настройки сетевой аутентификации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включить/Выключить тему входа Drovak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane. Доступные действия: 0 - Бездействие, 1 - Блокировать сессию пользователя, 2 - Выключить компьютер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка OTP аутентификации без графического интерфейса</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка дополнительной OTP аутентификации, для сетевой аутентификации с pki</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес Kelvor-сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Порт Kelvor-сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Протокол подключения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Строковый идентификатор внешней системы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Путь до api endpoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка сетевой аутентификации без PKI без графического интерфейса</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка локальной аутентификации без PKI без графического интерфейса</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка локальной аутентификации с PKI без графического интерфейса</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя локального пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Идентификатор сертификата, который будет привязан к пользователю</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль и PIN-код, заданные в командной строке (--password, --pin), видны другим пользователям системы, пока программа запускается.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Текущая версия: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с PKI: ./qzdrovak --network-install --cert &apos;/home/admin/123.cer&apos; &apos;/home/admin/321.cer&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с OTP: ./qzdrovak --network-otp-install --otp-server &apos;192.168.1.1&apos; --otp-port &apos;1234&apos; --otp-protocol &apos;HTTPS&apos; --otp-systemId &apos;Drovak&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пример настройки сетевой аутентификации с PKI с дополнительной OTP аутентификацией: ./qzdrovak --network-install --cert &apos;/home/admin/123.cer&apos; &apos;/home/admin/321.cer&apos; --additional-otp --otp-server &apos;192.168.1.1&apos; --otp-port &apos;1234&apos; --otp-protocol &apos;HTTPS&apos; --otp-systemId &apos;Drovak&apos; --otp-path-to-api-endpoint &apos;/KelvorEngine/Default/AuthenticationService/rest&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пример настройки локальной аутентификации с PKI: ./qzdrovak --local-pki-install --local-user-name &apos;userName&apos; --local-cert-id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cert id можно получить командой &apos;pkcs11-tool --module /lib64/libqzPKCS11-2.so -O&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введена неправильная команда: попытка настроить одновременно несколько типов аутентификации.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан идентификатор слота slot-id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан PIN-код</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан корневой сертификат сервера (--cert)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Флаг --additional-otp используется только вместе с --network-install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан один из параметров OTP (otp-server, otp-port, otp-protocol, otp-systemId)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Укажите в качестве параметра флага --qz-greeter=&lt;on/off&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Укажите в качестве параметра флага --qz-greeter-eject-action=&lt;0 - Бездействие, 1 - Блокировать сессию пользователя, 2 - Выключить компьютер&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Идентификатор слота slot-id должен быть шестнадцатеричным числом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Протокол подключения должен быть HTTP или HTTPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Порт Kelvor-сервера должен быть числом от 1 до 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Конфигурирование успешно завершено, требуется перезагрузка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Идентификатор слота, шестнадцатеричный, как 11 или 0x11 (слот 17 в десятичной записи)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сессия удаленного доступа не может быть открыта без дисплея: окна ввода PIN-кода и сообщений некуда показать (не задан DISPLAY или WAYLAND_DISPLAY).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан ключевой параметр %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Параметры --local-user-name и --local-cert-id используются только вместе с --local-pki-install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан параметр сессии удаленного доступа --%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommonData</name>
    <message>
        <source>Не удалось создать файл в памяти размером %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать BIO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать в BIO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать из BIO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось загрузить перевод %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Переключение языка невозможно: переводчик не установлен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить срок действия пароля </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Получение срока действия пароля [Успех] </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить владельца файла &apos;%1&apos; - файл не найден</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить владельца файла &apos;%1&apos;, errno: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить владельца файла &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка конвертации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Конвертация DER сертификата в PEM. %1 [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка разбиения сертификата на части. Начало найдено на позиции %1, но конец не обнаружен.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить uid пользователя &apos;%1&apos;, errno: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недопустимое имя пользователя или группы: &apos;%1&apos;, &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1. Не удалось определить пользователя, запустившего программу: браузер не открывается от имени root [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1. Недопустимая ссылка [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1 [Начало]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1. Текст ошибки: %2 [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открытие внешней ссылки %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigurationController</name>
    <message>
        <source>Отсутствует информация о домене: команда «%1» не вернула домен компьютера.
Введите компьютер в домен или сделайте полное имя компьютера разрешимым (например, строкой «IP-адрес полное-имя краткое-имя» в /etc/hosts).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка при перезапуске демона: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка конфигурирования сетевой аутентификации. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неизвестная операционная система</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось отредактировать файл конфигурации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл настроек не загружен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать файл настроек %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Список путей API задан в неизвестном виде</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать файл конфигурации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка сохранения конфигурации в конфигурационный файл демона: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе записи данных в конфигурационный файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка при %1 темы входа Drovakd: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>включении</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>отключении</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 темы входа Drovakd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отключение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Допустимы только латинские буквы, цифры и знаки, кроме , ; = &quot; \; значение не может начинаться с @ и начинаться или заканчиваться пробелом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Порт должен быть числом от 1 до 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Порт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Поле &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Тикет Kerberos получен успешно.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать файл контейнер для сертификатов </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отсутствует информация о домене в %1 (%2)
Возможно, компьютер не введен в домен или это сделано неправильно!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не получилось корректно определить текущий домен!
В %1 (%2) - установлен домен %3,
а в %4 (%5) - установлен домен %6
Попробуйте заново присоединиться к нужному домену.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение настроек OTP [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Название сервера не может быть пустым</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан IP-адрес целевого сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран путь для сохранения файла</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран электронный ключ Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать ярлык
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создание ярлыка удаленного доступа для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfirmationWindow</name>
    <message>
        <source>Подтверждение действия</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Да</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateCertWindow</name>
    <message>
        <source>Создание нового сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат успешно создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Подразделение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действителен до</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Страна</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ключ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Город</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID контейнера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Организация</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Издатель сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Владелец сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открытый ключ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Версия</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateNetworkProfileWindow</name>
    <message>
        <source>Создание профиля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль с указанным именем уже существует</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль успешно создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создать профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Домен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateProfileWindow</name>
    <message>
        <source>Создание профиля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя сервера не может быть пустым</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль с указанным именем уже существует</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вы пытаетесь создать профиль с которым невозможно будет войти т. к. пароль у пользователя в операционной системе может не совпадать с паролем на электронном ключе. Продолжить?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Будет создан профиль, который возможно использовать для авторизации только на целевой машине(</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль успешно создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя компьютера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CustomCheckedComboBox</name>
    <message>
        <source>Выбрано:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt; Нет данных &gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CustomMessageBox</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создать профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Редактировать профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неполный список параметров профиля: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уведомление</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Детали...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скрыть...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide...</source>
        <translation>Скрыть...</translation>
    </message>
    <message>
        <source>Show...</source>
        <translation>Показать...</translation>
    </message>
</context>
<context>
    <name>CustomPreloader</name>
    <message>
        <source>Подождите, идет выполнение операции</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CustomTextArea</name>
    <message>
        <source>Вырезать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteCertWindow</name>
    <message>
        <source>Удаление сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат успешно удален</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не удален</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить выбранный сертификат и связанные с ним ключи?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteProfileWindow</name>
    <message>
        <source>Удаление профиля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль успешно удален</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не удален</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить выбранный профиль </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DependenciesExecutor</name>
    <message>
        <source>Рабочая станция не введена в домен</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiagnosticWindow</name>
    <message>
        <source>Диагностика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Расширенные логи служб SSSD успешно включены.                    Перед сбором логов повторите вход в систему с использованием электронного ключа Orvane                    для более глубокой диагностики.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Расширенные логи служб SSSD отключены</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Произошла ошибка в процессе %1 расширенных логов служб SSSD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>включения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>отключения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Произошла ошибка в процессе получения логов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Логи успешно собраны и находятся в архиве: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Укажите директорию сбора логов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включить расширенные логи службы SSSD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Собрать</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DomainAdminAuthWindow</name>
    <message>
        <source>Введите учетные данные доменного администратора</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DomainTypeWindow</name>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Аутентификация</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выберите тип домена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DomainUserAuthWindow</name>
    <message>
        <source>Введите учетные данные доменного пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Доменное имя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ERRORS!</name>
    <message>
        <source>функция выполнена успешно</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>компьютер, на котором запущена библиотека, не имеет достаточно памяти для выполнения функции.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый идентификатор слота</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>общий сбой при работе с библиотекой</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>выполнение функции было прервано или она не может быть выполнена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимые аргументы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>возвращается, если C_WaitForSlotEvent() вызван в режиме без блокировки и новых событий слота нет</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>невозможно использовать разделение ресурсов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>невозможно установить значение атрибута, т. к. он поддерживает только чтение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>запрашиваемый атрибут недоступен для чтения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый тип атрибута</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимое значение атрибута</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимые данные</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>возникла проблема с электронным ключом и/или слотом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>памяти электронного ключа недостаточно для данной операции</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>электронный ключ был изъят из слота</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый размер зашифрованных данных</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>вызванная функция не поддерживается библиотекой</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый дескриптор ключа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>размер ключа лежит за пределами, поддерживаемыми библиотекой</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>данный ключ невозможно использовать с указанным механизмом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>атрибуты ключа не позволяют его использование данным образом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>библиотека не может экспортировать данный ключ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый механизм</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый параметр механизма</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый дескриптор объекта</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>на устройстве уже есть активная операция, что не позволяет начать новую операцию</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>в указанном сеансе нет активной операции данного типа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>неверный PIN-код</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый PIN-код</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый размер PIN-кода</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>указанный PIN-код заблокирован и не может быть использован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>сеанс был закрыт в момент выполнения функции</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>открыто слишком большое количество сеансов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый дескриптор сеанса</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>данный электронный ключ не поддерживает параллельные сеансы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>сеанс с данным электронным ключом уже существует, следовательно, электронный ключ не может быть инициализирован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>сеанс на чтение уже открыт и администратор не может быть авторизован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>сеанс чтения/записи уже открыт, администратор не имеет возможности авторизоваться</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимая подпись</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый размер подписи</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>шаблон, указанный для создания объекта, неполон</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>шаблон, указанный для создания объекта, содержит конфликтующие атрибуты</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>в слоте отсутствует электронный ключ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>электронный ключ не поддерживается</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>данный электронный ключ защищен от записи</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>пользователь уже авторизован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>действие не может быть выполнено, т. к. пользователь не авторизован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PIN-код пользователя не инициализирован (см. C_InitPIN())</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимый тип пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>указанный пользователь не может быть авторизован в данном сеансе, так как другой пользователь уже авторизован в нем</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>вывод функции слишком велик для предоставленного буфера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>запрашиваемый объект недоступен для чтения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>функция не может быть выполнена, т. к. библиотека еще не была инициализирована (см. C_Initialize())</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>библиотека уже была инициализирована вызовомC_Initialize() и не была закрыта соответствующим вызовом C_Finalize()</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>запрос на подпись отклонен пользователем</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PIN-код уже установлен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>неправильный PUK-код</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>невозможно разблокировать PIN-код</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>недопустимые символы в значении PUK-кода</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>для выполнения команды необходимо установить защищённое соединение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>при проверке подписи под PKCS #7 на Orvane-2 ГОСТ не был найден открытый ключ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ошибка TLS - необходимо передать больше данных для расшифровки сообщения</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditNetworkProfileWindow</name>
    <message>
        <source>Редактирование профиля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль успешно отредактирован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не отредактирован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Редактировать профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Домен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditProfileWidget</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось найти профиль &quot; %1 &quot;. Для создания профиля &quot; %1 &quot; введите пароль пользователя &quot; %1 &quot; :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось подключиться по данным с профиля &quot; %1 &quot;. Введите корректный пароль:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректный идентификатор слота электронного ключа Orvane: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Критическая ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Критическая ошибка в взаимодействии с электронным ключом Orvane </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль не задан!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя не задано!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Успех</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль успешно создан!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать профиль на электронном ключе Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не найден профиль на электронном ключе Orvane!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль успешно изменен!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать новый пароль на профиль!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditProfileWindow</name>
    <message>
        <source>Редактирование профиля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вы пытаетесь изменить профиль с которым невозможно будет войти т. к. пароль у пользователя в операционной системе может не совпадать с паролем на электронном ключе. Продолжить?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль успешно отредактирован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не отредактирован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя компьютера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EjectActionWindow</name>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройки успешно сохранены.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Непредвиденная ошибка в процессе сохранения конфигурации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выполнить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Executor</name>
    <message>
        <source>Ошибка сессии удаленного доступа(%1).

</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FinishScreen</name>
    <message>
        <source>Завершение настройки аутентификации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Завершить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка завершена. Перезагрузите компьютер, чтобы изменения вступили в силу.&lt;br&gt;                    &lt;b&gt;ВАЖНО:&lt;/b&gt; для корректной работы сетевой аутентификации необходимо поместить все объекты на смарт-карте в контейнер.&lt;br&gt;                    В противном случае, сетевая аутентификация с данной смарт-картой работать &lt;b&gt;не будет&lt;/b&gt;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка завершена. Перезагрузите компьютер, чтобы изменения вступили в силу.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось изменить тему входа Drovak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Бездействие</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Блокировать сессию пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выключить компьютер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Закрывать удаленное подключение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Перезагрузить компьютер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Использовать тему входа Drovak (требуется перезагрузка)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Использовать тему входа Drovak (необходимо установить окно входа Drovak)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FreeRDPExecutor</name>
    <message>
        <source>Не удалось обнаружить электронный ключ Orvane. Запуск сессии удаленного доступ будет произведен без электронного ключа Orvane.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Для продолжения нажмите кнопку &quot;OK&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запуск сессии удаленного доступа [Начало]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RDP сессия не будет создана!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PIN: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат на электронном ключе не соответствует пользователю для которого создан сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не был найден на токене</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверка запуска xfreerdp(checkAuthRDPSession). Использование сертификата: %1. Команда: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе проверки сессии удаленного доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе завершения проверки сессии удаленного доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль для пользователя %1 устарел!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе проверки сессии удаленного доступа. Возможно, указанный сервер отсутствует в сети (Проверьте настройку Network Level Authentication).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка вызова xfreerdp. Возможно в логине или пароле есть неподдерживаемые символы.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Попробуйте использовать другой логин или пароль, без специальных символов. 
Код ошибки xfreerdp: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе проверки лицензии в ходе сессии удаленного доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Код ошибки: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось проверить аутентификационные данные</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На целевом рабочем месте не включена поддержка SSL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверьте корректность настройки удаленного доступа на целевом рабочем месте</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запуск xfreerdp(runFreeRdpSession). Использование сертификата: %1. Команда: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе запуска сессии удаленного доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе завершения сессии удаленного доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сессия удаленного доступа успешно завершена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Для выхода нажмите кнопку &quot;OK&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе подключения к серверу с профилем пользователя &quot; %1 &quot;. Возможно, указанные вами данные недействительны (Проверьте данные на профиле или обратитесь к администратору).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе запуска сессии удаленного доступа. Возможно, указанный сервер отсутствует в сети или некорректно настроен (Проверьте настройку Network Level Authentication).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе запуска сессии удаленного доступа. Возможно, пароль пользователя устарел.(Проверьте настройку Network Level Authentication).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль имеет некорректные данные (Логин, Пароль, Доменное имя)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользователь отказался создавать новый профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользователь отказался изменять пароль в профиле</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользователь создал новый профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользователь изменил пароль для профиля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уведомление</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Детали...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скрыть...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Инициализация...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GlobalVals</name>
    <message>
        <source>По паролю или PIN-коду</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Только по PIN-коду</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Только по паролю</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не настроена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать идентификатор сертификата: все идентификаторы заняты</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup-файла </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> не существует </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось восстановить файл %1 из резервной копии %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Восстановление файла резервной копии </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>файл </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не был открыт!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> не был записан: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Восстановление pam-конфига </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KdcHostNamesWindow</name>
    <message>
        <source>Укажите полные имена центров распределения ключей Kerberos (KDC)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Список KDC пуст</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>В некоторые имена было автоматически добавлено название домена. 
Проверьте корректность данных.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить строку</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добавить строку</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LanguageButton</name>
    <message>
        <source>Перевести на английский</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LicenseScreen</name>
    <message>
        <source>Лицензионное соглашение</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Я прочитал лицензионное соглашение и принимаю его.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LocalNoPkiExecutor</name>
    <message>
        <source>Удаленная установка локальной аутентификации без PKI [Начало]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаленная установка локальной аутентификации без PKI [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LocalPkiExecutor</name>
    <message>
        <source>Удаленная установка локальной аутентификации с PKI [Начало]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаленная установка локальной аутентификации с PKI [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось найти выбранный сертификат на токене, certId:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LocalPolicyChange</name>
    <message>
        <source>Не удалось назначить политику входа для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Назначение политики входа пользователю </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MarkedStep</name>
    <message>
        <source>Программа завершается: команда %1 не запущена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetInstaller</name>
    <message>
        <source>Обнаружен тикет с некорректными правами пользователя. Тикет для пользователя с uid %1, но текущий владелец %2 (uid %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл некорректного тикета &apos;%1&apos; успешно удален</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось удалить файл некорректного тикета &apos;%1&apos;. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать сведения о добавленных сертификатах %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не найдена база данных NSS %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка добавления прокси в модули безопасности nssdb. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добавлении прокси в модули безопасности nssdb: [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать отметку о добавлении прокси %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добавлении модуля Карвинской Библиотеки в p11-kit [Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создание модуля Карвинской Библиотеки для p11-kit [Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сменить права доступа для %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добавлении модуля Карвинской Библиотеки в p11-kit [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка получения списка сертификатов из /etc/pki/nssdb. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка получения из /etc/pki/nssdb сертификата &apos;%1&apos;. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат уже есть в nssdb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать временный файл %1 для сертификата. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка записи сертификата во временный файл. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка при добавлении промежуточного сертификата в nssdb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добавление промежуточного сертификата в nssdb [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Все промежуточные сертификаты добавлены в nssdb [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка при создании каталога для хранения хранилища сертификатов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка при открытии хранилища промежуточных сертификатов sssd: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Такой промежуточный сертификат уже есть в sssd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка при записи промежуточного сертификата sssd: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добавление промежуточного сертификата в sssd [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Все промежуточные сертификата добавлены в sssd [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Получение информации о файле(%1) [Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открытие файла (%1) для чтения группы [Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Смена владельца группы (%1), код ошибки (%2) [Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сменить права доступа для %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменение прав доступа для хранилища sssd [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменение прав доступа для хранилища sssd [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверка и удаление невалидных тикетов завершено</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ipa-certudate: [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Успех</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Добавление корневого сертификата пользователя %1 в цепочку сертификатов %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать файл резервной копии конфигурации sssd %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление файла конфигурации sssd %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать файл конфигурации sssd %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать файл резервной копии конфигурации krb %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать файл резервной копии конфигурации krb %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление файла конфигурации krb %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать файл конфигурации krb %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл конфигурации sssd. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недопустимое имя контроллера домена: &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл конфигурации krb %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неизвестная операционная система</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить полное имя контроллера домена. Превышено время выполнения команды %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Получение имени машины контроллера домена:
%1
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить полное имя контроллера домена %1. Exit code %2.
%3
%4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось соединиться с KDC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Список KDC пуст. Пытаемся получить его автоматически</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Контроллер домена не в сети</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление файла конфигурации sssd: [Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление файла конфигурации sssd: [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление файла конфигурации krb5: [Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление файла конфигурации krb5: [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка сетевой двухфакторной аутентификации завершена
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Список сертификатов пуст</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включение сетевой аутентификации с использованием PKI для %1. Корневых сертификатов %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе настройки сетевой аутентификации с использованием PKI для %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе настройки сетевой аутентификации с использованием PKI для %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть qz-tf-net-auth_nopki: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недопустимое имя домена: &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Невозможно получить полное имя контроллера домена. Машина не в домене. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Требуется смена пароля пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить билет kerberos, проверьте доступность контроллера домена.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось выполнить kdestroy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Загрузка сертификата c сервера: %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Загрузка сертификата c сервера: %1, %2 [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Перезапуск службы sssd: [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось удалить файл файл резервной копии %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл резервной копии не найден %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать резервную копию текущих настроек %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Восстановление конфигурации %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось восстановить файл конфигурации %1 из резервной копии %2. %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось восстановить резервную копию текущих настроек %1 из файла %2. %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка восстановления резервной копии %1. Восстановите резервную копию вручную.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка перезапуска службы sssd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Прокси p11-kit в nssdb оставлен: нет отметки о его добавлении %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка удаления прокси из модулей безопасности nssdb. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаление прокси из модулей безопасности nssdb: [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаление модуля Карвинской библиотеки из p11-kit [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаление модуля Карвинской библиотеки из p11-kit [Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось удалить сертификат &apos;%1&apos; из nssdb. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаление промежуточных сертификата из nssdb [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Хранилище сертификатов sssd %1 оставлено: нет сведений о добавленных сертификатах</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаление корневого сертификата из sssd [Неудача]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаление корневого сертификата из sssd [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Перезапуск службы sssd: [Неудача]. Файлы настройки записаны; перезапустите службу sssd. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть qz-tf-net-auth: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось отредактировать файл конфигурации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось добавить модуль Карвинской Библиотеки в p11-kit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать модуль Карвинской Библиотеки для p11-kit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetPkiController</name>
    <message>
        <source>Ошибка в процессе получения списка сертификатов.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Такие файлы уже добавлены</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Следующие файлы не являются сертификатами центра сертификации:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать временный файл для загрузки файла с сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе загрузки файла с сервера.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сервер прислал %1 сертификатов, а цепочка центра сертификации содержит не больше %2. Корневые сертификаты не приняты.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetSettingsScreen</name>
    <message>
        <source>Настройка сетевой аутентификации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Укажите сервер FreeIPA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выберите сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выберите файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат будет загружен по незащищённому протоколу http и станет корневым для входа в систему. Продолжить?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка домена выполнена корректно</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользовательский сертификат успешно верифицирован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользовательский сертификат не верифицирован</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выбрать файл</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат (*.pem *.crt *.cer *.key *.p7b)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выбор корневого сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>С ключа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификаты</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выбрано сертификатов:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Из файла</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файлы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выбрано файлов:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сервер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверка работы в домене</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверка цепочки сертификатов</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetUtils</name>
    <message>
        <source>Попытка определения типа домена через ipa-конфиг: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запускаем realm list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>realm list вернул: %1 - %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Определяем тип домена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Тип домена: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Превышено время ожидания установки пакетов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недопустимое имя пакета: &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось запустить %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вызов kinit требует смены пароля пользователя. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Превышено время выполнения команды %1 %2 [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недопустимое имя пользователя для kinit: &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Перенаправление на другой сервер отклонено: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сервер не ответил полностью за %1 с</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Загрузка отменена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ответ сервера больше %1 КиБ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Слишком много перенаправлений (больше %1), последнее на %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес должен начинаться с http:// или https:// и называть сервер: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сервер ответил кодом HTTP %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetworkNoPkiExecutor</name>
    <message>
        <source>Удаленная установка сетевой аутентификации без PKI [Начало]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаленная установка сетевой аутентификации без PKI [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetworkOtpExecutor</name>
    <message>
        <source>Удаленная установка OTP аутентификации [Начало]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаленная установка OTP аутентификации [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetworkPkiExecutor</name>
    <message>
        <source>Удаленная установка сетевой аутентификации с PKI [Начало]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удаленная установка сетевой аутентификации с PKI [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Рабочая станция не введена в домен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Для настройки FreeIPA требуется указать логин и пароль доменного пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> не найден</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Тикет Kerberos получен успешно.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось настроить сетевую аутентификацию с PKI</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NoTokenTableController</name>
    <message>
        <source>Ошибка в процессе установки политики входа.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка политики входа для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NotificationWindow</name>
    <message>
        <source>Ошибка установки пакетов!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Терминал был принудительно закрыт. Установка не завершена!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пакеты:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Успешно установлены!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Успешно</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Да</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OtpScreen</name>
    <message>
        <source>Настройка OTP-аутентификации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemId</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Endpoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Поле &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Порт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Поле &quot;Порт&quot; не должно быть пустым!
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите порт.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Поле &quot;SystemId&quot; не должно быть пустым!
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите наименование SystemId.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес Kelvor-сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP адрес или имя (hostname) целевого рабочего места</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SystemId – строковый идентификатор внешней системы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Разрешать авторизацию по доменному паролю, если пользователя нет в Kelvor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Разрешать авторизацию по доменному паролю, если для пользователя заблокированы все токены</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordRuleTexts</name>
    <message>
        <source>Недопустимая граница случайного числа: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить случайные данные для генерации пароля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Автоматическая генерация пароля [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PolicyChangeLock</name>
    <message>
        <source>Не удалось заблокировать запись об изменении групп политики входа %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PolicyChangeRecord</name>
    <message>
        <source>Не удалось сохранить запись об изменении групп политики входа: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось восстановить группы политики входа пользователя %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Группы политики входа пользователя %1 восстановлены после прерванного изменения</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись об изменении групп политики входа не прочитана: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось удалить запись об изменении групп политики входа: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Группы политики входа пользователя %1 сейчас изменяет другое действие конфигуратора. Повторите, когда оно завершится.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись об изменении групп политики входа оставлена: изменение ещё идёт (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>изменение групп политики входа пользователя %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>восстановление групп политики входа после прерванного изменения</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PolicyGroupTexts</name>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Название группы не задано</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Успешная установка политики для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Очистка sssd кеша для пользователя %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Очистка sssd кеша для пользователя %1. %2 [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректное имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>adcli: Не удалось подключиться к домену %1: Не удалось пройти аутентификацию как %2: Клиент %2 не найден в базе данных Kerberos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>adcli: Ошибка добавления участника в группу %1 в домене %2. Не удается найти запись группы %1 в домене</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Успешная очистка политики для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>изменение групп политики входа пользователя %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Превышено время выполнения команды %1 %2 [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Превышено время выполнения команды %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileController</name>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>с обновлением</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>без обновления</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>с автоматической генерацией</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>без автоматической генерации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Невозможно создать профиль </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректное имя пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка изменения пароля у пользователя %1. %2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка изменения пароля у пользователя %1. Превышено время ожидания ответа.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменение пароля у пользователя %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не выбран !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка генерации пароля: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль не удовлетворяет минимальным требованиям безопасности.

Пароль должен: иметь длину не менее 8 символов, содержать цифры, а так же строчные и заглавные символы</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль не удовлетворяет минимальным требованиям безопасности.

Пароль не должен быть палиндромным!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Система не приняла пароль:

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран электронный ключ Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка проверки профиля на электронном ключе Orvane: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе установки политики входа: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось изменить пароль в системе</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось установить срок действия пароля в системе.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Указанный профиль уже существует</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе создания профиля. Профиль не создан.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создан новый профиль %1@%2, %3 пароля в системе, %4 пароля, смена пароля через %5 дней</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя не задано</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль не задан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задано имя машины или домена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе изменения пароля:

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Успешная смена пароля для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не выбран</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе изменения пароля на профиле.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменен профиль %1@%2, %3 пароля в системе, %4 пароля, смена пароля через %5 дней</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Рабочая станция не принадлежит никакому домену</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе редактирования профиля.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Успешное обновление профиля для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль для удаления не выбран</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе удаление профиля.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка удаления профиля на электронном ключе Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль удален, но не удалось очистить политику входа пользователя: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сменить максимальное число дней между сменой пароля. Превышено время выполнения команды.
%1
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сменить максимальное число дней между сменой пароля. Код завершения %1.
%2
%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка получения списка профилей с автоматической генерацией пароля: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На токене в слоте %1 найдены профили с автоматической генерацией пароля: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка получения списка профилей с автоматической генерацией пароля на токене в слоте %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе установки периода автоматической генерации пароля:

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе отключения автоматической генерации пароля:

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>изменение срока действия пароля пользователя %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileExecutor</name>
    <message>
        <source>ВНИМАНИЕ: Указанный профиль уже существует, для перезаписи, используйте флаг --rewrite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль успешно создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать пароль профиля на токен</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfilePasswordFields</name>
    <message>
        <source>Длинна пароля не задана!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль короче %1 символов!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль длиннее %1 символов!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменить пароль в системе</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменить пароль у пользователя на этом компьютере</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Дней до смены</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Бессрочно</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Длина (не менее 14)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сгенерировать</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileTableController</name>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка текущего профиля %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе установки политики входа.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ProfileTableController: Привязка политики входа для пользователя </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользователь %1 добавлен в локальные группы %2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось добавить пользователя %1 в локальные группы %2 %3. %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Неизвестный параметр &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Неизвестные параметры: %1.</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>Не задано значение параметра &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>Параметр &apos;%1&apos; не принимает значения.</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>Использование: %1</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[параметры]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Параметры:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>Аргументы:</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Показать справку по параметрам командной строки.</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Показать справку вместе с параметрами Qt.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Показать версию программы.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Клиент обновления не завершился за %1 мс, он будет остановлен принудительно</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось загрузить GOST engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл с настройкой CSS: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Права доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Программа должна запускаться 
от учётной записи &apos;root&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Инициализация...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Критическая ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось запустить оконный интерфейс</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка инициализации единой библиотеки. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка деинициализации единой библиотеки. Код возврата: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Старт Drovak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Тип ОС: %1 v%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Версия: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет дисплея</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Графический интерфейс недоступен: не задан дисплей (DISPLAY или WAYLAND_DISPLAY).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действия привилегированного пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Завершение Drovak. Код возврата: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Критическая ошибка: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл для чтения %s: %s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл для записи %s: %s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать резервную копию для файла %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление pam конфига %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Невозможно открыть </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включение двухфакторной аутентификации [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включение двухфакторной аутентификации: неизвестный тип ОС</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка включения двухфакторной аутентификации %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка включения двухфакторной аутентификации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включение двухфакторной аутентификации noPKI [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включение двухфакторной аутентификации noPKI: неизвестный тип ОС</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка включения двухфакторной аутентификации noPKI %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка включения двухфакторной аутентификации noPKI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включение OTP аутентификации [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Включение OTP аутентификации: неизвестный тип ОС</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл %1 оставлен без изменений: копия %2 не отменяет настройку двухфакторной аутентификации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отключение двухфакторной аутентификации: неизвестный тип ОС.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отключение двухфакторной аутентификации </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не определен </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не найден субъект в сертификате </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не найден владелец в сертификате </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось определить срок сертификата </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не поддерживаемый тип сертификата или выбранный файл вообще не является сертификатом</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать цепочку сертификатов: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось проинициализировать цепочку сертификатов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Цепочка сертификатов успешно верифицирована</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось верифицировать цепочку сертификатов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать файл с сертификатом!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл привязанного сертификата %1 не принят: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать сертификат %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл сертификата %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка чтения файла сертификата %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Чтение сертификата %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сохранить файл сертификата </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение сертификата </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать файл в формате PKCS7: (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не корректный путь к файлу (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать временный файл для хранения цепочки сертификатов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать временный файл для хранения цепочки сертификатов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл не является цепочкой сертификатов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл для чтения &apos;%s&apos;: %s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка открытия файла %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректный формат %1 сертификата %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать сертификат: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверка наличия обновления</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверка наличия обновлений выполнена с ошибками:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На сервере не обнаружено версии под текущую операционную систему. Ответ сервера: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Последняя версия на сервере для текущей операционной системы: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка получения текущей версии. Превышено время выполнения.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось определить текущую версию</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Текущая версия: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Да</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нет</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обнаружена новая версия ПО %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скачать и установить файл обновления?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление ПО</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запуск процесса обновления [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скачивание и установка новой версии</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление Drovak [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновление Drovak [Ошибка]. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка новой версии</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Скачивание и установка новой версии завершилось с ошибкой:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обновления не обнаружены</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверка наличия обновлений</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обнаружена новая версия ПО</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка новой версии отклонена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сохранить копию изменённого файла %1 перед восстановлением: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл %1 изменён после настройки; его копия сохранена в %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Строки подключения двухфакторной аутентификации удалены из %1 [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отключение двухфакторной аутентификации [Ошибка]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось отключить двухфакторную аутентификацию: строки подключения модулей остались в файлах PAM (подробности в журнале)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Блок %1 файла %2 не является сертификатом</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QmlCallGuard</name>
    <message>
        <source>непредвиденная ошибка</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QzGreeterEjectActionExecutor</name>
    <message>
        <source>Действия при извлечении электронного ключа Orvane - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Бездействие</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Блокировать сессию пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выключить компьютер</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QzGreeterExecuter</name>
    <message>
        <source>Не удалось запустить программу темы входа %1: программа не найдена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QzdrovakConfig</name>
    <message>
        <source>Файл конфигурации не найден. Создание нового файла конфигурации.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл конфигурации </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректный формат файла конфигурации </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка автоматической проверки обновлений [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись файла конфигурации </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка шифрования файла конфигурации</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QzdrovakDaemonConfig</name>
    <message>
        <source>Не найден файл конфигурации </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл конфигурации </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректный формат файла конфигурации </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректное значение параметра %1. Будет использовано значение по умолчанию.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка действия при извлечении токена изменена на %1. Потребуется перезапуск демона.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка действия для удаленного доступа при извлечении токена изменена на %1. Потребуется перезапуск демона.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Перезапуск службы </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запись файла конфигурации </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка действия при извлечении токена не сохранена в файл %1. Демон не перезапущен.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настройка действия при извлечении токена была изменена. Потребуется перезапуск демона.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Требуется перезапуск демона</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteAccessSettingsScreen</name>
    <message>
        <source>Настройка удаленного доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Такой ярлык уже существует. Хотите его переписать?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ярлык для запуска удаленной сессии не создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ярлык для запуска удаленной сессии создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нажмите на ярлыке правой кнопкой мыши и выберите &apos;Разрешить запуск&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не выбран</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выбран электронный ключ с меткой </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обнаружены следующие профили:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На электронном ключе не обнаружено профилей. 
Создайте новый профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создать профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Редактирование профиля</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить выбранный профиль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteAccessSettingsScreenPKI</name>
    <message>
        <source>Настройка удаленного доступа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран сертификат!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Такой ярлык уже существует. Хотите его переписать?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На электронном ключе Orvane больше одного сертификата! Автоматическая аутентификация не будет выполнена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ярлык для запуска удаленной сессии создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Нажмите на ярлыке правой кнопкой мыши и выберите &apos;Разрешить запуск&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На сертификате отсутствует название домена</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ярлык для запуска удаленной сессии не создан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сертификат не выбран</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выбран электронный ключ с меткой </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обнаружены следующие сертификаты:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>На электронном ключе не обнаружено сертификатов. 
Создайте новый сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удалить выбранный сертификат</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>О сертификате</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Действия при извлечении электронного ключа Orvane</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteAccessShortcut</name>
    <message>
        <source>Файл .profile не принадлежит пользователю</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недопустимые символы в пути ярлыка %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>не удалось открыть файл %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось изменить владельца ярлыка. Код возврата: %1, errno: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось изменить .profile файл пользователя %1 для изменения метаданных ярлыка. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недопустимые символы в пути %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteShortcutFields</name>
    <message>
        <source>Путь до ярлыка не задан</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/Удаленный доступ.desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP-адрес или имя (hostname) целевого рабочего места</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>порт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Путь для сохранения ярлыка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Обзор</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScreenFrame</name>
    <message>
        <source>Назад</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Далее</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SideBar</name>
    <message>
        <source>Версия: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сборка: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Диагностика</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вход в систему по электронному ключу</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SlotId</name>
    <message>
        <source>В слоте %1 нет электронного ключа Orvane. Идентификаторы слотов шестнадцатеричные: %1 — это %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>В слоте %1 нет электронного ключа Orvane (идентификаторы слотов шестнадцатеричные)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SystemConfig</name>
    <message>
        <source>Файл %1 не существует</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось открыть файл %1 для чтения. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пустое значение ключа %1 в файле %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось удалить файл %1 (%2). </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось восстановить файл из резервной копии %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось удалить копию старого файла %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось переместить текущий файл в %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недопустимая строка для файла конфигурации, ключ &quot;%1&quot; не записан</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SystemController</name>
    <message>
        <source>Файл конфигурации sssd %1 не найден</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить директорию рабочего стола</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось перезагрузить компьютер</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя сервера не может быть пустым</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неверный формат имени сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя сервера похоже на ip-адрес, но не является им. Продолжить?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сохранить резервную копию файла конфигурации sssd %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сохранить файл конфигурации sssd. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 не является директорией</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось подготовить сценарий сбора логов</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запуск сбора логов в %1. Команда: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось передать архив %1 пользователю %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать архив логов %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать архив логов %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать архив логов %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TerminationGuard</name>
    <message>
        <source>Получен сигнал %1: завершение запущенных команд</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Получен сигнал %1: программа завершится, закончив %2, не позднее чем через %3 с</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TerminationSignals</name>
    <message>
        <source>Не удалось создать канал для сигналов: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Token</name>
    <message>
        <source>PIN-код не задан!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка доступа к электронному ключу Orvane. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Открытие сессии обмена с токеном [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неправильный PIN-код</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка авторизации на электронном ключе Orvane. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Закрытие сессии обмена с токеном [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе установки PIN-кода. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе установки метки. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Разблокировка PIN-кода пользователя невозможна! Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить информацию по электронному ключу Orvane. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка поиска атрибута. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка чтения атрибута на токене </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка установки атрибута на токене </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка получения списка слотов. Код возврата %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не получен список слотов. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не получен идентификатор слота. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Электронный ключ Orvane не найден!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неверный слот!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректный тип электронного ключа Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка получения метки электронного ключа в слоте %1. Код возврата %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Неверный PIN-код </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка открытия сессии обмена с электронным ключом Orvane. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверка PIN-кода [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка авторизации на электронном ключе Orvane, %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Осталось попыток ввода %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка чтения счётчиков PIN-кода. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректное значение максимального количества попыток ввода PIN-кода.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе получение параметров персонализации. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе установки параметров персонализации. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе форматирования электронного ключа Orvane. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Инициализация электронного ключа Orvane [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе инициализации электронного ключа Orvane. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе получения количества электронных ключей Orvane. Код возврата:%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе получения списка электронных ключей Orvane. Код возврата:%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка при получении информации по электронному ключу Orvane. Код возврата:%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Невозможно получить информацию о токене. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в функции QZ_GetReaderProperties. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя не задано!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Домен не задан!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка создания профиля. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка записи пароля. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создан новый профиль. Потребуется перезапуск демона.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создание профиля на токене [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось удалить профиль без пароля. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка поиска профиля. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка записи пароля профиля на токен </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка пароля на профиль [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе редактирования профиля. Код возврата:%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка типа пароля [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не найден на электронном ключе Orvane.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Редактирование профиля </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Профиль не найден </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось найти нужный профиль на смарт-карте!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать профиль на смарт-карту!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Редактирование профиля [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка чтения пароля. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Чтение пароля [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось удалить профиль. Код ошибки: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удален профиль. Потребуется перезапуск демона.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Установка имени пользователя [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> профилей с автоматическим паролем на токене [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> профилей с токена [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Получение %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось получить случайный серийный номер сертификата</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректная дата окончания срока действия сертификата: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сгенерировать ключевую пару. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создание пары ключей сертификата [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Имя пользователя не может быть пустым. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Код страны - двухзначный символ в соответствии ISO 3166. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось создать запрос на выпуск сертификата. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось освободить память. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создание запроса для генерации сертификата [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось сгенерировать сертификат. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Генерация сертификата [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создан новый сертификат. Потребуется перезапуск демона.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сохранение сертификата на электронный ключ Orvane [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать сертификат на электронный ключ Orvane. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось удалить сертификат с электронного ключа Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Удален сертификат. Потребуется перезапуск демона.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе инициализации поиска объектов для удаления. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе поиска объектов для удаления. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе завершения поиска объектов для удаления. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе удаления. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе инициализации поиска сертификатов. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе поиска сертификатов. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе завершения поиска сертификатов. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе получения атрибутов сертификата. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка, не найдены ключевые атрибуты сертификата</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TokenAuthWindow</name>
    <message>
        <source>Аутентификация</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введен некорректный PIN-код</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Введите PIN-код</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> для </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PIN-код</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Использовать PIN-код администратора</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Да</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TokenController</name>
    <message>
        <source>Не выбран электронный ключ Orvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменение метки токена </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменение PIN-кода администратора [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменение PIN-кода пользователя [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не поддерживается форматирование электронного ключа Orvane данной модели</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не введен PIN-код администратора.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не введен PIN-код пользователя.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задана метка электронного ключа Orvane.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Некорректное значение максимального количества попыток ввода PIN-кода.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Инициализация токена Orvane GOST [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PIN-код пользователя разблокирован [Успех]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не выбран электронный ключ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TokenEjectActionRemoteWindow</name>
    <message>
        <source>Бездействие</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Закрывать удаленное подключение</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TokenEjectActionWindow</name>
    <message>
        <source>Бездействие</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Блокировать сессию пользователя</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выключить компьютер</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TokenLibrarySession</name>
    <message>
        <source>Ошибка инициализации единой библиотеки. Код возврата: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TokenModels</name>
    <message>
        <source>Orvane ГОСТ/Flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane PKI/ГОСТ/Flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane PKI/ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane PRO/ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane PKI/BIO/ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane-2 ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane-2 PKI/ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane-2 PKI/BIO/ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane-2 PRO/ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvane SF/ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TokenTableController</name>
    <message>
        <source>Электронный ключ Orvane с меткой %1 извлечен</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ГОСТ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в процессе получения списка электронных ключей Orvane.

</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TokenWatcher</name>
    <message>
        <source>Ошибка ожидания событий слотов. Код возврата: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Translator</name>
    <message>
        <source>Не удалось переключить язык: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TwoStepsSettingsScreen</name>
    <message>
        <source>Управление двухфакторной аутентификацией</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сетевая аутентификация уже настроена. Для корректной перенастройки следует отключить сетевую аутентификацию и перезагрузить компьютер. Принудительная перенастройка может привести к ошибкам в работе</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Локальная аутентификация уже настроена. Для корректной перенастройки следует отключить локальную аутентификацию и перезагрузить компьютер. Принудительная перенастройка может привести к ошибкам в работе</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Для корректной настройки сетевой аутентификации необходимо установить следующие пакеты:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Установить пакеты сейчас?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вы пытайтесь выключить настроенные политики входа. Продолжить действие?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Непредвиденная ошибка удаления конфигурации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Настроить двухфакторную аутентификацию при входе в систему</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отключить вход в систему по электронному ключу</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Управление политиками входа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Выбор способа входа по электронному ключу Orvane, профилей или сертификатов пользователей и их политик входа</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Возврат к входу в систему по паролю: настройки входа по электронному ключу будут удалены</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Изменение политик входа пользователей: PIN-код и пароль, только PIN-код или только пароль</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Вход в систему по электронному ключу не отключен.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось прочитать профили электронного ключа.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Пароль пользователя %1 не заменен.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateSettingsWindow</name>
    <message>
        <source>Настройка обновления ПО</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан адрес</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не задан порт</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка в адресе</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Адрес сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Порт сервера</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Проверять наличие обновления при запуске ПО</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WaitRequestDialog</name>
    <message>
        <source>Выполнение операции</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Подождите, идет выполнение операции</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Картинка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Запрос</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeScreen</name>
    <message>
        <source>Вас приветствует мастер настройки двухфакторной аутентификации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Эта программа позволяет выполнить настройку двухфакторной аутентификации с использованием электронных ключей Orvane и смарт-карт Orvane для локальных или доменных пользователей в инфраструктуре на базе ОС семейства Linux</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Перед началом работы выберите язык системы, и нажмите кнопку «Далее»</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Установить дополнительно OTP аутентификацию?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Непредвиденная ошибка установки конфигурации</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Шаг </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>windows</name>
    <message>
        <source>Ошибка</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Уведомление</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
