/*
 * Rebuilds the whole strip content from the tracker state and the settings whenever either signals
 * a change. The calculation is a free function of those two inputs; the model only stores its
 * result, passes the rows on and announces it.
 */
#include "strip_model.h"

#include "selectors.h"
#include "settings_service.h"
#include "shown_text.h"
#include "store.h"

namespace pendra {

StripContent stripContent(const TrackerState& state, const Settings& settings)
{
    const double total = totalHeld(state);
    const double active = activeHeld(state);
    // Any other scope value shows the total; the tooltip then carries the figure that is not on
    // the strip.
    const bool activeScope = settings.stripTimeScope == "active";
    StripContent content;
    content.time = QString::fromStdString(formatClock(activeScope ? active : total));
    content.timeTooltip =
        activeScope ? "Jen aktivní požadavky · celkem nezalogováno " + QString::fromStdString(formatClock(total))
                    : "Celkem nezalogováno · jen aktivní " + QString::fromStdString(formatClock(active));
    content.stopped = notLogging(state);
    for (std::size_t i = 0; i < state.requests.size(); ++i) {
        const TrackedRequest& r = state.requests[i];
        if (!r.isActive())
            continue;
        QStringList texts;
        for (const std::string& text : fieldTexts(r, settings.stripFields))
            texts << shownText(text);
        // The colour follows the position among all requests, inactive ones included: if the first
        // is inactive, the second still gets colour 1, not 0.
        content.rows.push_back(
            {QString::fromStdString(r.id), QString::fromUtf8(requestColor(int(i)).data()), texts.join(" | ")});
    }
    return content;
}

StripModel::StripModel(QObject* parent)
    : QObject(parent)
{
}

void StripModel::connectParts()
{
    connect(&parts().store, &Store::changed, this, &StripModel::refresh);
    connect(&parts().settings, &SettingsService::changed, this, &StripModel::refresh);
    refresh();
}

QVariant StripRows::value(const StripRow& row, int role) const
{
    switch (role) {
    case DotColorRole: return row.color;
    case TextRole: return row.text;
    default: return {};
    }
}

void StripModel::refresh()
{
    m_content = stripContent(parts().store.state(), parts().settings.current());
    // Rows are replaced before the signal, so its handlers see time and rows from the same
    // refresh.
    m_rows.setRows(m_content.rows);
    emit contentChanged();
}

}  // namespace pendra
