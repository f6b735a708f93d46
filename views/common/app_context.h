#pragma once
// The program's services as the views see them: one instance, handed to QML as the singleton App.

#include <QObject>
#include <optional>

#include "state.h"
#include "tracker_actions.h"
#include "window_id.h"
#include <QQmlEngine>
#include <QQuickWindow>
#include <QJSValue>
#include <functional>

namespace pendra {

class Desktop;
class EventBus;
class WindowControl;
class SettingsService;
class Store;

class AuthService;
class Backend;
class RequestActivator;
class UpdateFlow;

class AppContext : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(QString theme READ theme NOTIFY settingsChanged)
    Q_PROPERTY(int hotspotShowDelayMs READ hotspotShowDelayMs NOTIFY settingsChanged)
    // Without a compositing manager the overlays are drawn opaque: their transparent pixels would be black.
    Q_PROPERTY(bool composited READ composited NOTIFY compositedChanged)
    // Whether the platform makes a whole window translucent (X11 does; Wayland and the offscreen
    // platform do not, and say so at every try): asked once.
    Q_PROPERTY(bool windowOpacity READ windowOpacity CONSTANT)

public:
    struct Services {
        Store& store;
        SettingsService& settings;
        WindowControl& windows;
        Desktop& desktop;
        EventBus& bus;
        std::function<QQuickWindow*(WindowId)> window;
        AuthService* auth = nullptr;                 // none: sign-in is not part of this program
        std::function<void()> reassertTopmost = {};  // puts the overlays back above every window
        std::function<bool()> composited = {};       // whether transparent pixels show what is beneath
        QString requestWebBase = {};                 // a request's web address, before its number
        bool insideShell = true;                     // false: the developer's preview, whose windows nothing places
        Backend* backend = nullptr;                  // the work-log server or the demo; none: sending is not possible
        RequestActivator* activator = nullptr;       // activates a request named by number
        QString version = {};                        // the program's version; empty when unknown
        UpdateFlow* updates = nullptr;               // none: this program never offers an update
    };

    explicit AppContext(Services services, QObject* parent = nullptr);
    ~AppContext() override;

    static AppContext* instance();
    static AppContext* create(QQmlEngine*, QJSEngine*);

    Store& store() const { return m_services.store; }
    // The tracker's actions, typed (QML's Tracker).
    TrackerActions& tracker() { return m_tracker; }
    // The request of the state with this id, as it is now.
    std::optional<TrackedRequest> liveRequest(const std::string& id) const;
    SettingsService& settings() const { return m_services.settings; }
    AuthService* auth() const { return m_services.auth; }
    Backend* backend() const { return m_services.backend; }
    RequestActivator* activator() const { return m_services.activator; }
    EventBus& bus() const { return m_services.bus; }
    QQuickWindow* window(WindowId id) const;

    void reassertTopmost() const;
    bool insideShell() const { return m_services.insideShell; }
    QString version() const { return m_services.version; }
    UpdateFlow* updates() const { return m_services.updates; }
    bool composited() const;
    bool windowOpacity() const { return m_windowOpacity; }

    QString theme() const;
    int hotspotShowDelayMs() const;

    Desktop& desktop() const { return m_services.desktop; }
    // As the table of windows says.
    Q_INVOKABLE void showWindow(pendra::windows::WindowId id);
    Q_INVOKABLE void hideWindow(pendra::windows::WindowId id);
    // The request in the work-log application.
    Q_INVOKABLE void openRequest(const QString& tno);
    Q_INVOKABLE void quit();
    // These call `answered` with whether they succeeded and the answer or the failure's text.
    Q_INVOKABLE void registerUrlScheme(const QJSValue& answered);
    Q_INVOKABLE void openLog(const QJSValue& answered);
    // Asks the store's owner to look the request names up again ("manual" unless given).
    Q_INVOKABLE void requestNameRefresh(const QString& scope = QStringLiteral("manual"));
    // Opens the add window with a fresh picker, the send window, the finish window for a request.
    Q_INVOKABLE void openAdd();
    Q_INVOKABLE void openSend();
    Q_INVOKABLE void openFinish(const QString& id);
    // The ticket number, a colon, an empty line and the request's web address.
    Q_INVOKABLE QString requestLinkText(const QString& tno) const;
    // Puts the text on the system clipboard; false when there is none to take it.
    Q_INVOKABLE bool copyText(const QString& text) const;
    // Abandons a sign-in in progress (the add window closing).
    Q_INVOKABLE void cancelSignIn() const;
    // Seconds as the views show a time ("1:05:09").
    Q_INVOKABLE QString clock(double seconds) const;
    // The text on the system clipboard; empty when there is none.
    Q_INVOKABLE QString clipboardText() const;

signals:
    void settingsChanged();
    // The shell saw a compositing manager start or stop.
    void compositedChanged();
    void stateChanged();

private:
    Services m_services;
    TrackerActions m_tracker{m_services.store};
    bool m_windowOpacity;
};

}  // namespace pendra
