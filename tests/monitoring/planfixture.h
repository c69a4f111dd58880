#pragma once
// The devices fixture with the plan tables emptied too: no plans, no pictures, no placed cameras
// or fire-panel objects.
#include "devices/devicefixture.h"

#include "session/dbconnections.h"

namespace plantest {

class PlansDb : public devicetest::DevicesDb {
protected:
    void SetUp() override
    {
        DevicesDb::SetUp();
        for (const char* t : {"fb_plm", "linia_cams", "trassir_cams", "unitronik"})
            d().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        vessar::session::pFIBDatabase2().exec(QStringLiteral("delete from shg"));
    }
};

} // namespace plantest
