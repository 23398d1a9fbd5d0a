/*
 * Hands the command line to ToolMain and returns its exit code.
 */
#include "qnout.h"

int main(int argc, char** argv) { return qnout::ToolMain(argc, argv); }
