/*
 * Follows a ticket number from text or link to an active request. `extractTno` and `requireTno`
 * find a number in free text, `parseDeepLink` takes the ticket part out of a link, and
 * `DeepLinkHandler` passes it to `RequestActivator`, which changes the store. The first two steps
 * are checked as tables of inputs. The last runs over an in-memory storage and a demo backend,
 * where a counter of sign-ins tells a tracked request from one that had to be looked up.
 */
#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

#include "backend.h"
#include "core_support.h"
#include "task_end.h"
#include "deep_links.h"
#include "memory_storage.h"
#include "selectors.h"
#include "store.h"

using namespace pendra;

// An empty expected string in the tables stands for no result, since an absent optional is read
// with `value_or("")`.
class DeepLinksTest : public QObject {
    Q_OBJECT
private slots:
    void extract_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tno");
        QTest::newRow("in a sentence") << "Prosím podívej se na T124720, díky"
                                       << "T124720";
        QTest::newRow("lower case") << "viz t42"
                                    << "T42";
        QTest::newRow("first wins") << "T1 a T2"
                                    << "T1";
        // A t counts only with digits right behind it, so both the start of "Ticket" and the lone
        // "t 5" are passed over.
        QTest::newRow("word with t first") << "Ticket t 5 T77"
                                           << "T77";
        // Digits without a T are accepted when they are the whole text apart from blanks; "12 34"
        // below is not one number and gives nothing.
        QTest::newRow("digits only") << "  124720 "
                                     << "T124720";
        // The number stays text; turning it into an integer and back would lose the zeros.
        QTest::newRow("leading zeros") << "T007"
                                       << "T007";
        QTest::newRow("nothing") << "abc"
                                 << "";
        QTest::newRow("digits with text") << "12 34"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void extract()
    {
        QFETCH(QString, text);
        QFETCH(QString, tno);
        QCOMPARE(extractTno(text).value_or(""), tno);
        // `requireTno` must agree with `extractTno` on each input, differing only in giving an
        // error with a reason where the other gives nothing.
        const Result<QString> required = requireTno(text);
        if (tno.isEmpty()) {
            QVERIFY2(!required, "no error");
            QCOMPARE(required.why(), TNO_NOT_FOUND);
        } else {
            QCOMPARE(*required, tno);
        }
    }

    void parse_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ticket");
        QTest::newRow("usual") << "pendra://T124720"
                               << "T124720";
        QTest::newRow("no slashes") << "pendra:T124720"
                                    << "T124720";
        // The scheme matches in any case, blanks around the link are dropped, and the ticket ends
        // at the first slash or question mark.
        QTest::newRow("upper case, path and query") << "  PENDRA://T124720/x?y=1 "
                                                    << "T124720";
        // The third slash ends the ticket before it has begun, so it is empty and the link is
        // refused.
        QTest::newRow("three slashes") << "pendra:///T1"
                                       << "";
        QTest::newRow("other scheme") << "kvarn://T1"
                                      << "";
        QTest::newRow("nothing after") << "pendra://"
                                       << "";
        // Decoding comes before trimming: the blanks exist only once %20 has been decoded.
        QTest::newRow("percent-decoded and trimmed") << "pendra://%20T12%20"
                                                     << "T12";
        // What cannot be decoded is passed on as written. The parser therefore does not promise a
        // T with digits, and its callers must still check the number.
        QTest::newRow("bad escape kept") << "pendra://T1%ZZ"
                                         << "T1%ZZ";
        // %FF is a well-formed escape, but the byte it stands for cannot occur in UTF-8, so the
        // text is again left as it was.
        QTest::newRow("bad UTF-8 kept") << "pendra://T1%FF"
                                        << "T1%FF";
        QTest::newRow("only blanks") << "pendra://%20%20"
                                     << "";
        QTest::newRow("fragment") << "pendra://T5#x"
                                  << "T5";
    }
    void parse()
    {
        QFETCH(QString, url);
        QFETCH(QString, ticket);
        QCOMPARE(parseDeepLink(url).value_or(""), ticket);
    }

    void linksActivateRequests()
    {
        support::MemoryStorage storage;
        TrackerState saved;
        // Request "b" is paused, and the tracker is both paused and snoozed, so that activating
        // "b" has three things to change.
        saved.requests = {support::request("a", 5), support::request("b", 5, "paused")};
        saved.requests[1].tno = "T9";
        saved.paused = true;
        saved.snoozeUntil = 1;
        storage.entries[STATE_KEY] = serializeState(saved);
        Store store({storage});
        store.start();
        DemoBackend backend;
        int signIns = 0;
        // The sign-in succeeds at once without suspending, so `signIns` counts how often the
        // activator asked for it.
        RequestActivator activator({store, backend, [&]() -> QCoro::Task<Result<>> {
                                        ++signIns;
                                        co_return {};
                                    }});
        bool solo = false;
        // The handler gets a function, not a value, so the change of `solo` further down applies
        // to the next link.
        DeepLinkHandler handler(activator, [&] { return solo; });

        handler.handle("pendra://t9");  // before the state is read; tracked: no lookup, no sign-in
        QTRY_VERIFY(store.loaded());
        QCOMPARE(signIns, 0);
        QCOMPARE(store.state().requests[1].status, std::string("active"));
        QVERIFY(!store.state().paused);
        QVERIFY(!store.state().snoozeUntil);

        solo = true;
        // An untracked ticket: one sign-in, then the backend's answer becomes the third request.
        // Solo mode pauses the others, which leaves one active.
        handler.handle("pendra://T124720");
        QCOMPARE(signIns, 1);
        QCOMPARE(store.state().requests.size(), std::size_t(3));
        // A reference into the store's state, so it is read before the next link can change the
        // list.
        const TrackedRequest& added = store.state().requests[2];
        QCOMPARE(added.tno, std::string("T124720"));
        QCOMPARE(added.project, std::string("Ukázkový projekt"));
        QCOMPARE(added.task, std::optional<std::string>("Ukázkový úkol"));
        QCOMPARE(activeRequests(store.state()).size(), std::size_t(1));

        handler.handle("pendra://nothing-here");  // no ticket: only a warning
        handler.handle("https://T1");
        QCOMPARE(store.state().requests.size(), std::size_t(3));

        // Typed numbers take the same way without a link: blanks are dropped and the T is added.
        // `endOf` gives the finished task's result.
        QVERIFY(support::endOf(activator.activateByNumber("  124730 ")));
        QCOMPARE(store.state().requests.back().tno, std::string("T124730"));
    }
};

// There are no windows here, so a core application is enough; its event loop still serves
// `QTRY_VERIFY`.
QTEST_GUILESS_MAIN(DeepLinksTest)
#include "tst_deep_links.moc"
