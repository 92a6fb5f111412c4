// The backup tool.
//   BackupRavelo                       runs the job in <data root>/Backup/ConfigBackup.ini
//   BackupRavelo --restaura <arquivo>  puts a stored copy back as the database
// The data root and the database folder are the application's settings; with
// Dados/Servidor set, the database is the one on that PostgreSQL server. One
// run at a time (a lock in the Backup folder); a restore cut short is
// finished by the next run or the next start of the application.
// Exit status 0 on success, 1 on failure, 2 on a usage error.
#include "ExecucaoBackup.h"
#include "Motivo.h"
#include "Restauracao.h"
#include "Trava.h"

#include "ArquivosPrivados.h"
#include "Erro.h"
#include "backup/ArquivoTrabalhoBackup.h"
#include "data/Caminhos.h"
#include "data/Configuracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

int executaTrabalho() {
    QTextStream err(stderr);
    const QString arquivo = caminhos::configBackupIni();
    backupravelo::ResultadoBackup r;
    try {
        if (!QFileInfo::exists(arquivo))
            throw backupravelo::falha(
                QStringLiteral("O arquivo de trabalho do backup não foi encontrado; faça o backup "
                               "pela janela \"Configura Backup\"."),
                QStringLiteral("%1 não existe.").arg(arquivo));
        const trabalhobackup::Trabalho t = trabalhobackup::leTrabalho(arquivo);
        // Once read, the password is not left in clear in the file. Should the
        // file not be writable now, the result's writing removes it after the
        // run, and the application does so too.
        if (t.host) {
            try {
                trabalhobackup::removeSenha(arquivo);
            } catch (const Erro&) {
            }
        }
        std::optional<backupravelo::DestinoHost> host;
        if (t.host)
            host = backupravelo::DestinoHost{t.host->usuario, t.host->senha, t.host->host,
                                             t.host->diretorio};
        r = backupravelo::executaBackup(
            {t.pastaBanco, host, backupravelo::servidorDasConfiguracoes()},
            backupravelo::opcoesDasConfiguracoes(caminhos::backup()));
    } catch (const backupravelo::Falha& e) {
        r.realizado = false;
        r.motivo = e.mensagem();
    } catch (const Erro& e) {
        r.realizado = false;
        r.motivo = backupravelo::motivo(
            QStringLiteral("O arquivo de trabalho do backup não pôde ser lido."), e.mensagem());
    }
    try {
        trabalhobackup::gravaResultado(arquivo, r.realizado, r.motivo,
                                       r.realizado ? QFileInfo(r.arquivo).fileName() : QString(),
                                       r.aviso);
    } catch (const Erro& e) {
        err << e.mensagem() << "\n";
        return 1;
    }
    if (!r.realizado) {
        err << "Backup não realizado: " << r.motivo << "\n";
        return 1;
    }
    QTextStream(stdout) << "Backup realizado: " << r.arquivo << "\n";
    if (!r.aviso.isEmpty())
        err << r.aviso << "\n";
    return 0;
}

int restaura(const QString& copia) {
    QTextStream err(stderr);
    // A bare name is looked for in the Backup folder.
    QString caminho = copia;
    if (!QFileInfo::exists(caminho) && !copia.contains(QLatin1Char('/')))
        caminho = QDir(caminhos::backup()).filePath(copia);
    try {
        // Never while a backup reads the database.
        criaPastaPrivada(caminhos::backup());
        const backupravelo::Trava trava(caminhos::backup());
        QTextStream out(stdout);
        if (const auto servidor = backupravelo::servidorDasConfiguracoes()) {
            backupravelo::restauraCopiaServidor(caminho, *servidor);
            out << "Cópia " << caminho << " restaurada no servidor (" << servidor->conexao
                << ").\n";
            return 0;
        }
        const QString deLado = backupravelo::restauraCopia(caminho, configuracao::pastaBanco());
        out << "Cópia " << caminho << " restaurada em " << configuracao::pastaBanco() << ".\n";
        if (!deLado.isEmpty())
            out << "O banco anterior foi guardado em " << deLado << ".\n";
        return 0;
    } catch (const Erro& e) {
        err << "Restauração não realizada: " << e.mensagem() << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return executaTrabalho();
    if (args.size() == 2 && args[0] == QLatin1String("--restaura"))
        return restaura(args[1]);
    QTextStream(stderr) << "uso: BackupRavelo\n"
                           "     BackupRavelo --restaura <arquivo>\n";
    return 2;
}
