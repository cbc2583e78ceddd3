// A second process that reads the profiles another process wrote, the way
// the logon modules do: log in, find the profile, read its password.
// Usage: token_probe SLOT_ID PIN USER DOMAIN
#include "dvexception.h"
#include "token.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    CK_C_INITIALIZE_ARGS initArgs = {};
    initArgs.flags = CKF_OS_LOCKING_OK;
    if (C_Initialize(&initArgs) != CKR_OK)
        return 3;
    int status = 0;
    QTextStream out(stdout);
    try {
        Token token(args.at(2), CK_SLOT_ID(args.at(1).toULong()), false);
        const CK_OBJECT_HANDLE object = token.findProfile(args.at(3), args.at(4));
        if (object == 0) {
            status = 1;
        } else {
            out << "password=" << token.readPassword(object) << '\n';
            out << "auto=" << token.isAutoPasswordProfile(object) << '\n';
        }
    } catch (const DVException& e) {
        out << "error=" << e.message << '\n';
        status = 4;
    }
    out.flush();
    C_Finalize(nullptr);
    return status;
}
