// Renders one window's view to a PNG from a fixture state (and the actions of its "afterStart"), offscreen with the
// software scene graph:
//   pendra_screenshot LABEL FIXTURE.json dark|light OUT.png
// The label "kit" renders every piece of the view kit instead, "calendar" and "finish-dialog" the
// day calendar and the finish dialog of the fixture's first request, "send-dialog" the send dialog, "update-dialog" the
// update window's dialog (offer, failure, busy), "tray-menu" the tray's menu, "picker" the request picker over the demo
// lists (signed in; with PENDRA_SCREENSHOT_SIGNED_OUT set, its sign-in gate).
#include <QGuiApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QPainter>
#include <QDeadlineTimer>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <QNetworkAccessManager>
#include <QStandardItemModel>

#include "view_engine.h"
#include "auth_service.h"
#include "backend.h"
#include "preview_desktop.h"
#include "tracker_core.h"
#include "local_storage.h"
#include "tray.h"
#include "store.h"
#include "view_engine.h"

Q_IMPORT_QML_PLUGIN(PendraPlugin)

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        qCritical("usage: pendra_screenshot LABEL FIXTURE.json dark|light OUT.png");
        return 2;
    }
    QFile fixture(args[2]);
    if (!fixture.open(QIODevice::ReadOnly)) {
        qCritical("cannot read %s", qPrintable(args[2]));
        return 1;
    }

    QTemporaryDir home;
    const QString storagePath = home.path() + "/storage.sqlite3";
    const std::string fixtureText = fixture.readAll().toStdString();
    {
        // The fixture and the theme are in the storage before anything reads it.
        pendra::shell::SqliteStorage seed(storagePath);
        seed.write(pendra::STATE_KEY, fixtureText);
        seed.write(pendra::SETTINGS_KEY, pendra::Json{{"theme", args[3].toStdString()}}.dump());
    }
    pendra::DemoBackend demo;
    pendra::app::TrackerCore core({.storagePath = storagePath, .backend = demo});
    pendra::Store& store = core.store;
    pendra::app::PreviewDesktop desktop;
    QQuickWindow* shown = nullptr;
    // A label of no window shows the desktop preview, which runs outside the shell as in `pendra --preview`.
    const std::optional<pendra::WindowId> windowId = pendra::windowFromLabel(args[1]);
    pendra::ViewParts services = core.viewParts(
        desktop, desktop, [&shown, windowId](pendra::WindowId id) { return id == windowId ? shown : nullptr; });
    services.insideShell = windowId || args[1] == "picker";
    // Signed out: sign-in is set up, but nothing is stored to sign in silently with.
    QNetworkAccessManager network;
    pendra::AuthService auth({"https://kvarn.invalid", "screenshot", "", "firma.example"}, desktop, network);
    if (qEnvironmentVariableIsSet("PENDRA_SCREENSHOT_SIGNED_OUT"))
        services.auth = &auth;
    store.start();
    store.awaitLoad();
    // Time that the start-up clears (idle, away, pause) comes from the actions a fixture lists.
    const pendra::Json fixtureJson = pendra::Json::parse(fixtureText, nullptr, false);
    if (fixtureJson.is_object() && fixtureJson.contains("afterStart"))
        for (const pendra::Json& action : fixtureJson["afterStart"])
            store.dispatch(action.value("name", ""), action.value("args", pendra::Json::object()));

    pendra::ViewEngine engine(services);
    const QMap<QString, QString> pieces = {{"kit", "KitGallery"},           {"calendar", "CalendarShot"},
                                           {"finish-dialog", "FinishShot"}, {"send-dialog", "SendShot"},
                                           {"picker", "PickerShot"},        {"update-dialog", "UpdateShot"}};
    const QString piece = pieces.value(args[1]);
    // The tray's menu is a window of its own, with its second item under the pointer.
    const bool trayMenu = args[1] == "tray-menu";
    QQmlComponent component(&engine, QUrl(trayMenu          ? "qrc:/qt/qml/Pendra/entry/TrayMenu.qml"
                                          : piece.isEmpty() ? "qrc:/qt/qml/Pendra/entry/AppWindow.qml"
                                                            : "qrc:/screenshot/" + piece + ".qml"));
    const auto& requests = store.state().requests;
    const QVariantMap properties =
        trayMenu
            ? QVariantMap{{"items", QVariant::fromValue(pendra::shell::TrayMenu::itemModel(&engine))}, {"current", 1}}
        : piece.endsWith("Shot")
            ? QVariantMap{{"requestId", requests.empty() ? QString() : QString::fromStdString(requests[0].id)}}
        : windowId ? QVariantMap{{"windowId", int(*windowId)}}
                   : QVariantMap{};
    std::unique_ptr<QQuickWindow> window(
        qobject_cast<QQuickWindow*>(component.createWithInitialProperties(properties)));
    if (!window) {
        qCritical("%s", qPrintable(component.errorString()));
        return 1;
    }
    window->setFlags(Qt::FramelessWindowHint | Qt::Tool);
    if (!piece.endsWith("Shot") && !trayMenu)  // a dialog and the menu take their content's size
        window->resize(900, qEnvironmentVariableIntValue("PENDRA_SCREENSHOT_HEIGHT") > 0
                                ? qEnvironmentVariableIntValue("PENDRA_SCREENSHOT_HEIGHT")
                                : 640);
    shown = window.get();
    window->show();
    // Properties of the window's view, as a JSON object (the main window's open dialogs, say).
    const QJsonObject viewProperties = QJsonDocument::fromJson(qgetenv("PENDRA_SCREENSHOT_VIEW")).object();
    if (!viewProperties.isEmpty()) {
        QObject* view = nullptr;
        QDeadlineTimer loaded(2000);  // the main and settings views are built once their window shows
        while (!view && !loaded.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            for (const QQuickItem* child : window->contentItem()->childItems())  // the view's Loader
                if (!view)
                    view = child->property("item").value<QObject*>();
        }
        for (auto it = viewProperties.begin(); view && it != viewProperties.end(); ++it)
            view->setProperty(it.key().toUtf8(), it.value().toVariant());
    }

    int code = 1;
    QTimer::singleShot(qEnvironmentVariableIntValue("PENDRA_SCREENSHOT_WAIT_MS") > 0
                           ? qEnvironmentVariableIntValue("PENDRA_SCREENSHOT_WAIT_MS")
                           : 500,
                       [&] {
                           // Transparent windows are shown over a neutral desktop grey.
                           // In device pixels, so that a picture at scale 2 holds the whole window at twice the size.
                           QImage grabbed = window->grabWindow();
                           grabbed.setDevicePixelRatio(1);
                           // The software renderer hands over a window with an alpha channel as RGB32 whose alpha bytes
                           // hold the real (premultiplied) transparency.
                           if (grabbed.format() == QImage::Format_RGB32)
                               grabbed.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
                           QImage image(grabbed.size(), QImage::Format_ARGB32_Premultiplied);
                           image.fill(QColor(args[3] == "light" ? "#c9d1dc" : "#30343a"));
                           QPainter(&image).drawImage(0, 0, grabbed);
                           code = image.save(args[4]) ? 0 : 1;
                           QCoreApplication::exit(0);
                       });
    app.exec();
    return code;
}
