// vegu-colour-render: the program on a virtual screen and keyboard.
#include "main/main.h"
#include "render/runner.h"

int main(int argc, char **argv) { return render::run_render(argc, argv, vegu_main); }
