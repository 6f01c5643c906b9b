#pragma once

#include <QCommandLineOption>
#include <QList>

// The headless commands; each builds its own QCoreApplication, so none needs
// a display. They return the process's exit status (see CommandLine.h), and
// each lists the options it takes besides --help.
QList<QCommandLineOption> initDbOptions();
int initDbCommand(int argc, char **argv);
QList<QCommandLineOption> reportOptions();
int reportCommand(int argc, char **argv);
QList<QCommandLineOption> checkOptions();
int checkCommand(int argc, char **argv);
// Builds a QGuiApplication for its fonts, on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
QList<QCommandLineOption> sheetOptions();
int sheetCommand(int argc, char **argv);
// Writes the designs of the result set as a design file.
QList<QCommandLineOption> exportOptions();
int exportCommand(int argc, char **argv);
// Stores the designs of a design file.
QList<QCommandLineOption> importOptions();
int importCommand(int argc, char **argv);
// The best loadouts for a design's chassis, found by the loadout search.
QList<QCommandLineOption> suggestOptions();
int suggestCommand(int argc, char **argv);
