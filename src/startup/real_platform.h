#pragma once
namespace startup {

// Builds the real platform, runs the call and returns the exit status of the contract.
int RunFromCommandLine(int argc, char** argv);

}  // namespace startup
