/*
 * Tests the desktop functions, the sign-in's opening of links and the state file by direct calls
 * in C++, without the command table. Results come back as return values or through callbacks, and
 * effects are read from the fixture's records and from files in its temporary folder. Registering
 * the URL scheme and writing the state file answer through callbacks, so those tests run the event
 * loop until the answer is there before they look at the outcome.
 */
#include <QFile>
#include <QNetworkAccessManager>
#include <QtTest/QtTest>

#include "core_support.h"
#include "oauth_receiver.h"
#include "secret_store.h"
#include "shell_fixture.h"
#include "shell_signin.h"

using pendra::Json;

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    // "pendra:" links reach this program only when the desktop's default handler starts it.
    void theUrlSchemePointsAtThisProgram()
    {
        support::ShellFixture shell;
        const QString home = shell.home.path();
        QVERIFY(!shell.desktop.urlSchemeRegistered());

        // Another program is the default: a system list names its entry.
        QDir().mkpath(home + "/system/applications");
        QFile other(home + "/system/applications/other.desktop");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(
            "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/true "
            "%u\nMimeType=x-scheme-handler/pendra;\n");
        other.close();
        QFile list(home + "/system/applications/mimeapps.list");
        QVERIFY(list.open(QIODevice::WriteOnly));
        // missing.desktop has no entry file, so the lookup must go on to the second name, which
        // belongs to another program.
        list.write("[Default Applications]\nx-scheme-handler/pendra=missing.desktop;other.desktop;\n");
        list.close();
        QVERIFY(!shell.desktop.urlSchemeRegistered());

        const auto answer = registered(shell);
        QVERIFY(answer);
        QCOMPARE(*answer, "Na tomto systému řeší schéma instalace aplikace.");
        // The system list is unchanged and still names the other program, so the registration has
        // to win over it.
        QVERIFY(shell.desktop.urlSchemeRegistered());
        QFile entry(home + "/share/applications/cz.pendra.desktop.desktop");
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains("\nMimeType=x-scheme-handler/pendra;\n"));
        QVERIFY(text.contains("\nExec=" + QCoreApplication::applicationFilePath() + " %u\n"));
    }

    void aFailedRegistrationSaysWhy()
    {
        support::ShellFixture shell;
        QFile blocker(shell.home.path() + "/share");
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
        blocker.close();
        const auto result = registered(shell);
        // The order matters: why() is read only once the result is known to have failed.
        QVERIFY(!result.ok() && result.why().startsWith("Protokol pendra:// se nepodařilo zaregistrovat: "));
        QVERIFY(!shell.desktop.urlSchemeRegistered());
    }

    // Both directions go through setAutostart, whose own success is checked apart from the state
    // read back afterwards.
    void autostart()
    {
        support::ShellFixture shell;
        QVERIFY(!shell.desktop.autostartEnabled());
        QVERIFY(shell.desktop.setAutostart(true));
        QVERIFY(shell.desktop.autostartEnabled());
        QVERIFY(shell.desktop.setAutostart(false));
        QVERIFY(!shell.desktop.autostartEnabled());
    }

    void requestsLinksAndQuitting()
    {
        support::ShellFixture shell;
        pendra::shell::OauthState oauth;
        QNetworkAccessManager network;
        pendra::shell::SecretStore secrets("cz.pendra.test");
        // The sign-in gets the fixture's own opener, so its links and those of openRequest land in
        // one list, in the order of the calls. The objects handed to it are declared before it and
        // so are destroyed after it.
        pendra::shell::ShellSignin signin(oauth, network, secrets,
                                          [&shell](const QString& url) { return shell.open(url); });

        // The ticket number is passed exactly as given: not lower-cased as a host, not refused with a blank.
        shell.desktop.openRequest("T123");
        shell.desktop.openRequest("");
        shell.desktop.openRequest("t 12/Ž");
        signin.openExternal("https://example.invalid/a?b=1");
        // Set only now, so the first four links open and just the mailto link fails. It is still
        // expected in the list, as the attempt itself is recorded.
        shell.openSucceeds = false;
        signin.openExternal("mailto:x@example.invalid");  // failures dropped
        QCOMPARE(shell.opened, (QStringList{"kvarn://T123", "kvarn://", "kvarn://t 12/Ž",
                                            "https://example.invalid/a?b=1", "mailto:x@example.invalid"}));

        shell.desktop.quit();
        // The quit need not have happened when quit() returns, so the count is awaited.
        QTRY_COMPARE(shell.quits, 1);
    }

    void errorDialogWritesAWarning()
    {
        support::ShellFixture shell;
        // The capture has to be on before the errors are shown, as their lines are looked for in
        // this log's file.
        shell.log.captureQtMessages();
        shell.desktop.showError("", "Zpráva");
        shell.desktop.showError("Pendra — obnova dat", "a\n\nb");
        QFile file(shell.log.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Splitting at line breaks is part of the check: a raw break in the second message would
        // end lines[1] right after the "a".
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QVERIFY2(lines[0].endsWith("][pendra][WARN] : Zpráva"), qPrintable(lines[0]));
        // One record, one line: the message's line breaks are written as escapes.
        QVERIFY2(lines[1].endsWith("][pendra][WARN] Pendra — obnova dat: a\\n\\nb"), qPrintable(lines[1]));
    }

    void openLogOpensTheFolderUntilTheFileExists()
    {
        support::ShellFixture shell;
        QVERIFY(shell.desktop.openLog());
        QCOMPARE(shell.opened.last(), shell.logDir);
        QVERIFY(QDir(shell.logDir).exists());
        // This record brings the file into being, which turns the next openLog from the folder to
        // the file.
        shell.log.write(pendra::shell::LogLevel::Info, "pendra", "first line");
        QVERIFY(shell.desktop.openLog());
        QCOMPARE(shell.opened.last(), shell.logDir + "/Pendra.log");
        shell.openSucceeds = false;
        // The failure carries the path that was tried, here the file and no longer the folder.
        QCOMPARE(shell.desktop.openLog().why(), "cannot open " + shell.logDir + "/Pendra.log");
    }

    // The expected areas are left, top, width and height of two screens side by side, so the
    // platform must offer 1440 by 900 at 0,0 and 1280 by 1024 at 1440,0.
    void workAreasComeFromTheScreens_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("area");
        QTest::newRow("first screen") << 10 << 10 << "[0,0,1440,900]";
        QTest::newRow("last pixel of first") << 1439 << 899 << "[0,0,1440,900]";
        QTest::newRow("second screen") << 1440 << 500 << "[1440,0,1280,1024]";
        QTest::newRow("no screen") << -5 << 10 << "[0,0,0,0]";
        // Rows count from 0, so 1023 is the last one of the second screen and 1024 lies on no
        // screen, which gives zeros.
        QTest::newRow("below second") << 2000 << 1024 << "[0,0,0,0]";
    }
    void workAreasComeFromTheScreens()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, area);
        support::ShellFixture shell;
        // Turning the area into JSON text lets one string comparison cover its four numbers.
        QCOMPARE(Json(shell.desktop.workAreaAt({x, y})).dump(), area.toStdString());
    }

    void stateFileReadsAndWrites()
    {
        support::ShellFixture shell;
        // A missing file is a success without content: value() is the result's optional, and that
        // is what must be empty.
        QVERIFY(!shell.stateFile.read().value());  // the folder does not exist yet
        bool written = false;
        shell.stateFile.write(R"({"requests":[]})", [&written](const pendra::Result<>& done) { written = done.ok(); });
        // The write reports through its callback, so the file is read only after that has run;
        // reading earlier could still find nothing.
        QTRY_VERIFY(written);
        QCOMPARE(shell.stateFile.read().value().value_or(""), QString(R"({"requests":[]})"));
        QFile file(shell.stateFile.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 0xff is no valid byte in UTF-8, so the read must fail with a reason instead of returning
        // damaged text.
        file.write("\xff\xfe not utf-8");
        file.close();
        QCOMPARE(shell.stateFile.read().why(), QString("stream did not contain valid UTF-8"));
    }

private:
    // The registration's answer, once it came.
    static pendra::Result<QString> registered(support::ShellFixture& shell)
    {
        // Stays empty until the callback fills it, which tells "no answer yet" apart from an
        // answer that is a failure.
        std::optional<pendra::Result<QString>> answer;
        shell.desktop.registerUrlScheme([&answer](pendra::Result<QString> result) { answer = std::move(result); });
        // Handles events for up to 20 ms a pass, so the registration can make progress on this
        // thread. Only an answer ends the loop, so the callback must be called on failure as well;
        // if it already ran inside registerUrlScheme, the loop is skipped.
        while (!answer)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return *answer;
    }
};

// The work areas come from the platform's screens, so a GUI application is needed.
QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
