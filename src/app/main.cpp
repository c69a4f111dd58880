// The operator workstation: start-up sequence.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Вессар Контроль доступа - Клиент"));
    QLabel w(QStringLiteral("Вессар Контроль доступа - Клиент"));
    w.setMinimumSize(1000, 750);
    w.show();
    return app.exec();
}
