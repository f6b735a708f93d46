#pragma once
// Sending collected time: the entries a dialog sends, the runner that asks the server first and
// commits only after it accepted, the finish dialog's figures, and the window that holds a dialog.

#include <QObject>
#include <QQmlEngine>
#include <functional>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "backend.h"
#include "window_id.h"
#include "row_list.h"
#include "view_engine.h"
#include "state.h"

namespace pendra {

// The worklog entry of sending `amount` of the request (nothing when no time would be logged).
std::optional<WorklogEntry> worklogEntry(const TrackedRequest& request, double amount, bool keepRest,
                                         const std::string& note);

class SendRunner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit SendRunner(QObject* parent = nullptr);

    bool sending() const { return m_sending; }
    QString error() const { return m_error; }

    // Submits the entries (none: nothing is sent) to the back end, then calls onSent and onDone. On
    // a failure (no back end is one) the error shows the server's message and neither is called:
    // the tracker state stays as it was.
    QCoro::Task<bool> run(Backend* backend, std::vector<WorklogEntry> entries, std::function<void()> onSent,
                          std::function<void()> onDone);

signals:
    void changed();

private:
    bool m_sending = false;
    QString m_error;
};

// What the finish dialog shows of the live request: its held time I, the amount Q that would be
// sent, Q as a percentage of I, and what would be discarded.
struct FinishFigures {
    double held = 0;
    double amount = 0;
    int percent = 0;
    double discarded = 0;
    bool operator==(const FinishFigures&) const = default;
};
FinishFigures finishFigures(double held, bool touched, double chosen);

// The finish dialog of one request: a snapshot of its names from the moment it opened, the amount
// chosen on the slider, and the three ways out.
class FinishModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString requestId READ requestId WRITE setRequestId NOTIFY requestIdChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY requestIdChanged)
    Q_PROPERTY(QString project READ project NOTIFY requestIdChanged)
    Q_PROPERTY(QString desc READ desc NOTIFY requestIdChanged)
    Q_PROPERTY(double held READ held NOTIFY changed)
    Q_PROPERTY(double amount READ amount NOTIFY changed)
    Q_PROPERTY(QString heldText READ heldText NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(QString discardedText READ discardedText NOTIFY changed)
    Q_PROPERTY(int percent READ percent NOTIFY changed)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY changed)
    Q_PROPERTY(QString keepLabel READ keepLabel NOTIFY changed)
    Q_PROPERTY(QString finishLabel READ finishLabel NOTIFY changed)
    Q_PROPERTY(pendra::SendRunner* runner READ runner CONSTANT)

public:
    explicit FinishModel(QObject* parent = nullptr);

    QString requestId() const { return m_id; }
    void setRequestId(const QString& id);
    bool exists() const { return m_exists; }
    QString project() const { return m_project; }
    QString desc() const { return m_desc; }
    double held() const { return m_figures.held; }
    double amount() const { return m_figures.amount; }
    QString heldText() const;
    QString amountText() const;
    QString discardedText() const;
    int percent() const { return m_figures.percent; }
    int dayCount() const;
    // Empty when there is no time to send: the button is not offered.
    QString keepLabel() const;
    QString finishLabel() const;
    SendRunner* runner() { return &m_runner; }

    Q_INVOKABLE void choose(double seconds);
    Q_INVOKABLE void reset() { choose(0); }
    // Sends Q and keeps the rest collecting on the request.
    Q_INVOKABLE void sendAndKeep(const QString& note);
    // Sends Q and archives the request; with nothing to send, only archives it.
    Q_INVOKABLE void sendAndFinish(const QString& note);

signals:
    void requestIdChanged();
    void changed();
    void done();

private:
    void connectParts() override;
    std::optional<TrackedRequest> liveRequest() const;
    void refresh();
    void send(bool finish, const QString& note);

    QString m_id;
    bool m_exists = false;
    QString m_project;
    QString m_desc;
    bool m_touched = false;
    double m_chosen = 0;
    FinishFigures m_figures;
    SendRunner m_runner;
};

// The send dialog's rows: the open requests with time to send, each included or not, and
// following the running time until its amount is chosen.
struct SendRowChoice {
    bool include = true;
    bool touched = false;
    double amount = 0;
};

struct SendRow {
    std::string id;
    double held = 0;
    double amount = 0;  // what would be sent
    bool include = true;
};

struct SendFigures {
    std::vector<SendRow> rows;
    double toSend = 0;     // over the included rows
    double discarded = 0;  // over the included rows
    int included = 0;
};
SendFigures sendFigures(const std::vector<TrackedRequest>& requests,
                        const std::map<std::string, SendRowChoice>& choices);

// Dragging the divider after a row: its share a′ = min(s − 3, max(3, a + d)) of a pair whose joint
// share s stays as it was; the two rows' held times for a total T.
std::pair<double, double> draggedPair(double share, double pairShare, double movedPercent, double total);

// A send row as the dialog shows it.
struct ShownSendRow {
    SendRow row;
    QString project;
    QString desc;
    QString color;
    bool active = false;
    int dayCount = 0;
};

class SendRows : public RowList<ShownSendRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the send dialog's model holds it")

public:
    enum Role {
        RequestIdRole = Qt::UserRole + 1,
        ProjectRole,
        DescRole,
        DotColorRole,
        ActiveRole,
        DayCountRole,
        HeldRole,
        HeldTextRole,
        AmountRole,
        AmountTextRole,
        DiscardedTextRole,
        IncludeRole,
    };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant value(const ShownSendRow& shown, int role) const override;
    QString key(const ShownSendRow& shown) const override { return QString::fromStdString(shown.row.id); }
};

class SendModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(pendra::SendRows* rows READ rows CONSTANT)
    Q_PROPERTY(QString toSend READ toSend NOTIFY changed)
    Q_PROPERTY(QString discarded READ discarded NOTIFY changed)
    Q_PROPERTY(int included READ included NOTIFY changed)
    Q_PROPERTY(bool allIncluded READ allIncluded NOTIFY changed)
    Q_PROPERTY(pendra::SendRunner* runner READ runner CONSTANT)

public:
    explicit SendModel(QObject* parent = nullptr);

    SendRows* rows() { return &m_rows; }
    QString toSend() const;
    QString discarded() const;
    int included() const { return m_figures.included; }
    bool allIncluded() const;
    SendRunner* runner() { return &m_runner; }

    Q_INVOKABLE void setIncluded(const QString& id, bool include);
    // "Zahrnout vše": every row in, or every row out when all were in.
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void choose(const QString& id, double seconds);
    // "Vynulovat": every included row to nothing.
    Q_INVOKABLE void resetAll();
    // Sends every included row; the dialog closes after.
    Q_INVOKABLE void sendAll(bool finish, const QString& note);
    // Sends one row; the dialog stays open.
    Q_INVOKABLE void sendRow(const QString& id, bool finish, const QString& note);

signals:
    void changed();
    void done();

private:
    void connectParts() override;
    void refresh();
    void send(std::vector<SendRow> rows, bool finish, const QString& note, bool closeAfter);
    std::vector<ShownSendRow> shownRows() const;

    std::map<std::string, SendRowChoice> m_choices;
    SendFigures m_figures;
    SendRows m_rows;
    SendRunner m_runner;
};

// A request's part of the share bar, in percent of the bar.
struct SplitSegment {
    QString id;
    double start = 0;
    double share = 0;
    QString color;
    bool active = false;
    QString tooltip;
    bool last = false;  // no divider after it
};

class SplitSegments : public RowList<SplitSegment> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the share bar's model holds it")

public:
    enum Role {
        StartRole = Qt::UserRole + 1,
        ShareRole,
        ShareTextRole,
        DotColorRole,
        ActiveRole,
        TooltipRole,
        LastRole
    };
    Q_ENUM(Role)

    using RowList::RowList;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant value(const SplitSegment& segment, int role) const override;
    QString key(const SplitSegment& segment) const override { return segment.id; }
};

// The share bar of the open requests, with a divider between neighbours to move collected time.
class SplitBarModel : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(pendra::SplitSegments* segments READ segments CONSTANT)

public:
    explicit SplitBarModel(QObject* parent = nullptr);

    SplitSegments* segments() { return &m_segments; }

    // A press on the divider after segment `index`, on a bar `width` pixels wide.
    Q_INVOKABLE void beginDrag(int index, double width);
    // The pointer `dx` pixels from where the drag began.
    Q_INVOKABLE void drag(double dx);

private:
    void connectParts() override;
    void refresh();

    struct Drag {
        std::string idA;
        std::string idB;
        double share = 0;
        double pairShare = 0;
        double total = 0;
        double width = 500;
    };
    SplitSegments m_segments;
    double m_total = 0;  // the held time the shares are of
    std::optional<Drag> m_drag;
};

// The window that holds a dialog: opened by its event, re-opened fresh or kept as it is, and the
// calendar shown in the dialog's place.
class DialogWindow : public QObject, public ViewPart {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(pendra::windows::WindowId windowId READ windowId WRITE setWindowId NOTIFY windowIdChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString requestId READ requestId NOTIFY changed)
    Q_PROPERTY(QString calendarId READ calendarId NOTIFY changed)
    // Grows with every opening that must start a fresh dialog.
    Q_PROPERTY(int generation READ generation NOTIFY changed)

public:
    explicit DialogWindow(QObject* parent = nullptr);

    WindowId windowId() const { return m_windowId; }
    void setWindowId(WindowId id);
    bool shown() const { return m_shown; }
    QString requestId() const { return m_requestId; }
    QString calendarId() const { return m_calendarId; }
    int generation() const { return m_generation; }

    // The window opens: the finish window for that request, the send window with none.
    void open(const QString& requestId);
    Q_INVOKABLE void openCalendar(const QString& id);
    Q_INVOKABLE void closeCalendar();
    Q_INVOKABLE void close();

signals:
    void windowIdChanged();
    void changed();

private:
    void connectParts() override;
    WindowId m_windowId = WindowId::Send;
    bool m_shown = false;
    QString m_requestId;
    QString m_calendarId;
    int m_generation = 0;
};

}  // namespace pendra
