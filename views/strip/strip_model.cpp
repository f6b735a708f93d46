#include "strip_model.h"

#include "app_context.h"
#include "selectors.h"
#include "settings_service.h"
#include "shown_text.h"
#include "store.h"

namespace pendra {

StripContent stripContent(const TrackerState& state, const Settings& settings)
{
    const double total = totalHeld(state);
    const double active = activeHeld(state);
    const bool activeScope = settings.stripTimeScope == "active";
    StripContent content;
    content.time = QString::fromStdString(formatClock(activeScope ? active : total));
    content.timeTooltip = activeScope
                              ? "Jen aktivní požadavky · celkem nezalogováno " + QString::fromStdString(formatClock(total))
                              : "Celkem nezalogováno · jen aktivní " + QString::fromStdString(formatClock(active));
    content.stopped = notLogging(state);
    for (std::size_t i = 0; i < state.requests.size(); ++i) {
        const TrackedRequest& r = state.requests[i];
        if (!r.isActive())
            continue;
        QStringList texts;
        for (const std::string& text : fieldTexts(r, settings.stripFields))
            texts << shownText(text);
        content.rows.push_back({QString::fromUtf8(requestColor(int(i)).data()), texts.join(" | ")});
    }
    return content;
}

StripModel::StripModel(QObject* parent) : QObject(parent)
{
    if (AppContext* app = AppContext::instance()) {
        connect(app, &AppContext::stateChanged, this, &StripModel::refresh);
        connect(app, &AppContext::settingsChanged, this, &StripModel::refresh);
    }
    refresh();
}

QVariantList StripModel::rows() const
{
    QVariantList list;
    for (const StripRow& row : m_content.rows)
        list << QVariantMap{{"color", row.color}, {"text", row.text}};
    return list;
}

void StripModel::refresh()
{
    const AppContext* app = AppContext::instance();
    if (!app)
        return;
    StripContent next = stripContent(app->store().state(), app->settings().current());
    const bool rowsDiffer = next.rows != m_content.rows;
    m_content = std::move(next);
    emit contentChanged();
    if (rowsDiffer)
        emit rowsChanged();
}

}  // namespace pendra
