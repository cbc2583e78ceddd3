#pragma once

#include "dvexception.h"

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

// Text for an exception of no known type.
QString unknownExceptionText();

// QML calls controller methods from Qt's event dispatch, which must never see
// an exception: an escaping one would terminate the program with the wizard
// in an unknown state. Every invokable and slot reachable from QML runs its
// body through guardedCall, which turns any exception into the controller's
// error signal (prefix followed by the exception's message) and answers the
// fallback value instead.
//
//     return guardedCall(tr("Ошибка ..."), [this](const QString& m) { emit error(m); }, false,
//                        [&] { ...; return true; });
template <typename Result, typename EmitError, typename Body>
Result guardedCall(const QString& prefix, EmitError&& emitError, Result fallback, Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (const DVException& e) {
        emitError(prefix + e.message);
    } catch (const std::exception& e) {
        emitError(prefix + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        emitError(prefix + unknownExceptionText());
    }
    return fallback;
}

// The same for a body without a result.
template <typename EmitError, typename Body>
void guardedCall(const QString& prefix, EmitError&& emitError, Body&& body)
{
    guardedCall(prefix, std::forward<EmitError>(emitError), 0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}
