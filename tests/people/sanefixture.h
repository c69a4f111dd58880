#pragma once
// SANE with its "test" device only: one configuration folder for the whole test program, set
// before SANE first starts (it reads its configuration once per process). The device keeps the
// options a test sets for the rest of the process, so tests set what they rely on.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace peopletest {

inline void UseSaneTestDevice()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        QFile dll(d->filePath(QStringLiteral("dll.conf")));
        if (dll.open(QIODevice::WriteOnly))
            dll.write("test\n");
        QFile test(d->filePath(QStringLiteral("test.conf")));
        if (test.open(QIODevice::WriteOnly))
            test.write("number_of_devices 2\nmode Gray\ndepth 8\nresolution 300.0\ntest-picture \"Color pattern\"\n"
                       "tl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 30.0\n");
        return d;
    }();
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir->path()));
}

} // namespace peopletest
