/*
 * Admits a call's links all together or not at all, counting them over a sliding minute.
 */
#include "link_gate.h"

namespace pendra {

LinkGate::LinkGate(std::function<qint64()> nowMs)
    : m_now(std::move(nowMs))
{
}

Result<QStringList> LinkGate::admit(const QStringList& links)
{
    QStringList distinct;
    // Links are compared trimmed, so two that differ only in outer blanks count as one.
    for (const QString& link : links)
        if (!distinct.contains(link.trimmed()))
            distinct << link.trimmed();
    if (distinct.size() > MAX_LINKS_PER_CALL)
        return Failure{QStringLiteral("Příliš mnoho odkazů najednou (%1, nejvýš %2); nic nebylo otevřeno.")
                           .arg(distinct.size())
                           .arg(MAX_LINKS_PER_CALL)};
    const qint64 now = m_now();
    // Times are appended in clock order, so the oldest are at the front.
    while (!m_taken.empty() && now - m_taken.front() >= 60'000)
        m_taken.pop_front();
    if (qsizetype(m_taken.size()) + distinct.size() > MAX_LINKS_PER_MINUTE)
        return Failure{QStringLiteral("Příliš mnoho odkazů za poslední minutu (nejvýš %1); zkus to za chvíli znovu.")
                           .arg(MAX_LINKS_PER_MINUTE)};
    // Only admitted links are recorded: with 190 taken, a call of 11 is refused and uses up
    // nothing.
    m_taken.insert(m_taken.end(), distinct.size(), now);
    return distinct;
}

}  // namespace pendra
