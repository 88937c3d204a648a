// Qavi: the main block.
#include "shell/Application.h"

int main(int argc, char** argv) { return qavi::RunApplication(argc, argv); }
