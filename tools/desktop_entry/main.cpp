// Prints the application's desktop entry for a program path: the installation writes it with the
// path the program is installed at.
#include <QCoreApplication>
#include <cstdio>

#include "build_config.h"
#include "desktop_entry.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <installed program path>\n", argv[0]);
        return 2;
    }
    const QByteArray text =
        pendra::shell::applicationEntryText(pendra::config::APP_ID, QString::fromLocal8Bit(argv[1])).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
