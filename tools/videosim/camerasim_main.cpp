// Standalone stand-in for the demo's cameras: a Linia video server's camera list (Digest,
// demo / demo) with its two MJPEG streams, and two plain IP-camera streams for the video monitor
// and the stream buttons.
#include "mjpegserver.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // No window of its own: it runs without a display too (the demo on a machine without one).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the pictures are drawn with fonts
    QCoreApplication::setApplicationName(QStringLiteral("vessar-camerasim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the Linia video server and IP cameras"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Web port (9786)."), QStringLiteral("port"),
                                        QStringLiteral("9786"));
    parser.addOption(portOption);
    parser.process(app);

    videosim::MjpegServer sim;
    videosim::DigestDocument list;
    list.login = QStringLiteral("demo");
    list.password = QStringLiteral("demo");
    list.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cameras>\n"
                               "  <camera>\n    <name>Камера у входа</name>\n    <image-uri>/image/1</image-uri>\n"
                               "    <video-uri>/video/1</video-uri>\n  </camera>\n"
                               "  <camera>\n    <name>Камера склада</name>\n    <image-uri>/image/2</image-uri>\n"
                               "    <video-uri>/video/2</video-uri>\n  </camera>\n</cameras>\n")
                    .toUtf8();
    sim.setDocument(QStringLiteral("/cameras"), list);
    const std::pair<const char*, QString> linia[] = {{"/video/1", QStringLiteral("Камера у входа")},
                                                     {"/video/2", QStringLiteral("Камера склада")}};
    for (const auto& [path, label] : linia) {
        videosim::MjpegStream s;
        s.login = list.login;
        s.password = list.password;
        s.label = label;
        s.size = QSize(640, 480);
        sim.setStream(QLatin1String(path), s);
    }
    for (int cam = 1; cam <= 2; ++cam) {
        videosim::MjpegStream s;
        s.label = QStringLiteral("IP-камера %1").arg(cam);
        s.size = QSize(640, 480);
        sim.setStream(QStringLiteral("/cam%1").arg(cam), s);
    }
    if (!sim.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "vessar-camerasim: cannot listen on the port\n");
        return 1;
    }
    std::printf("vessar-camerasim: Linia server and IP cameras on 127.0.0.1:%u\n", sim.port());
    std::fflush(stdout);
    return app.exec();
}
