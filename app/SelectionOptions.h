#pragma once

#include "audit/DesignSelection.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>

// The options that choose designs besides --search, shared by report, check,
// sheet and export so that each reads them alike: --tonnage, --class,
// --walking, --jumping, --era, --xl, --endo, --dhs, --quad, --masc, --tsm,
// --carries and --valid.
const QList<QCommandLineOption> &selectionOptions();

// Whether any of selectionOptions() is given.
bool selectionIsSet(const QCommandLineParser &parser);

// The selection the options ask for, on top of `search`; or, for a value that
// cannot be read, the problem in one line for usageError().
struct SelectionCheck {
    std::optional<DesignSelection> selection;
    QString problem;
};
SelectionCheck readSelection(const QCommandLineParser &parser, const SearchText &search);
