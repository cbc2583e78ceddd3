#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The real Active Directory domain that dv-domain stands up around a test
// program, seen from the workstation (the test program's sandbox in the
// workstation's network namespace). Users dvalice, dvbob and dvcarol have
// userPassword(); the groups qz_net_pin and qz_net_pass exist in the domain.
namespace TestDomain {

QString name();   // "example.test"
QString realm();  // "EXAMPLE.TEST"
QString adminPassword();
QString userPassword();
// Whether the program runs inside dv-domain.
bool available();

// Joins this sandbox's workstation to the domain and starts SSSD; the PAM
// services named are mapped for the domain's Group Policy. False, with the
// script's output on standard error, when it fails.
bool joinWorkstation(const QStringList& pamServices);
// Restarts SSSD with empty caches and whatever sssd.conf holds now, as a
// service manager would after a set-up asked for it; false on failure.
bool restartSssd();
void stopWorkstation();

// A command line run on the domain controller (in its namespaces); its
// standard output, or empty with a test failure when it fails.
QByteArray onController(const QString& commandLine);
// The members of a domain group, as the domain controller lists them.
QStringList groupMembers(const QString& group);
// Switches PKINIT on in the domain controller's KDC: a KDC certificate
// issued by the CA whose PEM certificate and key are given, and samba
// restarted with it. False, with a test failure, when that fails.
bool enablePkinit(const QByteArray& caCertificate, const QByteArray& caKey);

} // namespace TestDomain
