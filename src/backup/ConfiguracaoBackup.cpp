#include "backup/ConfiguracaoBackup.h"

#include "data/SenhaProtegida.h"
#include "db/Table.h"

namespace {

QString texto(db::Table& t, const char* campo) {
    return t.fieldByName(QLatin1String(campo)).asString();
}

void grava(db::Table& t, const char* campo, const QString& valor) {
    t.fieldByName(QLatin1String(campo)).setString(valor);
}

} // namespace

ConfiguracaoBackup leConfiguracaoBackup(db::Table& t) {
    ConfiguracaoBackup c;
    c.salvarHost = texto(t, "SalvarHost");
    c.maquina = texto(t, "MaquinaRespBackup");
    c.frequencia = texto(t, "FrequenciaBackup");
    // The field renders a time of day with seconds; the settings keep hours and minutes.
    c.hora = texto(t, "HoraBackup").left(5);
    c.usuarioHost = texto(t, "UsuarioHost");
    // A clear value stored by an older version stays as it is.
    c.senhaHost = senhaprotegida::revela(texto(t, "SenhaHost"));
    c.host = texto(t, "Host");
    c.diretorioHost = texto(t, "DiretorioHost");
    return c;
}

void gravaConfiguracaoBackup(db::Table& t, const ConfiguracaoBackup& c) {
    t.edit();
    try {
        // Upper case here too: a text set without typing passes no validator.
        grava(t, "SalvarHost", c.salvarHost.toUpper());
        grava(t, "MaquinaRespBackup", c.maquina.toUpper());
        grava(t, "FrequenciaBackup", c.frequencia.toUpper());
        if (!c.hora.isEmpty())
            grava(t, "HoraBackup", c.hora);
        else
            t.fieldByName(QStringLiteral("HoraBackup")).clear();
        if (c.salvarHost.toUpper() == kHostProprio) {
            grava(t, "UsuarioHost", c.usuarioHost);
            grava(t, "SenhaHost", senhaprotegida::protege(c.senhaHost));
            grava(t, "Host", c.host);
            grava(t, "DiretorioHost", c.diretorioHost);
        } else {
            for (const char* campo : {"UsuarioHost", "SenhaHost", "Host", "DiretorioHost"})
                t.fieldByName(QLatin1String(campo)).clear();
        }
        t.post();
    } catch (...) {
        // A value the field refuses: nothing is stored and the row is left as it was.
        t.cancel();
        throw;
    }
}
