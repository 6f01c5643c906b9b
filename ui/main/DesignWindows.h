#pragma once

#include "ui/main/WindowSettings.h"

#include <QString>

#include <memory>

class Prompter;
class TfrmCrits;
class TfrmDetail;
class TfrmMain;

// The program's three windows, made and joined the one way a run needs them:
// the program, the window tests and the benchmarks all start through here, so
// what they drive is what a user gets. The main window is made at once; the
// Details and Criticals windows when first asked for (their button, or a
// caller of detail() and crits()), so the start draws the main window without
// paying for two windows nobody has opened yet.
class DesignWindows {
public:
    struct Options {
        // The modal title window; scripted runs turn it off.
        bool showsTitle = true;
        // Where the simulator's configuration file is looked for; empty for
        // the user's own.
        QString configPath;
        // The file that keeps the windows' arrangement between runs
        // (WindowSettings); empty remembers nothing.
        QString settingsPath;
    };

    // databaseValue: the --database value, empty when none was given. Nothing
    // opens yet: the database opens once show() has shown the main window.
    DesignWindows(Prompter &prompter, const QString &databaseValue, const Options &options);
    // Remembers the windows' arrangement.
    ~DesignWindows();
    DesignWindows(const DesignWindows &) = delete;
    DesignWindows &operator=(const DesignWindows &) = delete;

    // Shows the main window, which opens the database from the event loop.
    void show();

    TfrmMain &main() { return *m_main; }
    // Made and joined to the main window on the first call, showing the
    // current design from then on.
    TfrmDetail &detail();
    TfrmCrits &crits();

    // The arrangement as it is now, into the settings file.
    void saveSettings();

private:
    WindowSettings m_settings;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmDetail> m_detail;
    std::unique_ptr<TfrmCrits> m_crits;
};
