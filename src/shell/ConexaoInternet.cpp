/*
 * Answers from three sources in turn: the forced setting, Qt's network reachability, and a scan of
 * the interfaces. A later source is asked only when the earlier ones give no answer.
 */
#include "shell/ConexaoInternet.h"

#include "data/Configuracao.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QSettings>

namespace {

bool interfaceAtiva() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) ||
            (f & QNetworkInterface::IsLoopBack))
            continue;
        // Link-local addresses (169.254.x.x, fe80::) are self-assigned, so they do not show a
        // working network.
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (!e.ip().isLoopback() && !e.ip().isLinkLocal())
                return true;
    }
    return false;
}

} // namespace

bool InternetConectada() {
    const QString forcado = configuracao::abre()
                                ->value(QStringLiteral("Download/Conexao"))
                                .toString()
                                .trimmed()
                                .toLower();
    // Any other value, empty included, leaves the decision to the detection below.
    if (forcado == QLatin1String("sim"))
        return true;
    if (forcado == QLatin1String("nao") || forcado == QLatin1String("não"))
        return false;

    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        const auto r = QNetworkInformation::instance()->reachability();
        // A known state short of Online, such as Local or Site, gives false without the interface
        // scan.
        if (r != QNetworkInformation::Reachability::Unknown)
            return r == QNetworkInformation::Reachability::Online;
    }
    return interfaceAtiva();
}
