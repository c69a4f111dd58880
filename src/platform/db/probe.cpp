/*
 * Tests a connection through the Firebird client API. probeConnect assembles a database parameter
 * block with addText and addInt, attaches, and either throws what statusError reads from the
 * status vector or detaches at once.
 */
#include "platform/db/probe.h"

#include <ibase.h>

#include <string>
#include <vector>

namespace vessar::db {

namespace {

// An entry is a tag, one length byte and the value, so the value is cut to 255 bytes, the most
// that byte can state.
void addText(std::string& dpb, char tag, const QByteArray& value)
{
    const QByteArray v = value.left(255);
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(v.size()));
    dpb.append(v.constData(), static_cast<std::size_t>(v.size()));
}

void addInt(std::string& dpb, char tag, int value)
{
    dpb.push_back(tag);
    dpb.push_back(4);
    for (int i = 0; i < 4; ++i) // the parameter block stores integers least significant byte first
        dpb.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

DbError statusError(const ISC_STATUS* status)
{
    std::vector<long> codes;
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        const ISC_STATUS kind = status[i];
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(status[i + 1]));
        // A counted string takes three slots (kind, length, pointer), other entries two; a wrong
        // step would read an argument as a kind.
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    const int sqlcode = static_cast<int>(isc_sqlcode(status));
    QString text;
    char buf[512];
    const ISC_STATUS* p = status;
    // fb_interpret moves p past the message it formats and returns 0 when none is left, which ends
    // the loop.
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromLocal8Bit(buf);
    }
    return DbError(text, std::move(codes), sqlcode);
}

} // namespace

void probeConnect(const ConnectionParams& params, int timeoutSec)
{
    std::string dpb;
    dpb.push_back(isc_dpb_version1);
    addText(dpb, isc_dpb_user_name, params.user.toUtf8());
    addText(dpb, isc_dpb_password, params.password.toUtf8());
    if (!params.charset.isEmpty())
        addText(dpb, isc_dpb_lc_ctype, params.charset.toUtf8());
    addInt(dpb, isc_dpb_connect_timeout, timeoutSec < 1 ? 1 : timeoutSec);

    const QByteArray path = params.databasePath().toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, path.constData(), &handle, static_cast<short>(dpb.size()), dpb.data());
    // A successful attach may leave a warning in the vector, but then status[1] is 0.
    if (status[0] == 1 && status[1] != 0)
        throw statusError(status);
    ISC_STATUS_ARRAY detachStatus = {};
    isc_detach_database(detachStatus, &handle);
}

} // namespace vessar::db
