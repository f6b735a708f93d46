/*
 * Checks the QML controls by using them as a person or an assistive tool would. Each test builds
 * an `AppFixture`, passes a small QML window to `windowOf`, then sends mouse, keys or
 * accessibility presses and reads the outcome from properties of that window, from accessible
 * items or from grabbed pixels. A fresh fixture and window per data row keep results such as
 * `said` from carrying over. Tests that send mouse or key events first wait for the window to be
 * exposed, and use coordinates that follow from the sizes in their QML.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QtTest/QtTest>

#include "accessibility.h"
#include "app_fixture.h"

namespace {

// Every piece of the kit that takes input, each reporting what it asked for in `said`.
const char* const KIT = R"(
import QtQuick
import Pendra
Window {
    width: 700
    height: 500
    property string said
    Column {
        width: 460
        DialogHeader { title: "Odeslat čas"; onClosed: said = "closed" }
        UpdateBanner { width: parent.width; version: "1.4.0"; onApply: said = "apply"; onDismiss: said = "dismiss" }
        ToggleSwitch { title: "Spouštět po startu"; on: false; onChanged: (value) => said = "toggle " + value }
        SegmentedControl {
            title: "Motiv"
            value: "dark"
            options: ListModel {
                ListElement { value: "dark"; label: "Tmavý" }
                ListElement { value: "light"; label: "Světlý" }
            }
            onChanged: (value) => said = "theme " + value
        }
        SplitButton {
            mainText: "❚❚"; mainTooltip: "Pozastavit"; soloTooltip: "Jen tento"
            onMainClicked: said = "main"
            onSoloClicked: said = "solo"
        }
    }
}
)";

// Compiles the QML with the fixture's engine and shows the window. The caller owns the result and
// must keep `app` alive longer than it, which declaring `app` first ensures.
std::unique_ptr<QQuickWindow> windowOf(support::AppFixture& app, const char* qml)
{
    QQmlComponent component(&app.engine);
    // The URL names no existing file; it gives inline QML a base address and a name in error
    // messages.
    component.setData(qml, QUrl("qrc:/kit_test.qml"));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    // `QVERIFY` returns from the function without a value, which does not fit here. Broken QML
    // therefore ends the whole run with the component's errors.
    if (!window)
        qFatal("%s", qPrintable(component.errorString()));
    window->show();
    return window;
}

}  // namespace

class KitTest : public QObject {
    Q_OBJECT
private slots:
    // Switched on once for the class, because the tests find their controls and hover texts
    // through accessibility.
    void initTestCase() { QAccessible::setActive(true); }

    // Found by the role and the name that accessibility tools see, and pressed as they press.
    void controlsAnswerAccessibilityTools_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("said");
        QTest::newRow("dialog close") << "Zavřít" << int(QAccessible::Button) << "closed";
        QTest::newRow("update") << "Aktualizovat a restartovat" << int(QAccessible::Button) << "apply";
        QTest::newRow("later") << "Později" << int(QAccessible::Button) << "dismiss";
        // The switch starts off, so what it asks for is the opposite value, true.
        QTest::newRow("switch") << "Spouštět po startu" << int(QAccessible::CheckBox) << "toggle true";
        // The control starts on "dark"; the other segment is pressed so that there is a change to
        // report.
        QTest::newRow("segment") << "Světlý" << int(QAccessible::RadioButton) << "theme light";
        QTest::newRow("split main") << "Pozastavit" << int(QAccessible::Button) << "main";
        QTest::newRow("split solo") << "Jen tento" << int(QAccessible::Button) << "solo";
    }
    void controlsAnswerAccessibilityTools()
    {
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, said);
        support::AppFixture app;
        auto window = windowOf(app, KIT);
        // The role travels through the table as an int and becomes a `QAccessible::Role` again
        // here. Name and role must both match.
        QVERIFY(support::press(window.get(), name, 0, QAccessible::Role(role)));
        QCOMPARE(window->property("said").toString(), said);
    }

    // A button under the pointer keeps the card it sits on hovered (a panel stays down while the
    // pointer is on one of its buttons), shows its tooltip, and still takes a click.
    void aHoveredButtonKeepsItsCardHovered()
    {
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 300; height: 200
    property alias cardHovered: cardHover.hovered
    property int clicks: 0
    Rectangle {
        width: 300; height: 200
        HoverHandler { id: cardHover }
        KitButton { x: 100; y: 80; width: 100; height: 40; text: "+"; tooltip: "Přidat požadavek"
                    onClicked: clicks++ }
    }
}
)");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A point on the card but beside the button, which covers 100 to 200 across and 80 to 120
        // down. The next move goes to the button's centre.
        QTest::mouseMove(window.get(), QPoint(20, 20));
        QTRY_VERIFY(window->property("cardHovered").toBool());
        QTest::mouseMove(window.get(), QPoint(150, 100));
        QTRY_VERIFY(!support::findAccessible(window.get(), "Přidat požadavek", QAccessible::ToolTip).empty());
        // Checked after the tooltip has appeared, when the button is sure to have noticed the
        // pointer; any sooner, the card could still be showing its earlier state.
        QVERIFY(window->property("cardHovered").toBool());
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(150, 100));
        QCOMPARE(window->property("clicks").toInt(), 1);
        QVERIFY(window->property("cardHovered").toBool());
    }

    // While an update is applied its buttons say so and refuse.
    void aBusyUpdateBannerRefuses()
    {
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 500; height: 200
    property string said
    UpdateBanner { width: 460; version: "1.4.0"; busy: true; error: "podpis nesedí"
                   onApply: said = "apply"; onDismiss: said = "dismiss" }
}
)");
        // The usual label must be gone, as the busy one replaces it.
        QVERIFY(support::findAccessible(window.get(), "Aktualizovat a restartovat").empty());
        // Both presses find their button and go through, so the empty `said` afterwards means that
        // the banner ignored them, not that they missed.
        QVERIFY(support::press(window.get(), "Aktualizuji…"));
        QVERIFY(support::press(window.get(), "Později"));
        QCOMPARE(window->property("said").toString(), QString());
        // The banner puts its own words before the given error and shows it while busy, too.
        QVERIFY(!support::findAccessible(window.get(), "Aktualizace selhala: podpis nesedí", QAccessible::StaticText)
                     .empty());
    }

    // An overlay closes on a click beside its card, never on one inside; the card keeps within the window.
    void anOverlayClosesOnlyFromOutside()
    {
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 600; height: 400
    property int closes: 0
    property alias card: frame.cardItem
    ModalFrame { id: frame; cardWidth: 1000; onClosed: closes++
                 Item { width: 10; height: 1000 } }
}
)");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const auto* card = window->property("card").value<QQuickItem*>();
        QVERIFY(card);
        // The card asks for 1000 by 1000 in a window of 600 by 400 and must be held to 94 % of the
        // width, 564, and 88 % of the height, 352. The extra half pixel allows for rounding.
        QVERIFY(card->width() <= 600 * .94);
        QVERIFY(card->height() <= 400 * .88 + 0.5);
        // The window's centre is on the card. The later click at (3, 3) is near the corner, where
        // a centred card of at most 564 by 352 leaves 18 pixels at the side and 24 above.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(300, 200));
        QCOMPARE(window->property("closes").toInt(), 0);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(window->property("closes").toInt(), 1);
    }

    // Typed digits are committed on Enter within the bounds; anything else shows the value again.
    void numberFieldCommits_data()
    {
        QTest::addColumn<QString>("typed");
        // The value -1 lies outside the field's range of 1 to 120, so it cannot be mistaken for a
        // committed one.
        QTest::addColumn<int>("committed");  // -1: nothing
        QTest::addColumn<QString>("shown");
        QTest::newRow("a new value") << "25" << 25 << "25";
        // The x is dropped while typing and the 7 stays, so Enter commits 7 instead of rejecting
        // the entry.
        QTest::newRow("letters are not taken") << "7x" << 7 << "7";
        // A value out of range is not pulled to the nearest bound: 999 brings back 15, not 120.
        QTest::newRow("above the upper bound") << "999" << -1 << "15";
        QTest::newRow("below the lower bound") << "0" << -1 << "15";
        QTest::newRow("empty") << "" << -1 << "15";
        // Entering the value that is already there is no change, so nothing is reported.
        QTest::newRow("the same value") << "15" << -1 << "15";
    }
    void numberFieldCommits()
    {
        QFETCH(QString, typed);
        QFETCH(int, committed);
        QFETCH(QString, shown);
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    id: w
    width: 200; height: 100
    property int committed: -1
    property real value: 15
    NumberField { from: 1; to: 120; value: w.value; title: "Nečinnost"
                  onCommitted: (v) => { w.committed = v; w.value = v } }
}
)");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const auto found = support::findAccessible(window.get(), "Nečinnost", QAccessible::EditableText);
        QCOMPARE(found.size(), std::size_t(1));
        auto* input = qobject_cast<QQuickItem*>(found[0]->object());
        // Keys go to the item with the focus, and no click has given it to the field.
        input->forceActiveFocus();
        // The field starts with "15" in it; without clearing it the typed digits would join the
        // old ones.
        input->setProperty("text", QString());
        for (const QChar c : typed)
            QTest::keyClick(window.get(), c.toLatin1());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(window->property("committed").toInt(), committed);
        // After a commit the handler in the QML writes `w.value`, which the field shows; after a
        // refusal the field has to restore the text itself.
        QCOMPARE(input->property("text").toString(), shown);
    }

    // A slider changed by the user says so and keeps following its model afterwards; a value
    // that comes from the model says nothing.
    void aSliderKeepsItsModel()
    {
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 300; height: 100
    property real model: 40
    property int moves: 0
    ThemedSlider { width: 214; from: 0; to: 100; stepSize: 1; value: model; title: "Podíl"; onMoved: moves++ }
}
)");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const auto found = support::findAccessible(window.get(), "Podíl", QAccessible::Slider);
        QCOMPARE(found.size(), std::size_t(1));
        QObject* slider = found[0]->object();
        QCOMPARE(slider->property("value").toDouble(), 40.0);

        // A click in the middle of the handle's way is 50, on a whole step.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(7 + 100, 10));
        // The handle's centre travels from 7 to 207 in a width of 214. The click at 107 is 100 of
        // those 200 pixels, half of the range.
        QCOMPARE(slider->property("value").toDouble(), 50.0);
        QCOMPARE(window->property("moves").toInt(), 1);
        // The slider must still follow `model` after the click. Had the control simply assigned
        // its own `value`, the binding would be gone and it would stay at 50.
        window->setProperty("model", 20);
        QCOMPARE(slider->property("value").toDouble(), 20.0);
        // The change came from the model, so the count stays at the one made by the click.
        QCOMPARE(window->property("moves").toInt(), 1);

        // Accessibility tools and the keyboard step, within the range.
        QVERIFY(found[0]->valueInterface());
        QCOMPARE(found[0]->valueInterface()->maximumValue().toDouble(), 100.0);
        // One step of `stepSize` from 20 gives 21.
        found[0]->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(slider->property("value").toDouble(), 21.0);
        QTest::keyClick(window.get(), Qt::Key_End);
        QCOMPARE(slider->property("value").toDouble(), 100.0);
        // Already at the upper end, so the key changes nothing and must not count as a move.
        QTest::keyClick(window.get(), Qt::Key_Right);
        QCOMPARE(slider->property("value").toDouble(), 100.0);
        // The three are the click, the increase action and the End key.
        QCOMPARE(window->property("moves").toInt(), 3);
    }

    // A hover text shows after a moment above its control, inside the window, and goes with the
    // pointer; a scroll bar's track moves its view.
    void hoverTextAndScrollBar()
    {
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 300; height: 200
    property alias contentY: list.contentY
    KitButton { x: 250; y: 160; text: "⋮"; tooltip: "Další akce" }
    Flickable {
        id: list
        width: 180; height: 150
        contentHeight: 600
        ThemedScrollBar { flickable: list }
    }
}
)");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Searches again on each call, so the waits below see texts come and go instead of an old
        // result.
        const auto tips = [&] { return support::findAccessible(window.get(), "Další akce", QAccessible::ToolTip); };
        QTest::mouseMove(window.get(), QPoint(260, 170));
        QTRY_COMPARE(tips().size(), std::size_t(1));
        const QRect tip = tips()[0]->rect();
        // Accessible rectangles are in screen coordinates, so the window's area is built from its
        // position on the screen.
        const QRect inside(window->position(), window->size());
        // The button starts at 250 in a window 300 wide, so a text centred over it could run past
        // the right edge. On failure the message gives the place and size of the text.
        QVERIFY2(inside.contains(tip),
                 qPrintable(QString("%1,%2 %3x%4").arg(tip.x()).arg(tip.y()).arg(tip.width()).arg(tip.height())));
        // The button's top is at 160 in the window, and the text must end above it.
        QVERIFY(tip.bottom() < window->y() + 160);
        // Off the button and below the list, which ends at 150, so neither of them is under the
        // pointer.
        QTest::mouseMove(window.get(), QPoint(100, 170));
        QTRY_COMPARE(tips().size(), std::size_t(0));

        const auto bars = support::findAccessible(window.get(), "Posuvník", QAccessible::ScrollBar);
        QCOMPARE(bars.size(), std::size_t(1));
        // The lower right corner of the list, 180 by 150, where the bar's track ends.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(176, 149));
        // The furthest the view can go: 600 of content less the 150 that are visible.
        QCOMPARE(window->property("contentY").toDouble(), 450.0);
    }

    // A control that goes while its hover text shows takes the text with it, and a control that
    // comes in its place shows its own.
    void aHoverTextGoesWithItsControl()
    {
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 300; height: 200
    property alias shown: button.active
    Loader {
        id: button
        x: 100; y: 80
        sourceComponent: KitButton { width: 100; height: 40; text: "+"; tooltip: "Přidat požadavek" }
    }
}
)");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const auto tips = [&] {
            return support::findAccessible(window.get(), "Přidat požadavek", QAccessible::ToolTip);
        };
        QTest::mouseMove(window.get(), QPoint(150, 100));
        QTRY_COMPARE(tips().size(), std::size_t(1));
        // Makes the `Loader` destroy its button while the pointer stays still, so no leaving
        // movement is there to hide the text.
        window->setProperty("shown", false);
        QTRY_COMPARE(tips().size(), std::size_t(0));
        window->setProperty("shown", true);
        // The new button lies under a resting pointer; moving by one pixel gives it an event from
        // which to notice the hover.
        QTest::mouseMove(window.get(), QPoint(151, 101));
        QTRY_COMPARE(tips().size(), std::size_t(1));
    }

    // Shapes of one look share their picture: a shape whose look or size changes draws its own, the
    // others keep theirs, and going back shows the shared one again.
    void aShapeDrawsItsOwnLook_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QColor>("seen");
        QTest::newRow("colour") << QByteArray("color") << QVariant(QColor("#ff0000")) << QColor("#ff0000");
        // A wider shape is still blue in its centre, so the colour alone cannot show the change.
        // The comparison of whole pictures below does, and the same goes for the frame row.
        QTest::newRow("size") << QByteArray("width") << QVariant(30.0) << QColor("#0000ff");
        QTest::newRow("frame") << QByteArray("borderColor") << QVariant(QColor("#00ff00")) << QColor("#0000ff");
    }
    void aShapeDrawsItsOwnLook()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QColor, seen);
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 200; height: 100; color: "white"
    FramedIcon { objectName: "changed"; x: 20; y: 20; width: 20; height: 20; color: "blue"; radius: 4 }
    FramedIcon { x: 100; y: 20; width: 20; height: 20; color: "blue"; radius: 4 }
}
)");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* changed = window->findChild<QQuickItem*>("changed");
        // What a shape shows, with the ground beside it: the same area from each one's corner.
        const auto picture = [&window](QPoint corner) {
            // 32 by 22 is the 20 by 20 shape with some ground around it, wide enough for the shape
            // when it grows to 30.
            return window->grabWindow().copy(QRect(corner, QSize(32, 22)));
        };
        // The corners of the two shapes; both start with the same look, so their pictures must be
        // equal before anything changes.
        const QPoint one(20, 20);
        const QPoint other(100, 20);
        const QImage shared = picture(other);
        QCOMPARE(picture(one), shared);
        // Kept so that the exact old value can be put back at the end.
        const QVariant before = changed->property(property);
        changed->setProperty(property, value);
        // The centre is worked out again on each try because it moves with the width: from x 30 to
        // 35 when the shape becomes 30 wide.
        QTRY_COMPARE(window->grabWindow().pixelColor(changed->mapToScene(changed->boundingRect().center()).toPoint()),
                     seen);
        QVERIFY(picture(one) != shared);
        // The untouched shape must look as before; a change written into the shared picture would
        // show here.
        QCOMPARE(picture(other), shared);
        changed->setProperty(property, before);
        QTRY_COMPARE(picture(one), shared);
    }

    // Each half of a split button shows its own hover text and takes its own click; moving from
    // one half (`from`) to the other (`at`) swaps the texts.
    void aSplitButtonsHalvesAnswerApart_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("otherTip");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("said");
        // The main half spans 100 to 150 and the solo half lies to its right, so x 120 and x 165
        // fall on different halves, and y 90 is the middle of the height.
        QTest::newRow("main") << QPoint(165, 90) << QPoint(120, 90) << "Jen tento"
                              << "Spustit"
                              << "main";
        QTest::newRow("solo") << QPoint(120, 90) << QPoint(165, 90) << "Spustit"
                              << "Jen tento"
                              << "solo";
    }
    void aSplitButtonsHalvesAnswerApart()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, at);
        QFETCH(QString, otherTip);
        QFETCH(QString, tip);
        QFETCH(QString, said);
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 300; height: 200
    property string said
    SplitButton {
        x: 100; y: 80; buttonHeight: 20; mainWidth: 50; soloWidth: 30
        mainText: "▶"; mainTooltip: "Spustit"; soloTooltip: "Jen tento"
        onMainClicked: said = "main"
        onSoloClicked: said = "solo"
    }
}
)");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const auto tips = [&](const QString& name) {
            return support::findAccessible(window.get(), name, QAccessible::ToolTip).size();
        };
        // Starts on the other half and waits for its text, so that there is one to replace when
        // the pointer crosses over.
        QTest::mouseMove(window.get(), from);
        QTRY_COMPARE(tips(otherTip), std::size_t(1));
        QTest::mouseMove(window.get(), at);
        QTRY_COMPARE(tips(tip), std::size_t(1));
        // No waiting here: once the new text shows, the old one must already be gone, so the two
        // are not left standing together.
        QCOMPARE(tips(otherTip), std::size_t(0));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, at);
        QCOMPARE(window->property("said").toString(), said);
        // Away from both halves, where the last text must go as well.
        QTest::mouseMove(window.get(), QPoint(20, 20));
        QTRY_COMPARE(tips(tip), std::size_t(0));
    }

    // The open-request button opens the request on a click or an accessibility tool's press, and
    // copies its link on a middle click; its hover text names it.
    void theOpenRequestButtonOpensOrCopiesItsLink_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("copied");
        QTest::newRow("click") << "left" << true << false;
        QTest::newRow("middle click") << "middle" << false << true;
        QTest::newRow("accessibility press") << "press" << true << false;
    }
    void theOpenRequestButtonOpensOrCopiesItsLink()
    {
        QFETCH(QString, how);
        QFETCH(bool, opened);
        QFETCH(bool, copied);
        support::AppFixture app;
        bool opens = false;
        // Registered before the button is used, so that the request to open is caught by the test.
        app.desktop.on("open_request", [&opens] { opens = true; });
        // The clipboard outlives a row. Without this, the accessibility row would still find the
        // link that the middle click copied before it.
        QGuiApplication::clipboard()->setText("before");
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 300; height: 200
    OpenRequestButton { x: 100; y: 80; width: 22; height: 22; tno: "T4100" }
}
)");
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QString name = "Otevřít požadavek v Kvarnu (prostřední tlačítko: zkopírovat odkaz)";
        // The pointer may still rest where the previous row left it, on the button. Going away
        // first makes the next move an entry, which the hover text needs. The target (111, 91) is
        // the centre of the 22 by 22 button.
        QTest::mouseMove(window.get(), QPoint(20, 20));
        QTest::mouseMove(window.get(), QPoint(111, 91));
        QTRY_COMPARE(support::findAccessible(window.get(), name, QAccessible::ToolTip).size(), std::size_t(1));
        // The hover text is showing and has the same name as the button, so the role is needed to
        // press the right one.
        if (how == "press")
            QVERIFY(support::press(window.get(), name, 0, QAccessible::Button));
        else
            QTest::mouseClick(window.get(), how == "left" ? Qt::LeftButton : Qt::MiddleButton, {}, QPoint(111, 91));
        QCOMPARE(opens, opened);
        const QString clipboard = QGuiApplication::clipboard()->text();
        // The copy begins with the number and an empty line and ends with the number again. In the
        // other rows the clipboard still holds "before", so the condition is false, as expected.
        QCOMPARE(clipboard.startsWith("T4100:\n\n") && clipboard.endsWith("T4100"), copied);
    }

    // A note cannot grow beyond 2000 characters, however it arrives.
    void aNoteStopsAt2000Characters()
    {
        support::AppFixture app;
        auto window = windowOf(app, R"(
import QtQuick
import Pendra
Window {
    width: 400; height: 200
    property alias note: field.text
    NoteField { id: field; width: 380 }
}
)");
        // Set through the property, so no key filter can help. The letter takes two bytes in
        // UTF-8, which shows that the limit counts characters: 2000 of the 2500 remain.
        window->setProperty("note", QString(2500, QChar(u'č')));
        QCOMPARE(window->property("note").toString().size(), 2000);
    }
};

// The tests need windows, a clipboard and input events, so they run with a full GUI application.
QTEST_MAIN(KitTest)
#include "tst_kit.moc"
