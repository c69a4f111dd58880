/*
 * Reads a finished .xlsx file back from disk and reports the first fault found as a short text, an
 * empty string meaning none. CheckWorkbookFile takes the member list from the zip's central
 * directory, then unpacks the members one after another, comparing each size and checksum with
 * that list. The unpacked pieces of XML parts go straight into a PartScan, so neither a packed nor
 * an unpacked part is held whole in memory. Rows counted in the worksheet parts are compared at
 * the end with the numbers the caller gives.
 */
#include "platform/xlsx/workbookcheck.h"

#ifdef VESSAR_HAVE_XLSXWRITER
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

namespace vessar::xlsx {

namespace {

// One entry of the central directory. Sizes and offset are 64 bits wide because a zip64 extra
// field may replace the 32-bit values; local is the file position of the member's local header,
// not of its data.
struct Member {
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    quint64 packed = 0, size = 0, local = 0;
};

// Zip numbers are stored lowest byte first, so the loop starts at the highest: bytes 34 12 (hex)
// give 0x12, then 0x1234. The cast to quint8 keeps bytes from 0x80 up from being sign-extended
// into the upper bits. Up to 8 bytes fit.
quint64 le(const char* p, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(p[i]);
    return v;
}

bool readAt(QFile& f, quint64 at, qint64 n, QByteArray& out)
{
    if (!f.seek(qint64(at)))
        return false;
    out = f.read(n);
    // At the end of the file read() hands back fewer bytes instead of failing, so the length
    // decides.
    return out.size() == n;
}

// The members of the zip file as its central directory lists them (zip64 fields read where the
// 32-bit ones are full).
QString directory(QFile& f, std::vector<Member>& members)
{
    const qint64 size = f.size();
    // The end record has 22 fixed bytes and may be followed by a comment of at most 65535, so it
    // must begin within this tail. The search runs backwards to find the last signature; without a
    // comment that is at size - 22.
    const qint64 tail = std::min<qint64>(size, 22 + 65535);
    QByteArray end;
    if (size < 22 || !readAt(f, quint64(size - tail), tail, end))
        return QStringLiteral("no end of the zip directory");
    const qsizetype eocd = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > end.size())
        return QStringLiteral("no end of the zip directory");
    quint64 count = le(end.constData() + eocd + 10, 2);
    quint64 dirSize = le(end.constData() + eocd + 12, 4);
    quint64 dirAt = le(end.constData() + eocd + 16, 4);
    // A zip64 file has a 20-byte locator directly before the end record; its bytes 8 to 15 give
    // the position of the zip64 end record, whose 64-bit count, size and offset then replace all
    // three read above.
    if (eocd >= 20 && end.mid(eocd - 20, 4) == QByteArray("PK\x06\x07", 4)) {
        QByteArray z64;
        if (!readAt(f, le(end.constData() + eocd - 20 + 8, 8), 56, z64) || !z64.startsWith(QByteArray("PK\x06\x06", 4)))
            return QStringLiteral("no zip64 end of the directory");
        count = le(z64.constData() + 32, 8);
        dirSize = le(z64.constData() + 40, 8);
        dirAt = le(z64.constData() + 48, 8);
    }
    QByteArray dir;
    // The size is compared with the file's before it is used as a read length, so a damaged value
    // cannot ask for a huge buffer.
    if (dirSize > quint64(size) || !readAt(f, dirAt, qint64(dirSize), dir))
        return QStringLiteral("the zip directory is cut");
    qsizetype at = 0;
    for (quint64 i = 0; i < count; ++i) {
        if (at + 46 > dir.size() || !dir.mid(at, 4).startsWith(QByteArray("PK\x01\x02", 4)))
            return QStringLiteral("zip directory entry %1 is damaged").arg(i);
        const char* h = dir.constData() + at;
        Member m;
        m.method = quint16(le(h + 10, 2));
        m.crc = quint32(le(h + 16, 4));
        m.packed = le(h + 20, 4);
        m.size = le(h + 24, 4);
        m.local = le(h + 42, 4);
        const qsizetype nameLen = qsizetype(le(h + 28, 2)), extraLen = qsizetype(le(h + 30, 2)), commentLen = qsizetype(le(h + 32, 2));
        // The three variable parts follow the 46 fixed bytes. An entry named xl/workbook.xml (15
        // bytes) with no extra field or comment takes 61 bytes, and the next one starts there.
        if (at + 46 + nameLen + extraLen + commentLen > dir.size())
            return QStringLiteral("zip directory entry %1 is damaged").arg(i);
        m.name = dir.mid(at + 46, nameLen);
        // The zip64 extra field holds, in this order, the 64-bit values of the full fields.
        for (qsizetype x = at + 46 + nameLen; x + 4 <= at + 46 + nameLen + extraLen;) {
            const quint64 id = le(dir.constData() + x, 2), len = le(dir.constData() + x + 2, 2);
            if (id == 1) {
                const char* v = dir.constData() + x + 4;
                const char* vEnd = v + len;
                // Only fields holding 0xFFFFFFFF have a value here, so v advances only when one is
                // taken. With a full size but an ordinary packed size, the first 8 bytes go to
                // size and packed stays as it was.
                for (quint64* field : {&m.size, &m.packed, &m.local})
                    if (*field == 0xFFFFFFFFu && v + 8 <= vEnd) {
                        *field = le(v, 8);
                        v += 8;
                    }
            }
            x += 4 + qsizetype(len);
        }
        members.push_back(std::move(m));
        at += 46 + nameLen + extraLen + commentLen;
    }
    if (members.empty())
        return QStringLiteral("the zip directory is empty");
    return {};
}

// Unpacks one member, handing its data to `chunk` piece by piece, and checks its size and checksum.
QString unpack(QFile& f, const Member& m, const std::function<void(const char*, qsizetype)>& chunk)
{
    QByteArray local;
    if (!readAt(f, m.local, 30, local) || !local.startsWith(QByteArray("PK\x03\x04", 4)))
        return QStringLiteral("no local header");
    // Name and extra lengths are taken from the local header itself, since its extra field may
    // differ in length from the one in the central directory.
    if (!f.seek(qint64(m.local + 30 + le(local.constData() + 26, 2) + le(local.constData() + 28, 2))))
        return QStringLiteral("data out of the file");
    if (m.method != 0 && m.method != Z_DEFLATED)
        return QStringLiteral("packed by method %1").arg(m.method);
    z_stream z{};
    // Negative window bits mean a raw deflate stream: zip members carry no zlib header or trailer.
    if (m.method == Z_DEFLATED && inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return QStringLiteral("no memory to unpack");
    constexpr qint64 kChunk = 1 << 16;
    std::vector<char> in(kChunk), out(kChunk);
    uLong crc = crc32(0, nullptr, 0);
    quint64 left = m.packed, size = 0;
    int rc = Z_OK;
    QString why;
    while (left > 0 && why.isEmpty()) {
        // Never reads beyond the packed size, so the next member's bytes are not taken for this
        // one's.
        const qint64 n = f.read(in.data(), std::min<qint64>(kChunk, qint64(left)));
        if (n <= 0) {
            why = QStringLiteral("data cut");
            break;
        }
        left -= quint64(n);
        if (m.method == 0) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(in.data()), uInt(n));
            size += quint64(n);
            chunk(in.data(), n);
            continue;
        }
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(kChunk);
            rc = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible, as when the last round filled
            // the output exactly and no input is left. That round yields 0 bytes and ends the
            // inner loop.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                why = QStringLiteral("not unpacked (%1)").arg(rc);
                break;
            }
            const qsizetype got = qsizetype(kChunk - z.avail_out);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), uInt(got));
            size += quint64(got);
            if (got > 0)
                chunk(out.data(), got);
        } while (rc != Z_STREAM_END && z.avail_out == 0);
        // The stream must end exactly with the packed data; this also stops inflate from being
        // called again after its end.
        if (rc == Z_STREAM_END && (left > 0 || z.avail_in > 0))
            why = QStringLiteral("data after the end of its stream");
    }
    if (m.method == Z_DEFLATED) {
        // Faults above leave the loops by break, not return, so the inflate state is released on
        // every path once it was set up.
        inflateEnd(&z);
        // Input used up without the end mark. A deflated member with a packed size of 0 ends here
        // too, as rc is still Z_OK.
        if (why.isEmpty() && rc != Z_STREAM_END)
            why = QStringLiteral("stream cut");
    }
    if (why.isEmpty() && size != m.size)
        why = QStringLiteral("%1 bytes instead of %2").arg(size).arg(m.size);
    if (why.isEmpty() && crc != m.crc)
        why = QStringLiteral("checksum differs");
    return why;
}

// Reads an XML part as it is unpacked, chunk by chunk, for what the library writes: elements that
// open and close in order (names compared), one root that ends the part, and the rows of a sheet.
// The library escapes '<' and '>' in texts and attribute values, so a '<' always opens a tag and a
// '>' always ends one: the tags are found with memchr at the speed of memory, where a general XML
// reader would take several times the export's own time on a large sheet. A part cut anywhere (the
// fault this check is for) leaves an element open, a row short or the root unended.
class PartScan
{
public:
    // A chunk may end anywhere, even within a name, so the state lives in members: "<ro" then
    // "w/>" gives the name "ro" first, then "row". After a fault the remaining data is ignored and
    // the first reason stays.
    void feed(const char* p, qsizetype n)
    {
        const char* const end = p + n;
        while (p < end && m_why.isEmpty()) {
            if (!m_inTag) {
                const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
                if (!lt) {
                    textSeen(p, end);
                    return;
                }
                textSeen(p, lt);
                p = lt + 1;
                m_inTag = true;
                m_name.clear();
                m_nameDone = false;
                m_prev = 0;
                continue;
            }
            if (!m_nameDone) {
                while (p < end && !isNameEnd(*p, m_name.empty()))
                    m_name.push_back(*p++);
                if (p == end)
                    return;
                m_nameDone = true;
            }
            const char* gt = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
            if (!gt) {
                // Keeps the last character seen of the tag: if the chunk ends in "/" and the next
                // one starts with ">", the tag is still known as self-closed.
                m_prev = end[-1];
                return;
            }
            if (gt > p)
                m_prev = gt[-1];
            p = gt + 1;
            m_inTag = false;
            tagEnded(m_prev == '/');
        }
    }

    // What is wrong with the part as a whole (empty when it is whole); `rows`: its row elements.
    QString finish(qint64& rows) const
    {
        rows = m_rows;
        if (!m_why.isEmpty())
            return m_why;
        if (m_inTag)
            return QStringLiteral("cut inside a tag");
        if (!m_open.empty())
            return QStringLiteral("element <%1> not closed").arg(QString::fromStdString(m_open.back()));
        if (!m_rootEnded)
            return QStringLiteral("no root element");
        return {};
    }

private:
    static bool isNameEnd(char c, bool first)
    {
        // A "/" in first place belongs to the name, so a closing tag is collected as "/row"; later
        // it ends the name, as in "<row/>".
        return c == ' ' || c == '>' || c == '\t' || c == '\n' || c == '\r' || (c == '/' && !first);
    }

    void textSeen(const char* from, const char* to)
    {
        if (!m_rootEnded)
            return;
        for (; from < to; ++from)
            if (*from != ' ' && *from != '\n' && *from != '\r' && *from != '\t') {
                m_why = QStringLiteral("text after the root element");
                return;
            }
    }

    void tagEnded(bool selfClosed)
    {
        if (m_name.empty()) {
            m_why = QStringLiteral("a tag without a name");
            return;
        }
        const char first = m_name.front();
        // Comes before the root check, so a comment after the root element is accepted.
        if (first == '?' || first == '!')
            return; // declaration, comment
        if (m_rootEnded) {
            m_why = QStringLiteral("an element after the root element");
            return;
        }
        if (first == '/') {
            // Compares the innermost open name with the collected one from its second character
            // on, skipping the "/".
            if (m_open.empty() || m_open.back().compare(0, std::string::npos, m_name, 1, std::string::npos) != 0) {
                m_why = QStringLiteral("</%1> closes no open element").arg(QString::fromStdString(m_name.substr(1)));
                return;
            }
            m_open.pop_back();
            m_rootEnded = m_open.empty();
            return;
        }
        // Closing tags have returned by now, so a row counts once, whether it is self-closed or
        // has cells.
        if (m_name == "row")
            ++m_rows;
        // A self-closed element is never pushed; with nothing open it is itself the root and ends
        // the part.
        if (selfClosed)
            m_rootEnded = m_open.empty();
        else
            m_open.push_back(m_name);
    }

    std::vector<std::string> m_open;
    std::string m_name;
    QString m_why;
    qint64 m_rows = 0;
    char m_prev = 0;
    bool m_inTag = false, m_nameDone = false, m_rootEnded = false;
};

} // namespace

// Keys of rowsOfSheet are sheet indexes from 0, while part names count from 1: sheet3.xml is index
// 2. Row counts must match exactly; a sheet in the file without a key is not compared.
QString CheckWorkbookFile(const QString& path, const std::map<int, qint64>& rowsOfSheet)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("not readable: ") + f.errorString();
    std::vector<Member> members;
    if (QString why = directory(f, members); !why.isEmpty())
        return why;
    static const QRegularExpression sheetPart(QStringLiteral("^xl/worksheets/sheet(\\d+)\\.xml$"));
    std::map<int, qint64> rowsFound;
    for (const Member& m : members) {
        const QString name = QString::fromUtf8(m.name);
        const bool xml = name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"));
        const QRegularExpressionMatch sheet = sheetPart.match(name);
        PartScan scan;
        // Members that are not XML are unpacked as well, for their size and checksum.
        const QString why = unpack(f, m, [&](const char* data, qsizetype n) {
            if (xml)
                scan.feed(data, n);
        });
        // Reported ahead of the scan's result: data that breaks off would leave an element open
        // too, and the packing fault is the cause.
        if (!why.isEmpty())
            return name + QStringLiteral(": ") + why;
        qint64 rows = 0;
        if (xml)
            if (const QString bad = scan.finish(rows); !bad.isEmpty())
                return name + QStringLiteral(": not well-formed XML: ") + bad;
        if (sheet.hasMatch())
            rowsFound[sheet.captured(1).toInt() - 1] = rows;
    }
    for (const auto& [index, rows] : rowsOfSheet) {
        const auto found = rowsFound.find(index);
        if (found == rowsFound.end())
            return QStringLiteral("sheet %1 missing").arg(index + 1);
        if (found->second != rows)
            return QStringLiteral("sheet %1 holds %2 rows of %3 written").arg(index + 1).arg(found->second).arg(rows);
    }
    return {};
}

} // namespace vessar::xlsx
#endif
