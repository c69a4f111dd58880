// The maker's tool for the administrator recovery: signs the request code a workstation shows
// and prints the answer code to type in. The private key never leaves the maker: it is read from
// a file (--key-file) or from the environment variable VESSAR_RECOVERY_PRIVATE_KEY, as 64
// hexadecimal digits.
//
//   recoverysign --key-file maker.key <request code>   answer code for the request
//   recoverysign --key-file maker.key --public         public key for client.conf RecoveryPublicKey
//   recoverysign --new-key maker.key                   makes a new private key (owner-only file)
#include "session/adminrecovery.h"

#include "platform/crypto/crypto.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: recoverysign [--key-file FILE] REQUEST_CODE\n"
                 "       recoverysign [--key-file FILE] --public\n"
                 "       recoverysign --new-key FILE\n"
                 "The private key (64 hex digits) is read from FILE or from VESSAR_RECOVERY_PRIVATE_KEY.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString keyFile;
    QString newKeyFile;
    bool printPublic = false;
    QString request;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--key-file") && i + 1 < args.size())
            keyFile = args[++i];
        else if (a == QLatin1String("--new-key") && i + 1 < args.size())
            newKeyFile = args[++i];
        else if (a == QLatin1String("--public"))
            printPublic = true;
        else if (!a.startsWith(QLatin1String("--")) && request.isEmpty())
            request = a;
        else
            return usage();
    }

    if (!newKeyFile.isEmpty()) {
        if (QFile::exists(newKeyFile)) {
            std::fprintf(stderr, "recoverysign: %s exists already; not overwritten\n", qPrintable(newKeyFile));
            return 1;
        }
        const QByteArray priv = vessar::crypto::randomBytes(vessar::session::kKeySize);
        QFile f(newKeyFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            std::fprintf(stderr, "recoverysign: cannot write %s\n", qPrintable(newKeyFile));
            return 1;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(priv.toHex() + '\n');
        f.close();
        std::printf("%s\n", vessar::session::PublicKeyOf(priv).toHex().constData());
        return 0;
    }

    QString keyText;
    if (!keyFile.isEmpty()) {
        QFile f(keyFile);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "recoverysign: cannot read %s\n", qPrintable(keyFile));
            return 1;
        }
        keyText = QString::fromLatin1(f.readAll());
    } else {
        keyText = QString::fromLatin1(qgetenv("VESSAR_RECOVERY_PRIVATE_KEY"));
    }
    const auto priv = vessar::session::KeyFromHex(keyText);
    if (!priv) {
        std::fprintf(stderr, "recoverysign: no private key (64 hex digits) in %s\n",
                     keyFile.isEmpty() ? "VESSAR_RECOVERY_PRIVATE_KEY" : qPrintable(keyFile));
        return 1;
    }
    if (printPublic) {
        std::printf("%s\n", vessar::session::PublicKeyOf(*priv).toHex().constData());
        return 0;
    }
    request = request.trimmed().toUpper();
    if (request.size() != vessar::session::kRequestCodeLength) {
        std::fprintf(stderr, "recoverysign: the request code has %d characters\n", vessar::session::kRequestCodeLength);
        return usage();
    }
    std::printf("%s\n", qPrintable(vessar::session::SignRequestCode(*priv, request)));
    return 0;
}
