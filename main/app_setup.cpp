/*
 * Gives the application its icon, font and style sheet, and stops the process for users other than
 * root; both functions need a QApplication to exist.
 */
#include "app_setup.h"

#include "commondata.h"
#include "display_mode.h"
#include "logger.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QIcon>

#include <cstdlib>

void setupAppearance()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/token_icon.ico")));
    QApplication::setFont(QFont(QStringLiteral("Verdana"), 9));
    QFile styleSheet(QStringLiteral(":/al.qss"));
    if (!styleSheet.open(QIODevice::ReadOnly)) {
        log(LogWarning, QObject::tr("Не удалось открыть файл с настройкой CSS: %1").arg(styleSheet.errorString()));
        // The icon and font are already set, so the program goes on without the style sheet.
        return;
    }
    qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
}

void checkRootUser()
{
    if (isRoot())
        return;
    showCriticalMessage(QObject::tr("Права доступа"), QObject::tr("Программа должна запускаться \nот учётной записи 'root'"));
    std::exit(1);
}
