#pragma once

#include <string>
#include <vector>

// What a finished command left: its wait status (as system() reports it)
// and what it wrote.
struct CommandOutcome
{
    int waitStatus = -1;
    std::string output;

    bool exitedWith(int code) const;
};

// Runs the program at an absolute path without a shell, with exactly the
// given environment and nothing of the caller's, standard input from
// /dev/null and its standard output (and standard error when mergeErrors is
// set, else discarded) read through a pipe. A command that runs longer than
// the time limit is killed. Throws TokenException when it cannot be started
// or waited for.
CommandOutcome runCommand(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment, bool mergeErrors);
