#include <QQuickItem>
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"
#include "window_actions.h"
#include "core_support.h"
#include "send_model.h"
#include "time_helpers.h"

using namespace pendra;

namespace {

// The finish dialog's model, found through the window's items (a repeated dialog is no QObject
// child of the window).
FinishModel* dialogOf(QQuickWindow* window)
{
    std::function<FinishModel*(QQuickItem*)> walk = [&](QQuickItem* item) -> FinishModel* {
        for (auto* model : item->findChildren<FinishModel*>(Qt::FindDirectChildrenOnly))
            return model;
        for (QQuickItem* child : item->childItems())
            if (FinishModel* found = walk(child))
                return found;
        return nullptr;
    };
    return walk(window->contentItem());
}

}  // namespace

// The finish window as the panel's "Hotovo" opens it: shown with its dialog, the calendar in the
// dialog's place and back, a fresh dialog for another request, closed by "Zrušit" and Escape.
class FinishWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void openedByItsEvent()
    {
        support::AppFixture app;
        TrackerState s;
        s.requests = {support::request("a", 3600, "paused", todayKey(nowMs())), support::request("b", 60, "paused")};
        app.storage.entries[STATE_KEY] = serializeState(s);
        QStringList commands;
        for (const char* name : {"show_finish", "hide_finish"})
            app.desktop.on(name, [&commands, name] { commands << name; });
        app.store.start();
        app.store.awaitLoad();
        auto window = app.window(pendra::WindowId::Finish);
        window->show();

        app.engine.windows().openFinish("a");
        QTRY_COMPARE(commands, QStringList{"show_finish"});
        QTRY_COMPARE(window->width(), 460);
        QVERIFY(!support::findAccessible(window.get(), "Odeslat & Archivovat").empty());

        QVERIFY(support::press(window.get(), "Rozložení do dní"));
        QTRY_VERIFY(support::findAccessible(window.get(), "Odeslat & Archivovat").empty());
        QTRY_COMPARE(window->width(), 470);
        QVERIFY(support::press(window.get(), "Hotovo"));
        QTRY_VERIFY(!support::findAccessible(window.get(), "Odeslat & Archivovat").empty());

        // The same request keeps its dialog; another one gets a fresh one.
        auto* dialog = dialogOf(window.get());
        dialog->choose(600);
        app.engine.windows().openFinish("a");
        QTRY_COMPARE(dialogOf(window.get())->amount(), 600.0);
        app.engine.windows().openFinish("b");
        QTRY_COMPARE(dialogOf(window.get())->requestId(), QString("b"));
        QCOMPARE(dialogOf(window.get())->amount(), 60.0);

        QVERIFY(support::press(window.get(), "Zrušit"));
        QTRY_COMPARE(commands.last(), QString("hide_finish"));
        app.engine.windows().openFinish("a");
        QTRY_COMPARE(dialogOf(window.get())->amount(), 3600.0);  // after a close, fresh
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTRY_COMPARE(commands.count("hide_finish"), 2);
    }
};

QTEST_MAIN(FinishWindowTest)
#include "tst_finish_window.moc"
