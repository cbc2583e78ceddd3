/*
 * Passes the row count to PolicyModel and adds no other behaviour.
 */
#include "policy_no_token_model.h"

#include "global_vals.h"

PolicyNoTokenModel::PolicyNoTokenModel(QObject* parent) : PolicyModel(GlobalVals::POLICY_COUNT_NO_TOKEN, parent)
{
}
