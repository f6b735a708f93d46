#pragma once
// What the panel shows (pause state, totals, the share of every open request, the snooze
// countdown) and how it comes and goes (the hide delay, the pin, the link-scheme banner).

#include <QObject>
#include <QQmlEngine>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

#include "result.h"
#include "row_list.h"
#include "view_engine.h"
#include "settings.h"
#include "state.h"
#include "time_helpers.h"

namespace pendra {

struct PanelRow {
    QString id;
    QString tno;
    QString color;
    bool active = false;
    QString firstField;
    QString otherFields;  // joined by " · "
    QString fieldsTooltip;
    QStringList fields;  // each on a line of its own in the main window
    int dayCount = 0;
    bool operator==(const PanelRow&) const = default;
};

// What changes every second in a row, apart from the row itself so that a tick does not build
// the rows again.
struct PanelRowTime {
    QString held;
    double heldSeconds = 0;
    double share = 0;       // percent of the total
    double shareStart = 0;  // the shares of the rows before it
};

struct PanelContent {
    QString total;
    QString activeTotal;
    bool paused = false;
    bool pauseDisabled = false;
    QString statusLabel;
    QString statusColor;
    std::optional<QString> snoozeCountdown;  // while a snooze runs
    std::vector<PanelRow> rows;              // the open requests in list order
    std::vector<PanelRowTime> times;         // theirs, in the same order
};

PanelContent panelContent(const TrackerState& state, const Settings& settings, EpochMs now);
// Whether two contents are the same but for the figures of each second: the held times, the
// totals and the snooze countdown's text.
bool sameButForTheFigures(const PanelContent& a, const PanelContent& b);

// An open request as the lists show it: the row and its figures of the moment.
struct ShownRequest {
    PanelRow row;
    PanelRowTime time;
};

// The open requests in list order (the panel, the main window).
class RequestRows : public RowList<ShownRequest> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a panel model holds it")

public:
    enum Role {
        RequestIdRole = Qt::UserRole + 1,
        TnoRole,
        DotColorRole,
        ActiveRole,
        FirstFieldRole,
        OtherFieldsRole,
        FieldsTooltipRole,
        FieldsRole,
        DayCountRole,
        // The figures below change with every second.
        HeldRole,
        HeldSecondsRole,
        ShareRole,
        ShareStartRole,
        SharePercentRole,
        ShareTextRole,
    };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant value(const ShownRequest& request, int role) const override;
    QString key(const ShownRequest& request) const override { return request.row.id; }
};

// The active or the paused ones of the open requests, for views that list them apart.
class RequestFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    RequestFilter(RequestRows* rows, bool active, QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_active;
};

class PanelModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString total READ total NOTIFY contentChanged)
    Q_PROPERTY(QString activeTotal READ activeTotal NOTIFY contentChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY contentChanged)
    Q_PROPERTY(bool pauseDisabled READ pauseDisabled NOTIFY contentChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY contentChanged)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY contentChanged)
    Q_PROPERTY(QString snoozeCountdown READ snoozeCountdown NOTIFY contentChanged)
    Q_PROPERTY(pendra::RequestRows* rows READ rows CONSTANT)
    Q_PROPERTY(QAbstractItemModel* activeRows READ activeRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel* pausedRows READ pausedRows CONSTANT)
    Q_PROPERTY(QList<int> snoozeChoices READ snoozeChoices CONSTANT)
    // Whether its view is on screen; a hidden one skips the figures that change every second.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    explicit PanelModel(QObject* parent = nullptr);

    QString total() const { return m_content.total; }
    QString activeTotal() const { return m_content.activeTotal; }
    bool paused() const { return m_content.paused; }
    bool pauseDisabled() const { return m_content.pauseDisabled; }
    QString statusLabel() const { return m_content.statusLabel; }
    QString statusColor() const { return m_content.statusColor; }
    QString snoozeCountdown() const { return m_content.snoozeCountdown.value_or(QString()); }
    RequestRows* rows() { return &m_rows; }
    QAbstractItemModel* activeRows() { return &m_activeRows; }
    QAbstractItemModel* pausedRows() { return &m_pausedRows; }
    QList<int> snoozeChoices() const;
    bool shown() const { return m_shown; }
    void setShown(bool shown);

signals:
    void contentChanged();
    void shownChanged();

private:
    void connectParts() override;
    void refresh();

    bool m_shown = true;
    PanelContent m_content;
    RequestRows m_rows;
    RequestFilter m_activeRows{&m_rows, true};
    RequestFilter m_pausedRows{&m_rows, false};
    QTimer m_countdown;  // the snooze countdown ticks even when the state does not
};

// The panel window's own state: pinned or not, the pending hide, and the link-scheme banner.
class PanelController : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool pinned READ pinned NOTIFY pinnedChanged)
    // Unknown (undefined) until first asked, then true or false.
    Q_PROPERTY(QVariant schemeRegistered READ schemeRegistered NOTIFY schemeChanged)
    Q_PROPERTY(bool schemeBusy READ schemeBusy NOTIFY schemeChanged)
    Q_PROPERTY(QString schemeError READ schemeError NOTIFY schemeChanged)

public:
    explicit PanelController(QObject* parent = nullptr);

    bool pinned() const { return m_pinned; }
    QVariant schemeRegistered() const { return m_schemeRegistered ? QVariant(*m_schemeRegistered) : QVariant(); }
    bool schemeBusy() const { return m_schemeBusy; }
    QString schemeError() const { return m_schemeError; }

    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerLeft();
    Q_INVOKABLE void togglePin();
    // Cancels a pending hide, unpins and hides the panel.
    Q_INVOKABLE void close();
    // Hides the panel and keeps the pin (finishing a request, signing in).
    Q_INVOKABLE void hide();
    Q_INVOKABLE void checkScheme();
    Q_INVOKABLE void registerScheme();

    // What the panel does and asks; made by a view, it uses the real window, settings and desktop.
    std::function<void()> hidePanel;
    std::function<double()> hideDelaySetting;
    std::function<std::optional<bool>()> isSchemeRegistered;  // none: the question failed
    std::function<void(std::function<void(const Result<>&)>)> registerSchemeCommand;

signals:
    void pinnedChanged();
    void schemeChanged();

private:
    void connectParts() override;
    int hideDelayMs() const;

    bool m_pinned = false;
    QTimer m_hide;
    std::optional<bool> m_schemeRegistered;
    bool m_schemeBusy = false;
    QString m_schemeError;
};

}  // namespace pendra
