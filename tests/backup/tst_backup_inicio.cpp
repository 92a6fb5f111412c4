#include "Ambiente.h"
#include "Principal.h"
#include "RoteiroDialogos.h"

#include "app/Modulos.h"
#include "backup/ArquivoTrabalhoBackup.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "shell/TMenuPrincipalForm1.h"

#include <QDir>
#include <QFile>

namespace {

// The main window as the program builds it, off-line, with a menu file.
struct Partida {
    Partida() {
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        QDir().mkpath(QFileInfo(caminhos::arquivoMenu()).absolutePath());
        QFile menu(caminhos::arquivoMenu());
        if (menu.open(QIODevice::WriteOnly))
            menu.write("Clientes\nE-mail\nOrçamentos\nEtiquetas\nBackup\nSuporte\n");
        QDir().mkpath(caminhos::backup());
    }
    Ambiente amb;
    RoteiroDialogos roteiro;
};

} // namespace

// Start-up removes a host password left in the backup job file by a run the
// application did not see end (killed during the backup).
class TesteInicioBackup : public QObject {
    Q_OBJECT
private slots:
    void senhaDeixadaRemovida() {
        Partida p;
        const QString arquivo = caminhos::configBackupIni();
        trabalhobackup::gravaTrabalho(arquivo, p.amb.pastaBanco(),
                                      trabalhobackup::DadosHost{QStringLiteral("ravelo"),
                                                                QStringLiteral("s3gr3d0"),
                                                                QStringLiteral("ftp.ravelo.com.br"),
                                                                QStringLiteral("copias")});
        TMenuPrincipalForm1 principal;
        ligaJanelaPrincipal(principal);
        QCOMPARE(p.roteiro.caixas.size(), 0);
        const ArquivoIni ini = ArquivoIni::le(arquivo, ArquivoIni::Codificacao::Utf8);
        QVERIFY(!ini.contem(QStringLiteral("Host"), QStringLiteral("senha")));
        QCOMPARE(ini.valor("Host", "host"), QStringLiteral("ftp.ravelo.com.br"));
        QCOMPARE(ini.valor("BancoDados", "diretorio"), p.amb.pastaBanco());
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("s3gr3d0"));
    }

    // No job file yet: nothing to do, nothing said.
    void semArquivo() {
        Partida p;
        TMenuPrincipalForm1 principal;
        ligaJanelaPrincipal(principal);
        QCOMPARE(p.roteiro.caixas.size(), 0);
        QVERIFY(!QFile::exists(caminhos::configBackupIni()));
    }

    // A job file that cannot be read: the clerk is told the password may be there.
    void arquivoIlegivel() {
        Partida p;
        QVERIFY(QDir().mkpath(caminhos::configBackupIni()));
        TMenuPrincipalForm1 principal;
        ligaJanelaPrincipal(principal);
        QCOMPARE(p.roteiro.textos(QStringLiteral("erro")).size(), 1);
        QVERIFY2(p.roteiro.ultimo().startsWith(
                     QStringLiteral("A senha do servidor de cópias ficou gravada")),
                 qPrintable(p.roteiro.ultimo()));
    }
};

RAVELO_TEST_MAIN(TesteInicioBackup)
#include "tst_backup_inicio.moc"
