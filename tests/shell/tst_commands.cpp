/*
 * Tests the shell's commands from the outside: each test builds its own ShellFixture, calls
 * commands by name with JSON arguments and compares the JSON value or the error text. Effects are
 * then looked up where they land, in the fixture's list of opened links, its count of quits, or
 * the files under its temporary folder. As the fixture is new for each test and each data row, no
 * state carries over between them.
 */
#include <QFile>
#include <QtTest/QtTest>

#include "core_support.h"
#include "shell_fixture.h"

using pendra::Json;

class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void everyShellCommandIsThere()
    {
        support::ShellFixture shell;
        // The comparison with names() is by position as well, so a new command goes into its
        // alphabetical place here, not at the end.
        const QStringList expected = {"autostart_disable",
                                      "autostart_enable",
                                      "autostart_is_enabled",
                                      "hide_add",
                                      "hide_finish",
                                      "hide_panel",
                                      "hide_send",
                                      "hide_settings",
                                      "hide_update",
                                      "is_url_scheme_registered",
                                      "monitor_work_area",
                                      "open_external",
                                      "open_log",
                                      "open_request",
                                      "primary_work_area",
                                      "quit_app",
                                      "register_url_scheme",
                                      "show_add",
                                      "show_error_dialog",
                                      "show_finish",
                                      "show_main",
                                      "show_panel",
                                      "show_send",
                                      "show_settings",
                                      "show_update",
                                      "state_file_read",
                                      "state_file_write"};
        QCOMPARE(shell.commands.names(), expected);
        // These are called with the default empty object, so they must succeed without arguments,
        // and hide_send also when its window was not shown before.
        for (const char* name : {"show_panel", "hide_send", "show_main", "is_url_scheme_registered"})
            QVERIFY(shell.call(name).succeeded());
    }

    // Each row is a command's name, its arguments as JSON text and the exact error. The texts are
    // compared whole, so a change of wording in the command table has to be made here too.
    void badCallsFailAndDoNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown") << "explode"
                                 << "{}"
                                 << "unknown command `explode`";
        QTest::newRow("case matters") << "Show_Panel"
                                      << "{}"
                                      << "unknown command `Show_Panel`";
        // x is given and valid, so the error must name the argument that is missing and not the
        // first one.
        QTest::newRow("missing y") << "monitor_work_area"
                                   << R"({"x":1})"
                                   << "command monitor_work_area: missing required argument `y`";
        QTest::newRow("x as text")
            << "monitor_work_area"
            << R"({"x":"1","y":2})"
            << "command monitor_work_area: invalid argument `x`: expected an integer within 32 bits";
        // 4294967296 is 2 to the power of 32, one more than the largest unsigned 32-bit number.
        // Cut down to 32 bits it would become 0, a valid coordinate, so it must be refused
        // instead.
        QTest::newRow("x beyond 32 bits")
            << "monitor_work_area"
            << R"({"x":4294967296,"y":2})"
            << "command monitor_work_area: invalid argument `x`: expected an integer within 32 bits";
        // A fraction is refused rather than rounded: 1.5 must not quietly become 1 or 2.
        QTest::newRow("x fractional")
            << "monitor_work_area"
            << R"({"x":1.5,"y":2})"
            << "command monitor_work_area: invalid argument `x`: expected an integer within 32 bits";
        QTest::newRow("tno missing") << "open_request"
                                     << "{}"
                                     << "command open_request: missing required argument `tno`";
        QTest::newRow("message missing") << "show_error_dialog"
                                         << R"({"title":"T"})"
                                         << "command show_error_dialog: missing required argument `message`";
        QTest::newRow("json as number") << "state_file_write"
                                        << R"({"json":5})"
                                        << "command state_file_write: invalid argument `json`: expected a string";
        // An array has no named members, so it gets the same error as an object without url,
        // although the link is there as an element.
        QTest::newRow("args not an object") << "open_external"
                                            << R"(["https://x"])"
                                            << "command open_external: missing required argument `url`";
    }
    void badCallsFailAndDoNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(QString, error);
        support::ShellFixture shell;
        const auto result = shell.call(name, Json::parse(args.toStdString()));
        QCOMPARE(result.error.value_or("(succeeded)"), error);
        QVERIFY(shell.opened.isEmpty());
        QVERIFY(!QFile::exists(shell.stateFile.path()));
        // The log file may or may not have been created by now; what counts is that the refused
        // call wrote nothing to it.
        QVERIFY(!QFile::exists(shell.log.filePath()) || QFile(shell.log.filePath()).size() == 0);
    }

    // "pendra:" links reach this program only when the desktop's default handler starts it.
    void theUrlSchemePointsAtThisProgram()
    {
        support::ShellFixture shell;
        const QString home = shell.home.path();
        QCOMPARE(shell.call("is_url_scheme_registered").value, Json(false));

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
        // The first name in the list has no entry file, so the lookup must pass over
        // missing.desktop and settle on other.desktop, which is not this program.
        list.write("[Default Applications]\nx-scheme-handler/pendra=missing.desktop;other.desktop;\n");
        list.close();
        QCOMPARE(shell.call("is_url_scheme_registered").value, Json(false));

        // The answer on success is a text for the user, not null or true, and it is compared word
        // for word.
        QCOMPARE(shell.call("register_url_scheme").value, Json("Na tomto systému řeší schéma instalace aplikace."));
        // The system list still names other.desktop, so this holds only if the registration takes
        // precedence over it.
        QCOMPARE(shell.call("is_url_scheme_registered").value, Json(true));
        // The ending is doubled on purpose: the application's id is itself cz.pendra.desktop, and
        // the entry file adds .desktop to it.
        QFile entry(home + "/share/applications/cz.pendra.desktop.desktop");
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains("\nMimeType=x-scheme-handler/pendra;\n"));
        // The path is expected bare, without quotes, so the test program has to lie in a folder
        // whose path needs none.
        QVERIFY(text.contains("\nExec=" + QCoreApplication::applicationFilePath() + " %u\n"));
    }

    void aFailedRegistrationSaysWhy()
    {
        support::ShellFixture shell;
        QFile blocker(shell.home.path() + "/share");
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
        blocker.close();
        const auto result = shell.call("register_url_scheme");
        // Only the fixed start is compared; the reason after the colon is left open. The check of
        // result.error comes first, as the text may be read only when there is one.
        QVERIFY(result.error && result.error->startsWith("Protokol pendra:// se nepodařilo zaregistrovat: "));
        QCOMPARE(shell.call("is_url_scheme_registered").value, Json(false));
    }

    // Checks that the three commands act on the same entry: each change must be seen by the next
    // autostart_is_enabled. What the entry holds is left to AutostartTest.
    void autostartCommands()
    {
        support::ShellFixture shell;
        QCOMPARE(shell.call("autostart_is_enabled").value, Json(false));
        QVERIFY(shell.call("autostart_enable").succeeded());
        QCOMPARE(shell.call("autostart_is_enabled").value, Json(true));
        QVERIFY(shell.call("autostart_disable").succeeded());
        QCOMPARE(shell.call("autostart_is_enabled").value, Json(false));
    }

    void smallCommands()
    {
        support::ShellFixture shell;

        // The ticket number is passed exactly as given: not lower-cased as a host, not refused with a blank.
        QVERIFY(shell.call("open_request", {{"tno", "T123"}}).value.is_null());
        QVERIFY(shell.call("open_request", {{"tno", ""}}).succeeded());
        QVERIFY(shell.call("open_request", {{"tno", "t 12/Ž"}}).succeeded());
        QVERIFY(shell.call("open_external", {{"url", "https://example.invalid/a?b=1"}}).succeeded());
        // From here on the fixture's opener still notes the link but answers false. That is why
        // the mailto link is in the list below although opening it failed.
        shell.openSucceeds = false;
        QVERIFY(shell.call("open_external", {{"url", "mailto:x@example.invalid"}}).succeeded());  // failures dropped
        QCOMPARE(shell.opened, (QStringList{"kvarn://T123", "kvarn://", "kvarn://t 12/Ž",
                                            "https://example.invalid/a?b=1", "mailto:x@example.invalid"}));

        QVERIFY(shell.call("quit_app").value.is_null());
        // Waits for the count instead of reading it at once, so the quit may come after the
        // command has answered.
        QTRY_COMPARE(shell.quits, 1);
    }

    void errorDialogWritesAWarning()
    {
        support::ShellFixture shell;
        // An empty title leaves nothing between the level and the colon, so the line must end with
        // "[WARN] : Zpráva".
        QVERIFY(shell.call("show_error_dialog", {{"title", ""}, {"message", "Zpráva"}}).succeeded());
        QVERIFY(shell.call("show_error_dialog", {{"title", "Pendra — obnova dat"}, {"message", "a\n\nb"}}).succeeded());
        QFile file(shell.log.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QVERIFY2(lines[0].endsWith("][pendra][WARN] : Zpráva"), qPrintable(lines[0]));
        // One record, one line: the message's line breaks are written as escapes.
        QVERIFY2(lines[1].endsWith("][pendra][WARN] Pendra — obnova dat: a\\n\\nb"), qPrintable(lines[1]));
    }

    void openLogOpensTheFolderUntilTheFileExists()
    {
        support::ShellFixture shell;
        QVERIFY(shell.call("open_log").succeeded());
        // Nothing has been logged yet, so there is no file to show and the folder is opened
        // instead.
        QCOMPARE(shell.opened.last(), shell.logDir);
        QVERIFY(QDir(shell.logDir).exists());
        // The first record creates the file, and from then on open_log must choose it over the
        // folder.
        shell.log.info("first line");
        QVERIFY(shell.call("open_log").succeeded());
        QCOMPARE(shell.opened.last(), shell.logDir + "/Pendra.log");
        shell.openSucceeds = false;
        // Unlike open_external, this command passes a failed opening on as an error, with the path
        // it tried.
        QCOMPARE(shell.call("open_log").error.value_or(""), "cannot open " + shell.logDir + "/Pendra.log");
    }

    // The rows expect two screens side by side: 1440 by 900 at 0,0 and 1280 by 1024 at 1440,0. An
    // area is written as left, top, width and height, and the test needs a platform set up with
    // just these screens.
    void workAreasComeFromTheScreens_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("area");
        QTest::newRow("first screen") << 10 << 10 << "[0,0,1440,900]";
        // The edges are half open: column 1439 and row 899 are the last of the first screen, and
        // column 1440 already belongs to the second.
        QTest::newRow("last pixel of first") << 1439 << 899 << "[0,0,1440,900]";
        QTest::newRow("second screen") << 1440 << 500 << "[1440,0,1280,1024]";
        QTest::newRow("no screen") << -5 << 10 << "[0,0,0,0]";
        // The second screen covers rows 0 to 1023, so row 1024 is just outside. A point on no
        // screen gives four zeros, not the nearest or the primary screen.
        QTest::newRow("below second") << 2000 << 1024 << "[0,0,0,0]";
    }
    void workAreasComeFromTheScreens()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, area);
        support::ShellFixture shell;
        QCOMPARE(shell.call("monitor_work_area", {{"x", x}, {"y", y}}).value.dump(), area.toStdString());
        QCOMPARE(shell.call("primary_work_area").value.dump(), std::string("[0,0,1440,900]"));
    }

    void stateFileCommands()
    {
        support::ShellFixture shell;
        QVERIFY(shell.call("state_file_read").value.is_null());  // the folder does not exist yet
        QVERIFY(shell.call("state_file_write", {{"json", R"({"requests":[]})"}}).value.is_null());
        // The state travels as text: this Json is a string holding the JSON source, not a parsed
        // object, so the content must come back character for character.
        QCOMPARE(shell.call("state_file_read").value, Json(R"({"requests":[]})"));
        QFile file(shell.stateFile.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes 0xff and 0xfe cannot occur in UTF-8. Such a file must give an error, so that
        // it is not mistaken for the null of a missing one.
        file.write("\xff\xfe not utf-8");
        file.close();
        QCOMPARE(shell.call("state_file_read").error.value_or(""), QString("stream did not contain valid UTF-8"));
    }
};

// Windows and screens need a GUI application, so the guiless main of the autostart test would not
// do here.
QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
