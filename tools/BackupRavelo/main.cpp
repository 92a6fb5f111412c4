// The backup tool.
//   BackupRavelo                       runs the job in <data root>/Backup/ConfigBackup.ini
//   BackupRavelo --restaura <arquivo>  puts a stored copy back as the database
// The data root and the database folder are the application's settings.
// Exit status 0 on success, 1 on failure, 2 on a usage error.
#include "ExecucaoBackup.h"
#include "Restauracao.h"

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
        const trabalhobackup::Trabalho t = trabalhobackup::leTrabalho(arquivo);
        std::optional<backupravelo::DestinoHost> host;
        if (t.host)
            host = backupravelo::DestinoHost{t.host->usuario, t.host->senha, t.host->host,
                                             t.host->diretorio};
        r = backupravelo::executaBackup({t.pastaBanco, host},
                                        backupravelo::opcoesDasConfiguracoes(caminhos::backup()));
    } catch (const Erro& e) {
        r.realizado = false;
        r.motivo = e.mensagem().simplified();
    }
    try {
        trabalhobackup::gravaResultado(arquivo, r.realizado, r.motivo,
                                       QFileInfo(r.arquivo).fileName());
    } catch (const Erro& e) {
        err << e.mensagem() << "\n";
        return 1;
    }
    if (!r.realizado) {
        err << "Backup não realizado: " << r.motivo << "\n";
        return 1;
    }
    QTextStream(stdout) << "Backup realizado: " << r.arquivo << "\n";
    return 0;
}

int restaura(const QString& copia) {
    QTextStream err(stderr);
    // A bare name is looked for in the Backup folder.
    QString caminho = copia;
    if (!QFileInfo::exists(caminho) && !copia.contains(QLatin1Char('/')))
        caminho = QDir(caminhos::backup()).filePath(copia);
    try {
        const QString deLado = backupravelo::restauraCopia(caminho, configuracao::pastaBanco());
        QTextStream out(stdout);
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
