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
    // A statement per design would be most of the time on a large database:
    // the rows come a batch of keys at a time.
    constexpr qsizetype Batch = 64;
    while (m_next < m_keys.size() && slice.elapsed() < SliceMs) {
        const qsizetype count = std::min(Batch, m_keys.size() - m_next);
        const std::span<const qint64> keys(m_keys.cbegin() + m_next, std::size_t(count));
        m_next += count;
        // The rows as stored: an unsaved edit is settled before a search runs.
        for (const StoredRow &row : m_designs.storedRows(keys)) {
            if (m_auditor->audit(row).isEmpty() == m_obeying)
                m_kept.insert(row.key());
        }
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
