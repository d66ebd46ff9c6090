// vegu-colour: the program on the terminal it is started in.
#include "main/main.h"
#include "platform/terminal/terminal.h"

int main(int argc, char **argv) { return platform::run_terminal(argc, argv, vegu_main); }
