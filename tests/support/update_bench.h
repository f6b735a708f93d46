#pragma once
// An updatable installation in a temporary folder, key pairs made with the real minisign tool, and
// packages (tars written with libarchive, hostile ones included).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "package_install.h"

namespace support {

// A minisign key pair made for the run.
struct Signer {
    QTemporaryDir dir;

    Signer()
    {
        QProcess minisign;
        minisign.start("minisign", {"-G", "-W", "-p", dir.filePath("key.pub"), "-s", dir.filePath("key.sec")});
        minisign.closeWriteChannel();
        if (!minisign.waitForFinished(30000) || minisign.exitCode() != 0)
            qFatal("minisign -G failed: %s", minisign.readAllStandardError().constData());
    }
    // As the build settings hold it: Base64 of the public-key file's text.
    QByteArray publicKeyBase64() const
    {
        QFile file(dir.filePath("key.pub"));
        file.open(QIODevice::ReadOnly);
        return file.readAll().toBase64();
    }
    // The ".minisig" text of the data.
    QByteArray signatureText(const QByteArray& data, bool legacy = false, const QString& comment = "Pendra 9.9.9") const
    {
        QFile file(dir.filePath("package"));
        file.open(QIODevice::WriteOnly);
        file.write(data);
        file.close();
        QFile::remove(dir.filePath("package.minisig"));
        QProcess minisign;
        QStringList args = {"-S", "-s", dir.filePath("key.sec"), "-m", dir.filePath("package"), "-t", comment};
        if (legacy)
            args.prepend("-l");
        minisign.start("minisign", args);
        if (!minisign.waitForFinished(30000) || minisign.exitCode() != 0)
            qFatal("minisign -S failed: %s", minisign.readAllStandardError().constData());
        QFile signature(dir.filePath("package.minisig"));
        signature.open(QIODevice::ReadOnly);
        return signature.readAll();
    }
};

struct TarEntry {
    QString path;
    char type = 'f';  // f file, d folder, l symbolic link, h hard link, c character device
    QByteArray content = {};
    QString target = {};  // of a link
    int mode = 0644;
};

// A gzip-compressed tar of the entries, written exactly as given (no checks: hostile ones too).
inline QByteArray tarOf(const std::vector<TarEntry>& entries)
{
    qsizetype total = 1 << 16;
    for (const TarEntry& e : entries)
        total += e.content.size() + 1024;
    QByteArray out(total, '\0');
    size_t used = 0;
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_memory(writer, out.data(), size_t(out.size()), &used);
    for (const TarEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        const QByteArray path = e.path.toUtf8();
        archive_entry_set_pathname(entry, path.constData());
        archive_entry_set_perm(entry, mode_t(e.mode));
        const QByteArray target = e.target.toUtf8();
        switch (e.type) {
        case 'd': archive_entry_set_filetype(entry, AE_IFDIR); break;
        case 'l':
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, target.constData());
            break;
        case 'h':
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, target.constData());
            break;
        case 'c':
            archive_entry_set_filetype(entry, AE_IFCHR);
            archive_entry_set_rdev(entry, makedev(1, 3));
            break;
        default: archive_entry_set_filetype(entry, AE_IFREG); archive_entry_set_size(entry, e.content.size());
        }
        archive_write_header(writer, entry);
        if (e.type == 'f')
            archive_write_data(writer, e.content.constData(), size_t(e.content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    out.resize(qsizetype(used));
    return out;
}

// A version's folder as a package holds it: the program (which names itself with its version) and
// a data file.
inline QByteArray versionPackage(const QByteArray& program = "#!/bin/sh\necho 'Pendra 9.9.9'\n")
{
    return tarOf({{"bin", 'd', {}, {}, 0755},
                  {"bin/pendra", 'f', program, {}, 0755},
                  {"share/doc/pendra/NEWS", 'f', "9.9.9\n"}});
}

// The package as a file, as the updater hands it to the installer.
inline QString packageFile(const QByteArray& package)
{
    static QTemporaryDir dir;
    static int made = 0;
    const QString path = dir.filePath(QStringLiteral("package-%1.tar.gz").arg(++made));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(package);
    return path;
}

// An updatable installation of one version (2.5.1 unless given) under <dir>/lib/pendra.
struct Installation {
    QTemporaryDir dir;
    pendra::shell::InstallLayout layout;

    // `program`: the file that runs as that version (a copy); a small script when empty.
    explicit Installation(const QString& program = {}, const QString& version = "2.5.1")
        : layout{dir.filePath("lib/pendra"), version, "bin/pendra"}
    {
        const QString bin = layout.versionFolder(version) + "/bin";
        QDir().mkpath(bin);
        if (program.isEmpty()) {
            QFile file(bin + "/pendra");
            file.open(QIODevice::WriteOnly);
            file.write("#!/bin/sh\necho old\n");
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            QFile::copy(program, bin + "/pendra");
        }
        QFile::link(version, layout.root + "/current");
    }
    QString current() const { return QFile::symLinkTarget(layout.root + "/current").section('/', -1); }
    // The folders and files under the root, for comparing before and after.
    QStringList listing() const
    {
        QStringList names;
        QDirIterator it(layout.root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next().mid(layout.root.size() + 1);
        names.sort();
        return names;
    }
};

}  // namespace support
