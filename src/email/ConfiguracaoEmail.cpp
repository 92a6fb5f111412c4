/*
 * Reads the e-mail settings at each call, keeping no copy here, and puts a default in place of an
 * unusable time limit or an empty program name.
 */
#include "email/ConfiguracaoEmail.h"

#include "data/Configuracao.h"

#include <QSettings>

namespace configuracaoemail {

int tempoLimiteMs() {
    bool ok = false;
    const int ms = configuracao::abre()->value(QStringLiteral("Email/TempoLimiteMs")).toInt(&ok);
    // A missing, zero, negative or non-numeric value gives the default: "-5" and "abc" both yield
    // 60000.
    return ok && ms > 0 ? ms : 60000;
}

QString arquivoCaExtra() {
    return configuracao::abre()->value(QStringLiteral("Email/CaExtra")).toString();
}

QString programaXdgEmail() {
    const QString p = configuracao::abre()->value(QStringLiteral("Email/XdgEmail")).toString();
    return p.isEmpty() ? QStringLiteral("xdg-email") : p;
}

} // namespace configuracaoemail
