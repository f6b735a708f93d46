#pragma once
// The tests' program (support/pendra_testbed.cpp) in a home, talking to the fake servers.

#include "fake_servers.h"
#include "process_home.h"

namespace support {

// What it opens in "the browser" is written to a file of the home (see `openedIn`).
inline void talkingTo(Home& home, const TestTls& tls, const FakeGoogle& google, const FakeKvarn& kvarn)
{
    home.program = PENDRA_TESTBED;
    home.env.insert("PENDRA_TESTBED_SERVER", kvarn.origin());
    home.env.insert("PENDRA_TESTBED_GOOGLE", google.origin());
    home.env.insert("PENDRA_TESTBED_CLIENT_ID", google.clientId);
    home.env.insert("PENDRA_TESTBED_CLIENT_SECRET", google.clientSecret);
    home.env.insert("PENDRA_TESTBED_DOMAIN", google.domain);
    home.env.insert("PENDRA_TESTBED_CA_FILE", tls.authorityFile());
    home.env.insert("PATH", QStringLiteral(PENDRA_TEST_SUPPORT) + ":" + home.env.value("PATH"));
    home.env.insert("PENDRA_TEST_OPENED", home.dir.path() + "/opened.txt");
}

// The addresses the program has opened with the desktop's default handler, in order.
inline QStringList openedIn(const Home& home)
{
    QFile file(home.dir.path() + "/opened.txt");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

}  // namespace support
