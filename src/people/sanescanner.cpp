/*
 * Drives a document scanner through the SANE library and delivers the page as a 24-bit image. One
 * SaneScanner holds at most one open device: open sets the handle, options and setOption work on
 * it, and scan sets the mode and resolution, starts the device and collects its bytes into rows
 * until the end of the frame. Options are looked up by name through find before each use, as
 * devices differ in what they offer. The library is started on first need and shared by the whole
 * process. The file also replaces pthread_setcanceltype for the process, which affects SANE's
 * backend threads alone.
 */
#include "people/documentscanner.h"

#include "people/log.h"

#include <QMutex>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <vector>

// SANE's backends read the device on a thread of their own that switches itself to asynchronous
// cancellation, and they end it with pthread_cancel and a join: in sane_cancel, and in the sane_read
// that reads the last bytes of a frame, while the thread is still finishing: freeing its picture
// buffer, and leaving through pthread_exit, which the first time in the process opens the unwinder's
// library through the loader. Asynchronous cancellation ends a thread wherever it is; there it dies
// holding the allocator's or the loader's lock, which stays taken for good, and the next exit of a
// backend's thread, dlopen or allocation that needs it waits for ever (the join of the next scan's
// sane_read among them). The threads of SANE's backends are therefore held to deferred
// cancellation: a cancelled one still ends, at its next cancellation point (the write to its pipe
// where it blocks), or by finishing its work, but never inside a lock. Every other caller keeps what
// it asks for. The backends are loaded after the program and bind to this definition, which the
// executable exports (people's link options).
extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type, int* oldtype)
{
    using SetCancelType = int (*)(int, int*);
    // RTLD_NEXT finds the definition that comes after this one in the search order; calling the
    // function by its plain name would come straight back here. The lookup is done once.
    static const auto next = reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    Dl_info caller{};
    // The return address tells which loaded library made the call, and the path of that library
    // tells whether it is a SANE backend. When the address cannot be resolved, the request passes
    // through unchanged.
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS && dladdr(__builtin_return_address(0), &caller) && caller.dli_fname
        && std::strstr(caller.dli_fname, "/sane/libsane-"))
        type = PTHREAD_CANCEL_DEFERRED;
    return next(type, oldtype);
}

namespace vessar::people {

// The comparison ignores case because backends may spell the standard modes differently. An empty
// caption marks a mode the program does not offer, and open uses that to filter the device's list.
QString ScanModeCaption(const QString& saneMode)
{
    if (saneMode.compare(QLatin1String(SANE_VALUE_SCAN_MODE_LINEART), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Black&White");
    if (saneMode.compare(QLatin1String(SANE_VALUE_SCAN_MODE_GRAY), Qt::CaseInsensitive) == 0)
        return QStringLiteral("GrayScale");
    if (saneMode.compare(QLatin1String(SANE_VALUE_SCAN_MODE_COLOR), Qt::CaseInsensitive) == 0)
        return QStringLiteral("RGB");
    return {};
}

namespace {

QString statusText(SANE_Status s)
{
    return QString::fromUtf8(sane_strstatus(s));
}

// SANE is set up once for the process and left up: backends do not like being started twice.
bool saneReady()
{
    // The static initializer runs once even when several threads arrive together. A failed start
    // is remembered too, so later calls return false without trying again.
    static const bool ready = [] {
        SANE_Int version = 0;
        const SANE_Status s = sane_init(&version, nullptr);
        if (s != SANE_STATUS_GOOD)
            qCWarning(lcPeople) << "SANE not started:" << statusText(s);
        return s == SANE_STATUS_GOOD;
    }();
    return ready;
}

// A null m_handle means that no device is open, and find, options and scan check for it. open may
// be called again at any time, since it closes the previous device first; the destructor closes
// the last one.
class SaneScanner : public DocumentScanner {
public:
    ~SaneScanner() override { close(); }

    QStringList devices() override
    {
        QStringList names;
        if (!saneReady())
            return names;
        const SANE_Device** list = nullptr;
        // SANE_TRUE asks for locally attached devices only. The list ends with a null pointer and
        // belongs to SANE, which may replace it on the next call, so the names are copied out.
        if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
            return names;
        for (int i = 0; list[i]; ++i)
            names << QString::fromUtf8(list[i]->name);
        return names;
    }

    // Both settings and error must point to real objects, as they are written without a check. The
    // settings are touched only once the device is open.
    bool open(const QString& device, ScannerSettings* settings, QString* error) override
    {
        close();
        if (!saneReady()) {
            *error = QStringLiteral("Сканер не обнаружен!");
            return false;
        }
        const SANE_Status s = sane_open(device.toUtf8().constData(), &m_handle);
        if (s != SANE_STATUS_GOOD) {
            // Whatever sane_open left in the handle is dropped, so later calls see a closed
            // scanner and close does not pass a bad handle to SANE.
            m_handle = nullptr;
            *error = QStringLiteral("Не удалось открыть сканер %1: %2").arg(device, statusText(s));
            return false;
        }
        *settings = ScannerSettings{};
        // A device without this option, or with it inactive, keeps the default resolution. The
        // value may be whole or fixed point; readNumber hides the difference, and 299.99 becomes
        // "300".
        const int res = find(SANE_NAME_SCAN_RESOLUTION);
        if (res > 0)
            settings->resolution = QString::number(qRound(readNumber(res)));
        const int mode = find(SANE_NAME_SCAN_MODE);
        if (mode > 0) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, mode);
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
                for (int i = 0; d->constraint.string_list[i]; ++i) {
                    const QString m = QString::fromUtf8(d->constraint.string_list[i]);
                    // The modes keep the device's own spelling, because scan hands the chosen one
                    // back to it. The current mode below is not filtered, so it may be missing
                    // from this list.
                    if (!ScanModeCaption(m).isEmpty())
                        settings->modes << m;
                }
            settings->currentMode = readText(mode);
        }
        return true;
    }

    QVector<ScannerOption> options() override
    {
        QVector<ScannerOption> list;
        if (!m_handle)
            return list;
        // Option 0 holds the number of options, so the walk starts at 1 and ends when SANE returns
        // no descriptor.
        for (int i = 1; const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i); ++i) {
            // Left out are options without a name, inactive ones, group headings and arrays of
            // numbers. A table of 256 words takes 1024 bytes, more than one word, and would not
            // fit a single value.
            if (!d->name || !*d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || d->type == SANE_TYPE_GROUP
                || (d->size > int(sizeof(SANE_Word)) && d->type != SANE_TYPE_STRING))
                continue;
            ScannerOption o;
            o.name = QString::fromUtf8(d->name);
            o.title = QString::fromUtf8(d->title ? d->title : d->name);
            o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
            // The kind decides what type the value has, so setOption can later convert it back.
            // Types not named here are listed as buttons and marked as not settable, since
            // setOption has no branch for them.
            switch (d->type) {
            case SANE_TYPE_BOOL: o.kind = ScannerOption::Bool; o.value = readNumber(i) != 0; break;
            case SANE_TYPE_INT: o.kind = ScannerOption::Int; o.value = qRound(readNumber(i)); break;
            case SANE_TYPE_FIXED: o.kind = ScannerOption::Fixed; o.value = readNumber(i); break;
            case SANE_TYPE_STRING: o.kind = ScannerOption::Text; o.value = readText(i); break;
            default: o.kind = ScannerOption::Button; o.settable = false; break;
            }
            // A string list ends with a null pointer, while a word list carries its length in word
            // 0: {3, 100, 200, 300} gives the choices 100, 200 and 300. That is why the second
            // loop runs from 1 up to and including the count.
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
                for (int k = 0; d->constraint.string_list[k]; ++k)
                    o.choices << QString::fromUtf8(d->constraint.string_list[k]);
            else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST)
                for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                    o.choices << QString::number(d->type == SANE_TYPE_FIXED ? SANE_UNFIX(d->constraint.word_list[k])
                                                                            : d->constraint.word_list[k]);
            else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
                // Fixed-point limits are 16.16 numbers and must be converted: the word 65536
                // stands for 1.0. Whole-number limits are taken as they are.
                const bool fixed = d->type == SANE_TYPE_FIXED;
                o.min = fixed ? SANE_UNFIX(d->constraint.range->min) : d->constraint.range->min;
                o.max = fixed ? SANE_UNFIX(d->constraint.range->max) : d->constraint.range->max;
            }
            list << o;
        }
        return list;
    }

    // Sets one active option by its SANE name, converting the value to the type the descriptor
    // asks for. An unknown name, an unsupported type or a refusal by the device gives false with a
    // text in *error, which must not be null.
    bool setOption(const QString& name, const QVariant& value, QString* error) override
    {
        const int i = find(name.toUtf8().constData());
        if (i <= 0) {
            *error = QStringLiteral("Сканер не знает параметра \"%1\"").arg(name);
            return false;
        }
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        // This status stands if no branch below fits the type, so a button or group is reported as
        // refused.
        SANE_Status s = SANE_STATUS_INVAL;
        if (d->type == SANE_TYPE_STRING) {
            // The backend may read the full declared size, so the buffer is that long and filled
            // with zeros. Copying one byte less keeps the last zero: with size 8, "Lineart" fits
            // exactly and longer text is cut.
            std::vector<char> buf(size_t(std::max<int>(d->size, 1)), 0);
            const QByteArray text = value.toString().toUtf8();
            std::strncpy(buf.data(), text.constData(), buf.size() - 1);
            s = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
        } else if (d->type == SANE_TYPE_FIXED) {
            SANE_Word w = SANE_FIX(value.toDouble());
            s = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &w, nullptr);
        } else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_BOOL) {
            SANE_Word w = value.toInt();
            s = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &w, nullptr);
        }
        if (s != SANE_STATUS_GOOD) {
            *error = QStringLiteral("Параметр \"%1\" не принят сканером: %2").arg(name, statusText(s));
            return false;
        }
        return true;
    }

    // Blocks until the page is read, calling onRows on the same thread. A cancelled scan returns
    // false and writes no text to *error, which sets it apart from a device error. Once sane_start
    // has succeeded, each way out goes through sane_cancel, so the device is ready for the next
    // scan.
    bool scan(int dpi, const QString& mode, const std::atomic<bool>& cancel,
              const std::function<void(const QImage&, int)>& onRows, QImage* result, QString* error) override
    {
        if (!m_handle) {
            *error = QStringLiteral("Сканер не обнаружен!");
            return false;
        }
        // The scan area goes back as it was read, so the device scans what it shows.
        for (const char* corner : {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y}) {
            const int i = find(corner);
            if (i > 0) {
                // The raw word goes back just as it came, so it does not matter whether the device
                // counts in whole or fixed-point units.
                SANE_Word w = 0;
                if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, &w, nullptr) == SANE_STATUS_GOOD)
                    sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &w, nullptr);
            }
        }
        // find is asked first because a device may lack the option, and setOption would treat that
        // as an error. An empty mode leaves the device's current one.
        if (!mode.isEmpty() && find(SANE_NAME_SCAN_MODE) > 0 && !setOption(QString::fromLatin1(SANE_NAME_SCAN_MODE), mode, error))
            return false;
        // Some devices have one resolution, others separate ones for each axis, so every name that
        // exists gets the same dpi. A refusal ends the scan before the device is started.
        for (const char* name : {SANE_NAME_SCAN_RESOLUTION, SANE_NAME_SCAN_X_RESOLUTION, SANE_NAME_SCAN_Y_RESOLUTION})
            if (find(name) > 0 && !setOption(QString::fromLatin1(name), dpi, error))
                return false;

        SANE_Status s = sane_start(m_handle);
        if (s != SANE_STATUS_GOOD) {
            *error = QStringLiteral("Сканирование не началось: %1").arg(statusText(s));
            return false;
        }
        SANE_Parameters p{};
        // SANE promises exact parameters only after sane_start; before that they are an estimate.
        s = sane_get_parameters(m_handle, &p);
        // Only frames that carry the whole picture in one pass are accepted, so separate red,
        // green and blue frames are refused. The positive sizes matter below: a bytes_per_line of
        // 0 would keep the row loop from ending.
        if (s != SANE_STATUS_GOOD || p.bytes_per_line <= 0 || p.pixels_per_line <= 0
            || (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) || (p.depth != 1 && p.depth != 8 && p.depth != 16)) {
            sane_cancel(m_handle);
            *error = QStringLiteral("Сканер передаёт изображение в формате, который программа не читает.");
            return false;
        }
        const int width = p.pixels_per_line;
        // A device that does not know the page length in advance reports -1 lines. The image then
        // starts with one row and putLine enlarges it.
        const int expected = p.lines > 0 ? p.lines : 0;
        QImage img(width, std::max(expected, 1), QImage::Format_RGB888);
        img.fill(Qt::white);
        // Holds bytes that do not yet make a full row, since a read can end in the middle of one.
        QByteArray line;
        int rows = 0;
        std::vector<SANE_Byte> buf(65536);
        auto putLine = [&](const QByteArray& data) {
            // Doubling keeps the copying rare: an unknown length grows from 1 row to 64, then 128,
            // 256 and so on. Rows are copied one at a time because each is padded to a 4-byte
            // boundary. The new part is white until data arrives.
            if (rows >= img.height()) {
                QImage taller(width, std::max(img.height() * 2, 64), QImage::Format_RGB888);
                taller.fill(Qt::white);
                for (int y = 0; y < rows; ++y)
                    std::memcpy(taller.scanLine(y), img.constScanLine(y), size_t(width) * 3);
                img = taller;
            }
            // If onRows kept a copy of the image, scanLine detaches here, so the rows the receiver
            // holds do not change under it.
            uchar* out = img.scanLine(rows);
            const auto* in = reinterpret_cast<const uchar*>(data.constData());
            const int step = p.depth == 16 ? 2 : 1;
            for (int x = 0; x < width; ++x) {
                // Eight pixels share a byte, the leftmost in the highest bit: x = 10 looks at byte
                // 1 with mask 0x20.
                if (p.depth == 1) {
                    // A set bit is black.
                    const uchar v = (in[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
                    out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = v;
                } else if (p.format == SANE_FRAME_GRAY) {
                    out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = in[x * step];
                } else {
                    for (int c = 0; c < 3; ++c)
                        out[x * 3 + c] = in[(x * 3 + c) * step];
                }
            }
            ++rows;
        };
        while (true) {
            // The flag is looked at between reads, so a cancel takes effect once the current
            // sane_read returns.
            if (cancel.load()) {
                sane_cancel(m_handle);
                return false;
            }
            SANE_Int got = 0;
            s = sane_read(m_handle, buf.data(), SANE_Int(buf.size()), &got);
            if (s == SANE_STATUS_EOF)
                break;
            if (s != SANE_STATUS_GOOD) {
                sane_cancel(m_handle);
                // The device or its backend stopped the scan itself; this counts as a cancel, not
                // as an error.
                if (s == SANE_STATUS_CANCELLED)
                    return false;
                *error = QStringLiteral("Ошибка сканирования: %1").arg(statusText(s));
                return false;
            }
            line.append(reinterpret_cast<const char*>(buf.data()), got);
            const int before = rows;
            // One read may bring several rows or none. With 7650 bytes per row, a full buffer of
            // 65536 gives 8 rows and leaves 4336 bytes for the next round.
            while (line.size() >= p.bytes_per_line) {
                putLine(line.left(p.bytes_per_line));
                line.remove(0, p.bytes_per_line);
            }
            // The receiver is called at most once per read, not per row. It gets the whole image,
            // of which only the first rows are filled.
            if (rows != before && onRows)
                onRows(img, rows);
        }
        // SANE wants this call after a complete frame as well, to bring the device back to rest.
        // The image is then cut to the rows received, as the announced height may have been
        // larger.
        sane_cancel(m_handle);
        *result = rows < img.height() ? img.copy(0, 0, width, rows) : img;
        return rows > 0;
    }

private:
    // Returns the index of the active option with this name, or -1 when there is none or no device
    // is open. Callers test for > 0, because index 0 is the option count.
    int find(const char* name)
    {
        if (!m_handle)
            return -1;
        for (int i = 1; const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i); ++i)
            if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap))
                return i;
        return -1;
    }
    double readNumber(int i)
    {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        // The backend writes as many words as the option declares, so the buffer must hold them
        // all even though only the first is used. A failed read gives 0.
        std::vector<SANE_Word> w(size_t(std::max<int>(1, d->size / int(sizeof(SANE_Word)))), 0);
        if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, w.data(), nullptr) != SANE_STATUS_GOOD)
            return 0;
        return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w[0]) : double(w[0]);
    }
    QString readText(int i)
    {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        // The extra zero byte ends the text even if the backend fills the whole declared size.
        std::vector<char> buf(size_t(std::max<int>(d->size, 1)) + 1, 0);
        if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
            return {};
        return QString::fromUtf8(buf.data());
    }
    // Clearing the handle makes a second call harmless, which open and the destructor rely on.
    void close()
    {
        if (m_handle)
            sane_close(m_handle);
        m_handle = nullptr;
    }

    SANE_Handle m_handle = nullptr;
};

} // namespace

// The scanner comes back with no device open; SANE itself starts only at the first call of devices
// or open.
std::unique_ptr<DocumentScanner> MakeSaneScanner()
{
    return std::make_unique<SaneScanner>();
}

} // namespace vessar::people
