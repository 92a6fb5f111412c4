#pragma once

#include <QString>

namespace db {
class Table;
}

// The backup settings of the one row of "ConfigBackup", as the "Configura
// Backup" window shows them. Read and written here so the window only copies
// between these and its boxes.
struct ConfiguracaoBackup {
    QString salvarHost; // "NENHUM" or "PRÓPRIO"
    QString maquina;    // the machine that makes the backup
    QString frequencia;
    QString hora;        // "hh:mm"; empty when none
    QString usuarioHost; // the four host values count only with "PRÓPRIO"
    QString senhaHost;   // in clear
    QString host;
    QString diretorioHost;
};

// The current row of `t` (empty texts for an empty table): the time of day
// without seconds, the host password in clear.
ConfiguracaoBackup leConfiguracaoBackup(db::Table& t);

// Stores `c` in the current row of `t` (a new one when the table is empty).
// Host choice, machine and frequency go in upper case; an empty time clears
// the field. The host values are kept only when the host is "PRÓPRIO" (the
// password in its protected form) and cleared otherwise. A value the row
// refuses leaves it as it was and throws.
void gravaConfiguracaoBackup(db::Table& t, const ConfiguracaoBackup& c);

// The host choice that stores the host values.
inline const QString kHostProprio = QStringLiteral("PRÓPRIO");
