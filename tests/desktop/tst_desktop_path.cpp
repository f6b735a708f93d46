// A user's way through Pendra with the pointer and the keyboard on a real X server, against fake
// Google and work-log servers: sign in, add requests, let time run, finish one over three days
// with a note, send another with a moved slider; the server receives exactly what was chosen.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "desktop_bench.h"
#include "keyring.h"

using support::AtSpiNode;
using support::Bench;
using support::Browser;
using support::eventually;
using support::FakeGoogle;
using support::FakeKvarn;
using support::Json;
using support::Keyring;
using support::Pendra;
using support::Scripted;
using support::TestTls;

namespace {

const QString FINISH = "Dokončit požadavek";
const QString SEND = "Odeslat čas";
const QString ADD = "Přidat požadavek";

QString day(int daysAgo)
{
    return QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate);
}

// The entries of the work logs the server has received, in order.
QJsonArray worklogs(const FakeKvarn& kvarn)
{
    QJsonArray entries;
    for (const auto& r : kvarn.requests)
        if (r.method == "POST" && r.path == "/api/v1/worklogs")
            for (const auto& e : QJsonDocument::fromJson(r.body).object().value("entries").toArray())
                entries.append(e);
    return entries;
}

double sum(const QJsonObject& perDay)
{
    double total = 0;
    for (const auto& seconds : perDay)
        total += seconds.toDouble();
    return total;
}

double heldOf(const Pendra& pendra, const char* tno)
{
    return support::heldOf(pendra.home.state(), tno);
}

}  // namespace

class DesktopPathTest : public QObject {
    Q_OBJECT
private slots:
    void aUsersWayWithThePointer()
    {
        TestTls tls;
        FakeGoogle google(tls);
        FakeKvarn kvarn(tls);
        kvarn.scripts["/api/v1/assignable"] = {
            {200,
             R"({"helpdesk":[{"tno":"T5001","project":"Helpdesk Alfa","desc":"Tiskárna ve 2. patře","priority":"high"}],"plan":[]})"}};
        kvarn.scripts["/api/v1/subrequirements/T5002"] = {
            {200,
             R"({"tno":"T5002","projectName":"Web B2C","requirementName":"Galerie hotelu","subRequirementName":"Náhledy"})"}};
        kvarn.scripts["/api/v1/worklogs"] = {{201, "{}"}};
        Browser browser;
        // A Czech keyboard, as the user's: the note's letters are on its keys.
        Bench b("1", false, Json{{"requests", Json::array()}}, [&](Bench& bench) {
            bench.pendra->talkingTo(tls, google, kvarn);
            bench.desktop.tool("setxkbmap", {"-layout", "cz"});
        });

        // "+" in the panel opens the picker, which signs in through the browser first.
        b.openPanel();
        b.click(b.control("panel", ADD));
        b.xWindow(ADD);
        eventually([&] { return !b.pendra->opened().isEmpty(); }, "the browser opened for the sign-in");
        if (!b.pendra->opened().isEmpty())
            browser.open(QUrl(b.pendra->opened().first()));
        b.control(ADD, "Aktivovat");                    // the lists arrived: signed in
        b.check(ADD, {720, 480}, "add-after-sign-in");  // the picker fills the window that held the gate

        // The number field has the keyboard: a number typed and Enter add and start the request.
        b.keyTo(ADD, "T");
        b.desktop.tool("xdotool", {"type", "5002"});
        b.desktop.tool("xdotool", {"key", "Return"});
        b.gone(ADD);
        eventually([&] { return heldOf(*b.pendra, "T5002") >= 3; }, "time collected on T5002", 30000);

        // "Hotovo" in the panel, the day button, two more days in the calendar.
        b.openPanel();
        b.click(b.control("panel", "Hotovo"));
        b.click(b.control(FINISH, "Rozložení do dní"));
        b.control(FINISH, "Rovnoměrně");
        for (const QString& chosen : {day(1), day(2)}) {
            const auto cell = [&] {
                for (const AtSpiNode& n : b.atspi->shown(b.atspi->frame(FINISH)))
                    if (n.role == "check box" && n.name.startsWith(chosen))
                        return n;
                return AtSpiNode{};
            };
            // A day of the month before, when the grid does not show it.
            if (cell().path.isEmpty())
                b.click(b.control(FINISH, "Předchozí měsíc"));
            b.click(b.lastStartingWith(FINISH, chosen));
            eventually([&] { return cell().checked; }, chosen + " chosen");
        }
        b.click(b.control(FINISH, "Hotovo"));
        // Back in the dialog, the note has the keyboard.
        b.control(FINISH, "Odeslat & Archivovat");
        b.keyTo(FINISH, "H");
        b.desktop.tool("xdotool", {"type", "otovo, tři dny"});
        b.click(b.control(FINISH, "Odeslat & Archivovat"));
        b.gone(FINISH);
        eventually([&] { return worklogs(kvarn).size() == 1; }, "the finished request at the server");
        if (worklogs(kvarn).size() == 1) {
            const QJsonObject entry = worklogs(kvarn)[0].toObject();
            QCOMPARE(entry.value("tno").toString(), "T5002");
            QCOMPARE(entry.value("note").toString(), "Hotovo, tři dny");
            const QJsonObject perDay = entry.value("perDay").toObject();
            QCOMPARE(perDay.keys(), QStringList({day(2), day(1), day(0)}));
            QVERIFY(sum(perDay) >= 3);
            for (const auto& seconds : perDay)
                QVERIFY(qAbs(seconds.toDouble() - sum(perDay) / 3) <= 1);
        }
        eventually([&] { return heldOf(*b.pendra, "T5002") < 0; }, "T5002 in the history");

        // Another request from the helpdesk list; the picker stays open, Escape closes it.
        b.openPanel();
        b.click(b.control("panel", ADD));
        b.click(b.control(ADD, "Aktivovat"));
        eventually([&] { return heldOf(*b.pendra, "T5001") >= 6; }, "time collected on T5001", 30000);
        b.keyTo(ADD, "Escape");
        b.gone(ADD);

        // "Odeslat čas": the row's slider dragged to about its middle, a note, and the footer's send.
        b.openPanel();
        b.click(b.control("panel", SEND));
        const AtSpiNode slider = b.control(SEND, "Odeslat z Helpdesk Alfa");
        const QRect track(b.centreOf(slider) - QPoint(b.px(slider.extents.width()) / 2, 0),
                          QSize(b.px(slider.extents.width()), 1));
        b.desktop.tool("xdotool", {"mousemove", QString::number(track.right() - b.px(7)), QString::number(track.y()),
                                   "mousedown", "1"});
        b.desktop.tool("xdotool",
                       {"mousemove", QString::number(track.center().x()), QString::number(track.y()), "mouseup", "1"});
        double chosen = 0;
        eventually(
            [&] {
                chosen = b.atspi->value(b.atspi->control(SEND, "Odeslat z Helpdesk Alfa"));
                return chosen > 0 && chosen < heldOf(*b.pendra, "T5001") - 1;
            },
            "the slider moved");
        b.click(b.control(SEND, "Poznámka"));
        b.desktop.tool("xdotool", {"type", "Polovina"});
        b.click(b.control(SEND, "Odeslat & Archivovat", 1));  // the footer's: after the row's
        b.gone(SEND);
        eventually([&] { return worklogs(kvarn).size() == 2; }, "the sent request at the server");
        if (worklogs(kvarn).size() == 2) {
            const QJsonObject entry = worklogs(kvarn)[1].toObject();
            QCOMPARE(entry.value("tno").toString(), "T5001");
            QCOMPARE(entry.value("note").toString(), "Polovina");
            const QJsonObject perDay = entry.value("perDay").toObject();
            QCOMPARE(perDay.keys(), QStringList({day(0)}));
            QVERIFY2(qAbs(sum(perDay) - chosen) <= 1,
                     qPrintable(QStringLiteral("%1 sent, %2 chosen").arg(sum(perDay)).arg(chosen)));
        }
        // Every call of the server went with the session token of the one sign-in.
        for (const auto& r : kvarn.requests)
            if (r.path != "/api/v1/auth/google")
                QCOMPARE(r.authorization, "Bearer " + kvarn.lastToken().toUtf8());
        QCOMPARE(b.pendra->opened().size(), 1);
    }

    // Signed in once, the user stays signed in across a restart (the desktop's keyring keeps the
    // sign-in); after "Odhlásit se" and a restart, the browser is needed again.
    void signedInUntilSignedOut()
    {
        TestTls tls;
        FakeGoogle google(tls);
        FakeKvarn kvarn(tls);
        kvarn.scripts["/api/v1/assignable"] = {
            {200,
             R"({"helpdesk":[{"tno":"T5001","project":"Helpdesk Alfa","desc":"Tiskárna","priority":"high"}],"plan":[]})"}};
        Browser browser;
        std::unique_ptr<Keyring> keyring;
        Bench b("1", false, Json{{"requests", Json::array()}}, [&](Bench& bench) {
            bench.pendra->talkingTo(tls, google, kvarn);
            keyring = std::make_unique<Keyring>(bench.pendra->home.env, bench.bus.address());
            eventually([&] { return keyring->ready(); }, "the keyring", 20000);
        });
        // The picker's list comes from the server: shown, the user is signed in.
        const auto closeSignedInPicker = [&b] {
            b.control(ADD, "Aktivovat");
            b.keyTo(ADD, "Escape");
            b.gone(ADD);
        };
        const auto restart = [&b] {
            support::Home::stop(b.pendra->process);
            b.pendra->start();
        };

        b.fromPanel(ADD, ADD);
        eventually([&] { return b.pendra->opened().size() == 1; }, "the browser opened for the sign-in");
        if (b.pendra->opened().size() == 1)
            browser.open(QUrl(b.pendra->opened().first()));
        closeSignedInPicker();

        restart();
        b.fromPanel(ADD, ADD);
        closeSignedInPicker();
        QCOMPARE(b.pendra->opened().size(), 1);  // no browser: the keyring kept the sign-in

        // The main window's title names the signed-in user; its menu signs out.
        b.fromPanel("Rozbalit aplikaci", "Pendra 2.5.1 — Jana Nováková");
        b.press("Pendra 2.5.1 — Jana Nováková", "Více");
        b.press("Pendra 2.5.1 — Jana Nováková", "Odhlásit se");
        b.xWindow("Pendra 2.5.1");

        restart();
        b.fromPanel(ADD, ADD);
        eventually([&] { return b.pendra->opened().size() == 2; }, "the browser opened for a new sign-in");
        // The bench stops the program while it waits for the browser: it ends at once, cleanly.
    }
};

QTEST_GUILESS_MAIN(DesktopPathTest)
#include "tst_desktop_path.moc"
