// The window and `play` are a program of their own, so that the commands (the help, import,
// export, the songs that come with the program) load no SDL, X11 or sound library: `vrandolk`
// hands them to it with the same arguments.
#pragma once

// Starts the window program in this process with `argv`; returns only where it cannot, after a
// line that says why.
void ExecWindowProgram(char** argv);
