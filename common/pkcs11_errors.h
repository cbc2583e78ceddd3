#pragma once

#include <QString>

#include <cstddef>
#include <optional>

// Russian description of a PKCS#11 return code, translated in the context
// "ERRORS!"; none for a code the table does not hold.
std::optional<QString> pkcs11ErrorText(unsigned long rv);

// Number of codes that have a description.
std::size_t pkcs11ErrorTextCount();

// Fills an operation text ending in "Код возврата: %1 (%2)" with the code in
// unsigned decimal and its description (empty when the code is unknown).
QString pkcs11ErrorMessage(const QString& operationText, unsigned long rv);
