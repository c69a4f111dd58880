// The test harness's started programs in a sanitizer run: UBSan writes its reports to the program's
// standard error only, which a test reads into a temporary file, so the harness keeps that error
// output where the run looks for reports.
#include "support/childprogram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points VESSAR_SANITIZER_LOGS at a folder of its own for the life of the object.
class ReportFolder {
public:
    ReportFolder() : m_saved(qgetenv("VESSAR_SANITIZER_LOGS")), m_wasSet(qEnvironmentVariableIsSet("VESSAR_SANITIZER_LOGS"))
    {
        qputenv("VESSAR_SANITIZER_LOGS", QFile::encodeName(m_dir.path()));
    }
    ~ReportFolder()
    {
        if (m_wasSet)
            qputenv("VESSAR_SANITIZER_LOGS", m_saved);
        else
            qunsetenv("VESSAR_SANITIZER_LOGS");
    }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files); }
    QByteArray contents(const QString& name) const
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace

TEST(ChildProgram, ErrorOutputWithASanitizerReportIsKeptForTheRun)
{
    const QByteArray report = "x.cpp:3:7: runtime error: signed integer overflow\n";
    const struct {
        bool errorsApart;
        QByteArray errors;
        bool kept;
    } cases[] = {
        {true, report, true},
        {false, report, true}, // error output kept together with the output
        {true, "sh: an ordinary complaint\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors.toStdString() + (c.errorsApart ? " (apart)" : " (together)"));
        ReportFolder folder;
        testsupport::ChildProgram child;
        if (c.errorsApart)
            child.keepErrorsApart();
        // The child ends with a failure, as a program that meets undefined behaviour does.
        ASSERT_TRUE(child.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo out; cat >&2; exit 1")},
                                {}, c.errors));
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 1);
        const QStringList files = folder.files();
        if (!c.kept) {
            EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files[0].startsWith("report.sh.") && files[0].endsWith(".stderr")) << files[0].toStdString();
        EXPECT_TRUE(folder.contents(files[0]).contains(report));
    }
}
