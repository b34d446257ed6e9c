/*
 * Builds the text of a freedesktop.org launcher file and picks its icon. DesktopEntryLines quotes
 * each Exec argument with DesktopExecArgument, joins them with spaces, and then applies the string
 * escaping of DesktopEntryEscape to the whole Exec value. DesktopEntryBytes turns the lines into
 * the file's bytes. DesktopShortcutIcon may first write the program's icon as "kitchora.png"
 * beside it, then leaves the choice to DesktopEntryIcon.
 */
#include "desktopentry.h"

#include "common/atomicfile.h"
#include "common/errors.h"
#include "common/icons.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

// A single pass over the characters; any other character, ";" included, is copied unchanged.
QString DesktopEntryEscape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Example: $HOME becomes "\$HOME" with its quotes, and 50% becomes "50%%".
QString DesktopExecArgument(const QString &argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
        case '\\':
            out += QLatin1Char('\\');
            out += c;
            break;
        case '%':
            out += QLatin1String("%%");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QStringList DesktopEntryLines(const QString &name, const QString &program, const QStringList &arguments,
                              const QString &icon)
{
    // The two escapings stack: an argument a\b becomes "a\\b" here, and DesktopEntryEscape then
    // doubles each backslash, so the Exec value holds four.
    QString exec = DesktopExecArgument(program);
    for (const QString &a : arguments)
        exec += QLatin1Char(' ') + DesktopExecArgument(a);
    return {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Version=1.4"),
        QStringLiteral("Name=") + DesktopEntryEscape(name),
        QStringLiteral("Name[ja]=キッチョラ"),
        QStringLiteral("Comment=レシピノート"),
        QStringLiteral("Exec=") + DesktopEntryEscape(exec),
        QStringLiteral("Path=") + DesktopEntryEscape(QFileInfo(program).absolutePath()),
        QStringLiteral("Icon=") + DesktopEntryEscape(icon),
        QStringLiteral("Terminal=false"),
    };
}

// Every line, the last one included, ends with a line feed. An empty list gives empty bytes.
QByteArray DesktopEntryBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += line.toUtf8() + '\n';
    return out;
}

QString DesktopEntryIcon(const QString &program)
{
    const QString beside = QDir(QFileInfo(program).absolutePath()).filePath(QStringLiteral("kitchora.png"));
    if (QFileInfo(beside).isFile())
        return beside;
    return QStringLiteral("kitchora");
}

QString DesktopShortcutIcon(const QString &program)
{
    const QString beside = QDir(QFileInfo(program).absolutePath()).filePath(QStringLiteral("kitchora.png"));
    // The file is drawn only when nothing exists at that path and its folder is writable, so an
    // existing file is never overwritten.
    if (!QFileInfo::exists(beside) && QFileInfo(QFileInfo(beside).absolutePath()).isWritable()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (Icons::appIcon(256).save(&buffer, "PNG")) {
            try {
                AtomicWrite(beside, png);
            } catch (const KitchoraError &) {
                // The desktop then shows the installed icon, if any.
            }
        }
    }
    // The full path only when the file now exists, so a failed draw or write falls back to the
    // icon's name.
    return DesktopEntryIcon(program);
}
