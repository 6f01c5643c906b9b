#include "ui/main/RulesFilter.h"

#include "model/DesignAudit.h"
#include "store/Dataset.h"

#include <QElapsedTimer>

RulesFilter::RulesFilter(Dataset &designs, const EquipmentCatalog &catalog, Guard guard,
                         QObject *parent)
    : QObject(parent), m_designs(designs), m_catalog(catalog), m_guard(std::move(guard))
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &RulesFilter::runSlice);
}

RulesFilter::~RulesFilter() = default;

void RulesFilter::start(QList<qint64> keys, bool obeying)
{
    m_timer.stop();
    // A new auditor per run: the catalogue may have been read again since.
    m_auditor = std::make_unique<DesignAuditor>(m_catalog);
    m_keys = std::move(keys);
    m_next = 0;
    m_obeying = obeying;
    m_kept.clear();
    emit progress(0, m_keys.size());
    m_timer.start();
}

void RulesFilter::cancel()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    m_keys.clear();
    m_kept.clear();
    emit cancelled();
}

void RulesFilter::runSlice()
{
    bool done = false;
    m_guard([&] {
        auditSlice();
        done = true;
    });
    if (!done)
        cancel();
}

void RulesFilter::auditSlice()
{
    QElapsedTimer slice;
    slice.start();
    while (m_next < m_keys.size() && slice.elapsed() < SliceMs) {
        const qint64 key = m_keys[m_next++];
        // The row as stored: an unsaved edit is settled before a search runs.
        const std::optional<StoredRow> row = m_designs.storedRow(key);
        if (row && m_auditor->audit(*row).isEmpty() == m_obeying)
            m_kept.insert(key);
    }
    emit progress(m_next, m_keys.size());
    if (m_next < m_keys.size())
        return;
    m_timer.stop();
    const QSet<qint64> kept = std::move(m_kept);
    m_kept.clear();
    m_keys.clear();
    emit finished(kept);
}
