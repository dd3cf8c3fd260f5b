// Norvika Door: a BBS directory door. The entry point builds the real platform and runs the call.
#include "startup/real_platform.h"

int main(int argc, char** argv) { return startup::RunFromCommandLine(argc, argv); }
