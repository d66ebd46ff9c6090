// vegu-colour: the program on the terminal it is started in. The words that need no terminal
// are answered first.
#include <cstdio>

#include "main/commands.h"
#include "main/main.h"
#include "platform/terminal/terminal.h"

int main(int argc, char **argv) {
    int code = 0;
    if (AnswerCommand(argc, argv, stdout, stderr, code)) return std::fflush(stdout) == 0 ? code : 1;
    return platform::run_terminal(argc, argv, vegu_main);
}
