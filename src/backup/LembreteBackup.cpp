#include "backup/LembreteBackup.h"

#include "backup/RelogioBackup.h"
#include "backup/TConfigBackupForm1.h"
#include "data/MD.h"
#include "data/Rotinas.h"
#include "db/Connection.h"
#include "ui/Dialogos.h"

#include <QScopeGuard>
#include <QTimer>

namespace lembretebackup {

QString mensagem(const QString& hora) {
    // Each carriage return of the original text is a line break on screen.
    return QStringLiteral("A T E N Ç Ã O!\n\nBACKUP PROGRAMADO PARA SER REALIZADO ÀS ") + hora +
           QStringLiteral("\n\n\nAcesse o módulo de backup para realizar esta operação.");
}

void Timer1Timer(QTimer& Timer1, const QString& nomeHost) {
    if (ConfigBackupForm1)
        return;
    // The settings live in the table ConfigBackup of the database.
    if (!MD || !db::Connection::isOpen(kAliasRavelo) ||
        !db::Connection::tableExists(kAliasRavelo, QStringLiteral("ConfigBackup")))
        return;
    Timer1.stop();
    // Restarted on every way out, a conversion error included: a reminder
    // that stopped for good would never tell of a due backup again.
    const auto reinicia = qScopeGuard([&Timer1] { Timer1.start(); });

    db::Table& t = MD->TbConfigBackup;
    t.open();
    const QDateTime agora = relogiobackup::agora();
    const QDate hoje = agora.date();

    const QDate data = t.fieldByName(QStringLiteral("DataBackup")).asDate();
    if (data.isValid() && hoje < data)
        return;
    // Both in upper case: a name stored in lower case by an older version is
    // still this machine's.
    const QString maquina = t.fieldByName(QStringLiteral("MaquinaRespBackup")).asString().toUpper();
    if (!maquina.isEmpty() && maquina != nomeHost.toUpper())
        return;
    const QString frequencia =
        t.fieldByName(QStringLiteral("FrequenciaBackup")).asString().toUpper();
    if (frequencia != QLatin1String("TODO DIA") && frequencia != DiaDaSemana(hoje))
        return;
    db::Field hora = t.fieldByName(QStringLiteral("HoraBackup"));
    const QTime horario = hora.isNull() ? QTime(0, 0) : hora.asTime();
    if (agora.time() >= horario)
        dialogos::mensagem(mensagem(hora.asString()));
}

} // namespace lembretebackup
