/*
 * Decides whether the module arguments confine the search to one token and selects that token in
 * the worker; findNamedToken does not check the rule itself, so namesToken is asked first.
 */
#include "token_choice.h"

#include "module_log.h"

bool namesToken(const params_st& params, NamedToken rule)
{
    // With only a serial given, EitherPart answers true and BothParts false; with neither part
    // given, both answer false.
    return rule == NamedToken::BothParts ? !params.serial.empty() && !params.model.empty()
                                         : !params.serial.empty() || !params.model.empty();
}

bool findNamedToken(BaseQZWorker& worker, const params_st& params)
{
    const char* serial = params.serial.c_str();
    const char* model = params.model.c_str();
    moduleLog(worker.pamh(), LOG_INFO, "Выполняется поиск электронного ключа '%s:%s'", serial, model);
    if (!worker.findApplet(params.serial, params.model)) {
        moduleLog(worker.pamh(), LOG_WARNING, "Электронный ключ с серийным номером '%s' и апплетом '%s' не найден!",
                  serial, model);
        return false;
    }
    moduleLog(worker.pamh(), LOG_INFO, "Найден электронный ключ с серийным номером '%s' и апплетом '%s'", serial,
              model);
    return true;
}
