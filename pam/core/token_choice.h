#pragma once

#include "base_qz_worker.h"
#include "module_args.h"

// When "applet=" confines the search to the token it names: the logons do
// so when either its serial or its model is given, the password change only
// when both are (with one of them it searches every token).
enum class NamedToken { EitherPart, BothParts };

bool namesToken(const params_st& params, NamedToken rule);

// Selects the token the arguments name in the worker, logging the search;
// false when no such token is present.
bool findNamedToken(BaseQZWorker& worker, const params_st& params);
