// Standalone Trassir stand-in for the demo: the two cameras of the demo register and a third one
// for the discovery, behind the HTTPS interface, with the stream port beside it.
#include "trassirsim.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // No window of its own: it runs without a display too (the demo on a machine without one).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the stream frames are drawn with fonts
    QCoreApplication::setApplicationName(QStringLiteral("vessar-trassirsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for a Trassir video server"));
    parser.addHelpOption();
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("PEM certificate."), QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("PEM private key."), QStringLiteral("file"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("HTTPS port (8080)."), QStringLiteral("port"),
                                  QStringLiteral("8080"));
    const QCommandLineOption stream(QStringLiteral("stream-port"), QStringLiteral("Stream port (5555)."),
                                    QStringLiteral("port"), QStringLiteral("5555"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Admin's password (secret)."),
                                      QStringLiteral("text"), QStringLiteral("secret"));
    parser.addOptions({cert, key, port, stream, password});
    parser.process(app);
    videosim::TrassirSim sim;
    sim.setPassword(parser.value(password));
    sim.setChannels({{QStringLiteral("Вход, камера 1"), QStringLiteral("demo-guid-1")},
                     {QStringLiteral("Склад, камера 2"), QStringLiteral("demo-guid-2")},
                     {QStringLiteral("Парковка, камера 3"), QStringLiteral("demo-guid-3")}});
    if (!sim.start(parser.value(cert), parser.value(key), static_cast<quint16>(parser.value(port).toUInt()),
                   static_cast<quint16>(parser.value(stream).toUInt()))) {
        std::fprintf(stderr, "vessar-trassirsim: cannot listen (or read the certificate)\n");
        return 1;
    }
    std::printf("vessar-trassirsim: HTTPS on 127.0.0.1:%u, streams on 127.0.0.1:%u\n", sim.httpsPort(), sim.streamPort());
    std::fflush(stdout);
    return app.exec();
}
