// The floor that Pendra's memory and CPU are measured against: a bare Qt Quick program of the same
// kind (one engine, the software scene graph, ten windows of Pendra's sizes, two of them shown with
// a line of text), which does nothing else. Measured by scripts/measure.sh --floor, which reads
// the first frame of the first window from its output, counted from main as Pendra counts its own.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\n"
        "Window { color: 'transparent'; Rectangle { anchors.fill: parent; color: '#15181d';"
        " Text { anchors.centerIn: parent; color: 'white'; text: title } } }",
        {});
    const struct {
        const char* title;
        QSize size;
        bool shown;
    } windows[] = {{"strip", {760, 24}, true},      {"hotspot", {120, 3}, true},   {"panel", {580, 340}, false},
                   {"finish", {480, 420}, false},   {"send", {820, 560}, false},   {"add", {1320, 720}, false},
                   {"settings", {480, 560}, false}, {"update", {440, 220}, false}, {"alert", {100, 100}, false},
                   {"main", {900, 640}, false}};
    std::vector<std::unique_ptr<QQuickWindow>> made;
    for (const auto& w : windows) {
        made.emplace_back(qobject_cast<QQuickWindow*>(component.createWithInitialProperties({{"title", w.title}})));
        made.back()->resize(w.size);
        made.back()->setFlags(Qt::Tool | Qt::FramelessWindowHint);
        if (w.shown)
            made.back()->show();
    }
    QObject::connect(
        made.front().get(), &QQuickWindow::frameSwapped, &app,
        [&sinceStart] {
            std::printf("first frame %lld ms after the start\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
        },
        Qt::SingleShotConnection);
    return app.exec();
}
