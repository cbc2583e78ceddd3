#pragma once

#include "policy_model.h"

// Display names of the logon policies of an account managed without a
// token: the three of PolicyModel and "not configured" (NoPolicy), each at
// the row of its value.
class PolicyNoTokenModel : public PolicyModel
{
    Q_OBJECT

public:
    explicit PolicyNoTokenModel(QObject* parent = nullptr);
};
