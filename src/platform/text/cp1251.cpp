/*
 * Converts between QString and cp1251 bytes through iconv, with UTF-8 as the form between them,
 * and checks bytes for well-formed UTF-8.
 */
#include "platform/text/cp1251.h"

#include <QStringDecoder>
#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace vessar::text {
namespace {

// A replacementWidth of 0 marks a UTF-8 source, where a bad character may span several bytes; any
// other value skips one byte. If iconv has no such conversion, the result is empty.
QByteArray convert(const char* to, const char* from, const QByteArray& in, char replacement, int replacementWidth)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    // A cp1251 byte needs at most 3 bytes in UTF-8, so the output cannot outgrow this buffer.
    out.resize(in.size() * 4 + 16);
    char* inp = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char* outp = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // Skip one unconvertible source character and write the replacement.
            int skip = 1;
            if (replacementWidth == 0) { // source is UTF-8: skip a whole sequence
                unsigned char c = static_cast<unsigned char>(*inp);
                // The lead byte gives the length: "Ω" (CE A9) skips 2 bytes and leaves one '?',
                // not two.
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                // A sequence cut off at the end must not take inLeft below zero, as it is
                // unsigned.
                if (static_cast<size_t>(skip) > inLeft) skip = static_cast<int>(inLeft);
            }
            inp += skip;
            inLeft -= static_cast<size_t>(skip);
            if (outLeft > 0) { *outp++ = replacement; --outLeft; }
        } else {
            break;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

} // namespace

QByteArray toCp1251(const QString& s)
{
    return convert("CP1251", "UTF-8", s.toUtf8(), '?', 0);
}

QString fromCp1251(const QByteArray& b)
{
    return QString::fromUtf8(convert("UTF-8", "CP1251", b, '?', 1));
}

bool isValidUtf8(const QByteArray& b)
{
    // decode() is lazy: hasError() means something only after the conversion to QString has run.
    // Stateless makes a sequence cut short at the end count as an error.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(dec.decode(b));
    return !dec.hasError();
}

} // namespace vessar::text
