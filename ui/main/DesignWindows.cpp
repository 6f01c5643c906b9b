/*
 * Builds the main window at once and gives it two callbacks through which the other two windows
 * are made on first request. Each of those is created once, has its arrangement restored and is
 * then handed to the main window. One settings object serves every restore and the final save.
 */
#include "ui/main/DesignWindows.h"

#include "ui/crits/TfrmCrits.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/TfrmMain.h"

DesignWindows::DesignWindows(Prompter &prompter, const QString &databaseValue,
                             const Options &options)
    : m_settings(options.settingsPath), m_main(std::make_unique<TfrmMain>(prompter, databaseValue))
{
    m_main->setShowsTitle(options.showsTitle);
    if (!options.configPath.isEmpty())
        m_main->setConfigPath(options.configPath);
    // Both callbacks capture this, so the object must stay at its address; the deleted copy
    // operations rule out moving too.
    m_main->setAccessoryWindows([this]() -> TfrmDetail & { return detail(); },
                                [this]() -> TfrmCrits & { return crits(); });
    m_settings.restore(*m_main);
}

TfrmDetail &DesignWindows::detail()
{
    if (!m_detail) {
        m_detail = std::make_unique<TfrmDetail>(m_main.get());
        m_settings.restoreDetails(*m_detail);
        m_main->setDetailWindow(m_detail.get());
    }
    return *m_detail;
}

TfrmCrits &DesignWindows::crits()
{
    if (!m_crits) {
        m_crits = std::make_unique<TfrmCrits>(m_main.get());
        m_settings.restoreCriticals(*m_crits);
        m_main->setCritsWindow(m_crits.get());
    }
    return *m_crits;
}

void DesignWindows::saveSettings()
{
    // A window never asked for is passed as null.
    m_settings.save(*m_main, m_detail.get(), m_crits.get());
}

DesignWindows::~DesignWindows()
{
    // Saved first, while the windows still exist to be read.
    saveSettings();
    // The Details and Criticals windows are the main window's children, which
    // it would delete itself behind these pointers: they go first, as at the
    // end of a run.
    m_crits.reset();
    m_detail.reset();
    m_main.reset();
}

void DesignWindows::show()
{
    m_main->show();
}
