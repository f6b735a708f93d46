/*
 * Builds the text of desktop entries and reads values back from such text. A program path passes
 * through two layers on its way into an Exec value, first the quoting of the argument and then the
 * escapes of a string value, and reading it back undoes them in the opposite order. The lookup by
 * group and key works on trimmed lines and leaves values escaped, so an Exec value it finds can go
 * on to desktopExecProgramOf as it is.
 */
#include "desktop_entry.h"

#include <QStringList>

namespace pendra::shell {
namespace {

// Characters that make an Exec argument need quotes.
bool needsQuotes(const QString& path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : path)
        if (reserved.contains(c))
            return true;
    // An empty path is quoted as well, or the argument would vanish from the line.
    return path.isEmpty();
}

// The escapes of a string value, applied after the quoting.
QString escapedString(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

QString unescapedString(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == 'n'   ? QChar('\n')
               : next == 't' ? QChar('\t')
               : next == 'r' ? QChar('\r')
               : next == 's' ? QChar(' ')
                             : next;
    }
    return out;
}

}  // namespace

QString desktopExecProgram(const QString& path)
{
    QString word = path;
    if (needsQuotes(path)) {
        word.clear();
        for (const QChar c : path) {
            // These four keep a special meaning inside double quotes. The string escapes then
            // double the added backslash: a$b becomes "a\$b" here and is written as "a\\$b".
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                word += '\\';
            word += c;
        }
        word = '"' + word + '"';
    }
    // A single % would start a field code such as %u.
    return escapedString(word).replace("%", "%%");
}

QString desktopExecProgramOf(const QString& execValue)
{
    const QString value = unescapedString(execValue);
    QString program;
    if (!value.startsWith('"')) {
        // Unquoted, the program ends at the first space; desktopExecProgram quotes a path that
        // contains one.
        program = value.section(' ', 0, 0);
    } else {
        qsizetype i = 1;
        for (; i < value.size() && value[i] != '"'; ++i) {
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the program.
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            program += value[i];
        }
        if (i == value.size())
            return {};  // no closing quote
    }
    return program.replace("%%", "%");
}

QString applicationEntryText(const QString& appId, const QString& executable)
{
    // One arg() call fills all the places in a single pass, so a "%1" inside the path is not
    // replaced in turn.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Pendra\n"
               "GenericName=Sledování času\n"
               "Comment=Nezalogovaný čas na požadavcích, rozdělený po dnech\n"
               "Exec=%1 %u\n"
               "Icon=%2\n"
               "Terminal=false\n"
               "Categories=Office;ProjectManagement;\n"
               "Keywords=čas;výkaz;požadavek;time;tracking;\n"
               "MimeType=%3;\n"
               "StartupWMClass=%4\n"
               "StartupNotify=false\n"
               "Actions=add;send;toggle-pause;\n"
               "\n"
               "[Desktop Action add]\n"
               "Name=Přidat požadavek\n"
               "Exec=%1 --add\n"
               "\n"
               "[Desktop Action send]\n"
               "Name=Odeslat čas\n"
               "Exec=%1 --send\n"
               "\n"
               "[Desktop Action toggle-pause]\n"
               "Name=Pozastavit / pokračovat\n"
               "Exec=%1 --toggle-pause\n")
        .arg(desktopExecProgram(executable), appId, URL_SCHEME_MIME_TYPE, WINDOW_CLASS);
}

QString autostartEntryText(const QString& appId, const QString& executable)
{
    return "[Desktop Entry]\nType=Application\nName=Pendra\nComment=Sledování času\nExec=" +
           desktopExecProgram(executable) + "\nIcon=" + appId + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

QString desktopFileValue(const QString& text, const QString& group, const QString& key)
{
    bool inGroup = false;
    for (const QString& raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            // The whole header has to match, which keeps the Name of an action group apart from
            // the application's.
            inGroup = line == '[' + group + ']';
            continue;
        }
        if (!inGroup || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

}  // namespace pendra::shell
