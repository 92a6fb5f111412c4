#pragma once

#include "CenarioJanelas.h"
#include "ServidorSmtp.h"

#include "data/MD.h"
#include "data/SenhaProtegida.h"
#include "db/Query.h"
#include "email/TCadEmailForm1.h"
#include "email/TEnviarEmailForm1.h"
#include "shell/JanelaModulo.h"

#include <QApplication>
#include <QMdiArea>
#include <QPixmap>
#include <QTest>

// The window scenario over a fresh database, with the test CA trusted for the
// loopback SMTP servers.
class CenarioEmail : public CenarioJanelas {
public:
    CenarioEmail() {
        amb.abreMD();
        amb.define(QStringLiteral("Email/CaExtra"), ServidorSmtp::arquivoCa());
        amb.define(QStringLiteral("Email/TempoLimiteMs"), QStringLiteral("10000"));
    }

    // Stores an account the way the account window does.
    static void conta(const QString& email, int porta, const QString& modo,
                      const QString& usuario = QStringLiteral("usuario"),
                      const QString& senha = QStringLiteral("Senha-Secreta")) {
        db::Query q;
        q.setSql({QStringLiteral("SELECT * FROM CadEmail")});
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("Usuario")).setString(usuario);
        q.fieldByName(QStringLiteral("Senha")).setString(senhaprotegida::protege(senha));
        q.fieldByName(QStringLiteral("Email")).setString(email);
        q.fieldByName(QStringLiteral("SMTP")).setString(QStringLiteral("127.0.0.1"));
        q.fieldByName(QStringLiteral("PortaSMTP")).setString(QString::number(porta));
        q.fieldByName(QStringLiteral("POP3")).setString(QStringLiteral("pop.exemplo.com"));
        q.fieldByName(QStringLiteral("PortaPOP")).setString(QStringLiteral("110"));
        q.fieldByName(QStringLiteral("Autenticacao")).setString(modo);
        q.post();
    }

    // A picture of the window as the user sees it; with RAVELO_CAPTURAS set to
    // a folder (docs/screenshots) it is kept there as <nome>.png.
    static bool captura(QWidget* janela, const QString& nome) {
        const QPixmap imagem = janela->grab();
        if (imagem.isNull() || imagem.size() != janela->size())
            return false;
        const QString pasta = qEnvironmentVariable("RAVELO_CAPTURAS");
        return pasta.isEmpty() ||
               imagem.save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png"), "PNG");
    }

    static QStringList coluna(const QString& tabela, const QString& campo) {
        db::Query q;
        q.setSql({QStringLiteral("SELECT * FROM %1").arg(tabela)});
        q.open();
        QStringList l;
        for (q.first(); !q.eof(); q.next())
            l << q.fieldByName(campo).asString();
        return l;
    }
};
