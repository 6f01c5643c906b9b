#pragma once

// The headless commands; each builds its own QCoreApplication, so none needs
// a display. They return the process's exit status (see CommandLine.h).
int initDbCommand(int argc, char **argv);
int reportCommand(int argc, char **argv);
int checkCommand(int argc, char **argv);
// Builds a QGuiApplication for its fonts, on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
int sheetCommand(int argc, char **argv);
