/*
 * Hands the process arguments to runApplication, whose result becomes the exit code.
 */
#include "app/app_startup.h"

int main(int argc, char *argv[]) { return runApplication(argc, argv); }
