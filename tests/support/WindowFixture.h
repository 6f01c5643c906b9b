#pragma once

#include "support/ScriptedPrompter.h"
#include "ui/main/DesignWindows.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The window tests run at the 11-pixel font the windows' forms are drawn
// for, so every position is the form's own; the offscreen platform's 9-point
// font would scale the main window's.
void useFormFont();

// The three windows of a run on a starter database in a temporary folder, as
// the program makes them, for tests that drive them the way a person does.
// Designs of the test's own are stored before the windows open.
class WindowFixture {
public:
    // Sets the form's font (useFormFont).
    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // "Field=value ..." integers in fields, texts in text; a field named twice
    // takes its last value, so a test can override a base. Records a failure
    // when the row cannot be stored.
    void addDesign(const QString &name, const QString &fields, const QString &text = {});
    // Opens the windows (no title window) and waits for the database; the
    // start-up's messages are cleared. The windows' arrangement is kept in
    // settingsPath, and nowhere when it is empty.
    void start(const QString &settingsPath = {});
    // Closes the windows as the end of a run does.
    void stop();
    // Searches for the design by name, which makes it current.
    void showDesign(const QString &name);
    // Clicks a navigator button ("nbEdit" of "DBNavigatorSpec1", ...); records
    // a failure when it is missing or disabled.
    void clickNav(const char *navigator, const char *button);
    // A stored field of the named design, read past the windows.
    QString stored(const QString &name, const QString &field) const;

    TfrmMain &main() { return m_windows->main(); }
    TfrmCrits &crits() { return m_windows->crits(); }
    TfrmDetail &detail() { return m_windows->detail(); }
    ScriptedPrompter &prompter() { return m_prompter; }

private:
    QTemporaryDir m_folder;
    QString m_databasePath;
    ScriptedPrompter m_prompter;
    std::unique_ptr<DesignWindows> m_windows;
};
