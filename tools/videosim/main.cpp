// Standalone stand-in for the video server's photo archive and the event-image server, for the
// demo: every event has a series of three generated pictures and every terminal event a picture.
#include "videosim.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // No window of its own: it runs without a display too (the demo on a machine without one).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the pictures are drawn with fonts
    QCoreApplication::setApplicationName(QStringLiteral("vessar-videosim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the video server and the event-image server"));
    parser.addHelpOption();
    const QCommandLineOption photoPort(QStringLiteral("photo-port"), QStringLiteral("Photo-archive port (7727)."),
                                       QStringLiteral("port"), QStringLiteral("7727"));
    const QCommandLineOption imagePort(QStringLiteral("image-port"), QStringLiteral("Event-image port (8044)."),
                                       QStringLiteral("port"), QStringLiteral("8044"));
    parser.addOption(photoPort);
    parser.addOption(imagePort);
    parser.process(app);
    videosim::VideoSim sim;
    sim.setDemoMode(true);
    if (!sim.start(static_cast<quint16>(parser.value(photoPort).toUInt()),
                   static_cast<quint16>(parser.value(imagePort).toUInt()))) {
        std::fprintf(stderr, "vessar-videosim: cannot listen on the ports\n");
        return 1;
    }
    std::printf("vessar-videosim: photo archive on 127.0.0.1:%u, event images on 127.0.0.1:%u\n", sim.photoPort(),
                sim.imagePort());
    std::fflush(stdout);
    return app.exec();
}
