#pragma once

// The headless commands; each builds its own QCoreApplication, so none needs
// a display. They return the process's exit status (see CommandLine.h).
int initDbCommand(int argc, char **argv);
int reportCommand(int argc, char **argv);
int checkCommand(int argc, char **argv);
