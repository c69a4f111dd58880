/*
 * Gives each printing test an open pair of databases with emptied tables, a temporary settings
 * folder and ready-made data. SetUp opens the connections before anything else, because main() and
 * image() hand out the sessions of that pair, and TearDown closes them again. The static helpers
 * make a sample person and a marked photo, which jpeg() encodes and storePhoto() writes to the
 * image database.
 */
#pragma once
// Fresh databases with the main pair open and a settings folder of the test's own.
#include "printing/passperson.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// googletest finds this through argument-dependent lookup, so a failed comparison shows readable
// text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class PrintingSuite : public ::testing::Test {
protected:
    void SetUp() override {
        auto& dbs = testsupport::TestDatabases::shared();
        vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
        vessar::session::state().setSettingsDir(m_settings.path());
        // Rows outlive a closed connection, so what an earlier test left is deleted here.
        for (const char* t : {"fb_usr", "fb_usr_del", "fb_key", "fb_pod", "fb_dol", "fb_cars", "fb_cars_usr", "fb_trg", "fb_tin"})
            main().exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        image().exec(QStringLiteral("delete from uph"));
        image().exec(QStringLiteral("delete from uph_del"));
    }
    void TearDown() override { vessar::session::CloseMainConnections(); }

    static vessar::db::Session& main() { return vessar::session::pFIBDatabase1(); }
    static vessar::db::Session& image() { return vessar::session::pFIBDatabase2(); }

    static QByteArray jpeg(const QImage& img) {
        QByteArray data;
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        // JPEG is lossy even at 95, so tests compare the colours of a decoded photo with
        // thresholds.
        img.save(&buf, "JPEG", 95);
        return data;
    }
    // A portrait photo, red in its top left quarter, the rest blue.
    static QImage markedPhoto() {
        QImage img(60, 80, QImage::Format_RGB32);
        img.fill(Qt::blue);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 30; ++x) img.setPixelColor(x, y, Qt::red);
        return img;
    }
    static void storePhoto(qint64 id, const QByteArray& data, const char* table = "uph") {
        // A table name cannot be a bound parameter, so it goes into the text; the id and the bytes
        // are bound.
        image().exec(QStringLiteral("insert into %1 (userid,photo) values (:id,:p)").arg(QLatin1String(table)),
                     {{QStringLiteral("id"), id}, {QStringLiteral("p"), data}});
    }

    // Иванов Иван Иванович, "T-7", of department 5.
    static vessar::printing::PassPerson samplePerson() {
        vessar::printing::PassPerson p;
        p.id = 1001;
        p.tabnum = QStringLiteral("T-7");
        p.lname = QStringLiteral("Иванов");
        p.fname = QStringLiteral("Иван");
        p.sname = QStringLiteral("Иванович");
        p.position = QStringLiteral("Инженер");
        p.department = QStringLiteral("Отдел");
        p.props = {QStringLiteral("с1"), QStringLiteral("с2"), QStringLiteral("с3"), QStringLiteral("с4")};
        p.departmentId = QStringLiteral("5");
        return p;
    }

    QTemporaryDir m_settings;
};
