// Open windows by name and the Firebird instance folder.
#include "platform/db/instancepath.h"
#include "platform/ui/windows.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

TEST(Platform, OpenWindowsAndFirebirdFolder)
{
    EXPECT_FALSE(vessar::ui::isformopen("TForm48"));
    // Without a parent the widget is a window of its own, while the child below belongs to it and
    // goes with form.reset().
    auto form = std::make_unique<QWidget>();
    form->setObjectName("TForm48");
    auto* child = new QWidget(form.get());
    child->setObjectName("AdvGroupBox1");
    EXPECT_TRUE(vessar::ui::isformopen("TForm48")); // created, not yet shown
    EXPECT_FALSE(vessar::ui::isformopen("TForm4"));
    EXPECT_FALSE(vessar::ui::isformopen("AdvGroupBox1")); // a part of a window is not a window
    form.reset();
    EXPECT_FALSE(vessar::ui::isformopen("TForm48"));

    const QByteArray saved = qgetenv("FIREBIRD");
    // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
    // decides at the end between restoring and unsetting.
    const bool hadSaved = qEnvironmentVariableIsSet("FIREBIRD");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("FIREBIRD", dir.path().toUtf8());
    EXPECT_EQ(vessar::db::GetFirebirdInstancePath(), QDir::cleanPath(dir.path()));
    qputenv("FIREBIRD", (dir.path() + "/missing").toUtf8());
    const QString fallback = vessar::db::GetFirebirdInstancePath();
    // The variable now names a folder that does not exist. What comes back instead depends on the
    // machine, so either no path or some existing folder is accepted.
    EXPECT_TRUE(fallback.isEmpty() || QFileInfo(fallback).isDir()) << fallback.toStdString();
    EXPECT_NE(fallback, dir.path() + "/missing");
    if (hadSaved)
        qputenv("FIREBIRD", saved);
    else
        qunsetenv("FIREBIRD");
}
