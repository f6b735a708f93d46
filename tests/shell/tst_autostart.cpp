/*
 * Tests the autostart entry as a file on disk, and the quoting of a program's path in an Exec key.
 * The entries are made in temporary folders, so the user's own stay untouched, and the state is
 * checked both through isEnabled and by reading or writing the file directly. The quoting is
 * checked in both directions on the same pairs of path and Exec text.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "autostart.h"
#include "desktop_entry.h"

using pendra::shell::Autostart;

class AutostartTest : public QObject {
    Q_OBJECT
private slots:
    void enableAndDisable()
    {
        QTemporaryDir home;
        // The folder does not exist yet, so enable has to create it, and the blank in the
        // program's path forces the quotes expected below.
        Autostart autostart(home.path() + "/config/autostart", "cz.pendra.desktop", "/opt/My Apps/pendra");
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(autostart.disable().why(), QString());  // nothing to remove is fine
        QCOMPARE(autostart.enable().why(), QString());
        QVERIFY(autostart.isEnabled());
        QFile entry(autostart.entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\n"));
        QVERIFY(text.contains("\nExec=\"/opt/My Apps/pendra\"\n"));  // no arguments
        QCOMPARE(autostart.disable().why(), QString());
        QVERIFY(!autostart.isEnabled());
    }

    void failuresAreTexts()
    {
        QTemporaryDir home;
        // A plain file takes the name of the autostart folder, so the folder cannot be made and
        // enable must fail.
        QFile blocker(home.path() + "/autostart");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Autostart autostart(home.path() + "/autostart", "cz.pendra.desktop", "/usr/bin/pendra");
        QVERIFY(!autostart.enable().ok());
        QVERIFY(!autostart.isEnabled());
    }

    // The desktop reads an entry that is there but hidden or switched off as "off".
    void anEntrySwitchedOffIsOff_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("plain") << "" << true;
        QTest::newRow("hidden") << "Hidden=true\n" << false;
        QTest::newRow("not hidden") << "Hidden=false\n" << true;
        QTest::newRow("switched off") << "X-GNOME-Autostart-enabled=false\n" << false;
        // Hidden counts only inside [Desktop Entry]; here it follows the header of a second group,
        // so the entry stays on.
        QTest::newRow("another group") << "[Desktop Action x]\nHidden=true\n" << true;
    }
    void anEntrySwitchedOffIsOff()
    {
        QFETCH(QString, line);
        QFETCH(bool, enabled);
        QTemporaryDir home;
        Autostart autostart(home.path(), "cz.pendra.desktop", "/usr/bin/pendra");
        QFile entry(autostart.entryPath());
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nExec=/usr/bin/pendra\n" + line).toUtf8());
        entry.close();
        QCOMPARE(autostart.isEnabled(), enabled);
    }

    // The Exec key's program: bare when it can be, else quoted and escaped twice; read back the same.
    void execProgram_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/pendra"
                               << "/usr/bin/pendra";
        QTest::newRow("space") << "/opt/My Apps/pendra"
                               << "\"/opt/My Apps/pendra\"";
        QTest::newRow("specials") << "/a/$x`y\"z\\%"
                                  << "\"/a/\\\\$x\\\\`y\\\\\"z\\\\\\\\%%\"";
        QTest::newRow("percent only") << "/a/100%/pendra"
                                      << "/a/100%%/pendra";
        QTest::newRow("quote") << "/a/it's/pendra"
                               << "\"/a/it's/pendra\"";
    }
    void execProgram()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(pendra::shell::desktopExecProgram(path), exec);
        // The added %u is a field code that the reader must drop, while %% has to come back as one
        // percent sign.
        QCOMPARE(pendra::shell::desktopExecProgramOf(exec + " %u"), path);
    }
};

QTEST_GUILESS_MAIN(AutostartTest)
#include "tst_autostart.moc"
