// Writes the main settings file the way the configurator does, for the road
// test: dv_write_main_config PATH SERVER AUTO_UPDATE(0|1)
#include "qzdrovak_config.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PATH SERVER AUTO_UPDATE\n", argv[0]);
        return 2;
    }
    QzdrovakConfig config(QString::fromLocal8Bit(argv[1]));
    config.setServer(QString::fromLocal8Bit(argv[2]));
    config.setAutoUpdate(QByteArray(argv[3]) == "1");
    return config.save() ? 0 : 1;
}
