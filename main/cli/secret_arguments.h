#pragma once

// Overwrites the values of --pin and --password in the process's argument
// memory, so that they no longer show in /proc/<pid>/cmdline or ps once the
// command line has been parsed. Call only after parsing: Qt reads the
// arguments from this memory.
void hideSecretArguments(int argc, char** argv);
