#include "app/main_loop.h"

// The command line is not read.
int main() { RunProgram(); }
