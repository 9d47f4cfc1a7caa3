// The program hands its arguments (the files to open) to the application shell.
#include "app/BREVApplication.h"

int main(int argc, char** argv) { return BREVApplication::main(argc, argv); }
