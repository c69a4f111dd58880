/*
 * Looks up and stores key=value entries by treating the whole file as a list of lines. Reading and
 * writing share one loader and the same two line tests, so they agree on what counts as a header
 * or a key. A write changes or inserts only the lines it needs, carries the others over in their
 * order, and then replaces the file as a whole with CR LF line ends.
 */
#include "platform/text/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace vessar::text {

namespace {

QStringList readLines(const QString& path, bool* exists)
{
    QFile f(path);
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists)
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // A mark left in front would keep a header on the first line from starting with its bracket.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece. Without dropping it, each rewrite, which adds
    // its own final break, would lengthen the file by a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Sets name only when the line is a header; "[ Main ]" gives "Main".
bool isSection(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isKey(const QString& line, const QString& key, QString* value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    // Refuses both a line without "=" and one with nothing before it.
    if (eq <= 0)
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    // Only the first "=" divides, and the value keeps its blanks: "a=b=c" gives "b=c". The writer
    // passes null because it needs only the position.
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

} // namespace

QString iniRead(const QString& path, const QString& section, const QString& key, const QString& def)
{
    bool exists = false;
    const QStringList lines = readLines(path, &exists);
    bool inSection = false;
    for (const QString& line : lines) {
        QString name;
        if (isSection(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && isKey(line, key, &value))
            return value;
    }
    return def;
}

void iniWrite(const QString& path, const QString& section, const QString& key, const QString& value, bool ownerOnly)
{
    bool exists = false;
    QStringList lines = readLines(path, &exists);
    int sectionStart = -1, sectionEnd = -1, keyLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            // The section runs up to the next header of whatever name; sectionEnd stays -1 when
            // the section is the last one in the file.
            if (sectionStart >= 0 && sectionEnd < 0)
                sectionEnd = i;
            if (sectionStart < 0 && name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = i;
            continue;
        }
        if (sectionStart >= 0 && sectionEnd < 0 && keyLine < 0 && isKey(lines[i], key, nullptr))
            keyLine = i;
    }
    const QString entry = key + QLatin1Char('=') + value;
    if (keyLine >= 0) {
        lines[keyLine] = entry;
    } else if (sectionStart >= 0) {
        int at = sectionEnd < 0 ? static_cast<int>(lines.size()) : sectionEnd;
        // Steps back over blank lines so that the new key joins the others and the gap before the
        // next header stays. With the header at 0, a key at 1, a blank at 2 and the next header at
        // 3, the entry goes in at 2.
        while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    }
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // write leaves the old settings in place. An error in write also makes commit fail, which is
    // why only commit is checked.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw IniWriteError(path, f.errorString());
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // Narrowed before the commit, while the content still has its temporary name, and once more on
    // the final path afterwards.
    if (ownerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit())
        throw IniWriteError(path, f.errorString());
    if (ownerOnly)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace vessar::text
