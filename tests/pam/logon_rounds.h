#pragma once

#include "pam_transaction.h"

#include <functional>
#include <string>
#include <vector>

// Rounds of two token transactions at once, each on its own thread of one
// process, as in a host that runs our modules side by side (a certificate
// logon beside a no-PKI one, or the OTP module's look at the token).

// One side of a round. run performs one transaction with the right PIN or a
// wrong one, calling atPrompt where a person is asked for the PIN (the side
// holds its prompt until atPrompt returns), and judges its own outcome: the
// empty text when it was the right one, else what went wrong. A side that
// takes no PIN is always run with the right one.
struct RoundSide
{
    std::string name;
    bool takesPin;
    std::function<std::string(bool rightPin, const std::function<void()>& atPrompt)> run;
};

// Runs the rounds in three patterns in turn: the first side holds its
// prompt until the second has ended, the other way round, and both running
// free. At most one side of a round uses a wrong PIN, by turns, so that the
// right PINs keep the token's counter from running out. The faults of every
// round, each naming the round, the pattern and the side.
std::vector<std::string> runRounds(unsigned rounds, const RoundSide& first, const RoundSide& second);

// A no-PKI logon of user through libpam, with a service that runs the
// module and then the probe: the right PIN must hand password on, a wrong
// one be refused with the wrong-PIN message and hand nothing on.
RoundSide noPkiLogonSide(const PamServiceDir& dir, const std::string& service, const std::string& user,
                         const std::string& rightPin, const std::string& wrongPin, const std::string& password);

// The module's message for a refused PIN.
extern const char kWrongPinMessage[];
