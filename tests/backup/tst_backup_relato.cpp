/*
 * Checks what the clerk is told after a backup or a restore, how local copies are listed, and how
 * an earlier result is cleared from the job file. The backup report is table driven: a row gives
 * the way the run ended, its exit code, its error text and the three result fields, then the
 * expected flag and text pieces. The restore report is called directly with four endings. The
 * other two tests work on real files, each under its own Ambiente, and read them back through the
 * same functions the program offers.
 */
#include "Ambiente.h"
#include "Principal.h"

#include "backup/ArquivoTrabalhoBackup.h"
#include "backup/CopiasLocais.h"
#include "backup/RelatoBackup.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"

#include <QDir>
#include <QFile>

using relatobackup::Execucao;
using Fim = relatobackup::Execucao::Fim;

// QTest stores table cells by meta type, so the enum must be known to that system for the "fim"
// column and its QFETCH. The declaration has to stand outside any class, before the first use.
Q_DECLARE_METATYPE(Fim)

// What the clerk is told, from how the tool ended and what it wrote.
class TesteRelatoBackup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this first and then runs backup() once per row. Cells are streamed in the
    // order of the addColumn calls, so a new column means a new cell at the same place in every
    // row.
    void backup_data() {
        QTest::addColumn<Fim>("fim");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("erros");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<bool>("sucesso");
        // Pieces the text must hold, in this order.
        QTest::addColumn<QStringList>("trechos");
        // Also put into failing rows, to show that a copy name left in the result is not reported
        // as a copy made.
        const QString copia = QStringLiteral("Ravelo-2026-12-14-174500.sqlite.zst");
        QTest::newRow("sucesso com a copia")
            << Fim::Terminou << 0 << ""
            << "S"
            << "" << copia << true
            << QStringList{"Backup realizado com sucesso.", "Cópia gravada: " + copia};
        QTest::newRow("sucesso sem nome de copia")
            << Fim::Terminou << 0 << ""
            << "S"
            << ""
            << "" << true << QStringList{"Backup realizado com sucesso."};
        QTest::newRow("motivo do programa")
            << Fim::Terminou << 1 << "Backup não realizado: x"
            << "N"
            << "Senha recusada pelo servidor. (530 Login incorrect)"
            << "" << false
            << QStringList{"O backup NÃO foi feito.",
                           "Senha recusada pelo servidor. (530 Login incorrect)"};
        // With no reason given, the text admits it and falls back on the error output as technical
        // details.
        QTest::newRow("N sem motivo") << Fim::Terminou << 1 << "falhou ao ler"
                                      << "N"
                                      << ""
                                      << "" << false
                                      << QStringList{"NÃO foi feito", "não informou o motivo",
                                                     "Detalhes técnicos: falhou ao ler"};
        // The way the run ended outranks the result: "S", code 0 and a copy name are all there,
        // yet a run that did not start is a failure.
        QTest::newRow("nao iniciado")
            << Fim::NaoIniciada << 0 << ""
            << "S"
            << "" << copia << false << QStringList{"NÃO foi feito", "não está disponível"};
        QTest::newRow("interrompido depois de escrever S")
            << Fim::Interrompida << 9 << ""
            << "S"
            << "" << copia << false << QStringList{"NÃO foi feito", "parou antes de terminar"};
        // "S" and code 3 contradict each other, so the flag is false but the wording stays
        // doubtful instead of denying the backup.
        QTest::newRow("S com codigo de erro")
            << Fim::Terminou << 3 << "falha ao fechar"
            << "S"
            << "" << copia << false
            << QStringList{"pode não ter sido concluído", "código 3",
                           "Detalhes técnicos: falha ao fechar"};
        QTest::newRow("erro sem resultado")
            << Fim::Terminou << 1 << "disco cheio"
            << ""
            << ""
            << "" << false
            << QStringList{"NÃO foi feito", "terminou com erro (código 1) sem informar o motivo",
                           "Detalhes técnicos: disco cheio"};
        // Exit code 0 is not proof of success by itself; without an "S" the backup counts as not
        // done.
        QTest::newRow("zero sem resultado")
            << Fim::Terminou << 0 << ""
            << ""
            << ""
            << "" << false << QStringList{"NÃO foi feito", "terminou sem informar o resultado"};
        // A result that is neither "S" nor "N" is treated like a missing one, even with code 0 and
        // a copy name.
        QTest::newRow("resultado estranho")
            << Fim::Terminou << 0 << ""
            << "talvez"
            << "" << copia << false << QStringList{"terminou sem informar o resultado"};
    }
    void backup() {
        QFETCH(Fim, fim);
        QFETCH(int, codigo);
        QFETCH(QString, erros);
        QFETCH(QString, resultado);
        QFETCH(QString, motivo);
        QFETCH(QString, arquivo);
        QFETCH(bool, sucesso);
        QFETCH(QStringList, trechos);
        const relatobackup::Relato r =
            relatobackup::backup({fim, codigo, {}, erros}, {resultado, motivo, arquivo});
        QCOMPARE(r.sucesso, sucesso);
        // Each search resumes after the end of the piece before, so the pieces must appear in
        // order and may not overlap. In "O backup NÃO foi feito." the piece "NÃO foi feito" is
        // found at 9 and is 13 long, so the next search starts at 22.
        qsizetype desde = 0;
        for (const QString& t : trechos) {
            const qsizetype onde = r.texto.indexOf(t, desde);
            QVERIFY2(onde >= 0, qPrintable(r.texto + QStringLiteral(" <- ") + t));
            desde = onde + t.size();
        }
        // A failure never names a copy as made.
        if (!sucesso)
            QVERIFY2(!r.texto.contains(QStringLiteral("Cópia gravada")), qPrintable(r.texto));
    }

    void restauracao() {
        const QString quando = QStringLiteral("14/12/2026 às 17:45:00");
        // The third member carries the tool's own message, which a successful restore passes on to
        // the clerk.
        relatobackup::Relato r = relatobackup::restauracao(
            {Fim::Terminou, 0, QStringLiteral("O banco anterior foi guardado em /b/x."), {}},
            quando);
        QVERIFY(r.sucesso);
        QVERIFY(r.texto.startsWith(QStringLiteral("Cópia de ") + quando +
                                   QStringLiteral(" restaurada com sucesso")));
        QVERIFY(r.texto.contains(QStringLiteral("guardado em /b/x")));

        // A restore that ended by itself with an error can state that the data are unchanged, and
        // adds the error output.
        r = relatobackup::restauracao(
            {Fim::Terminou, 1, {}, QStringLiteral("Restauração não realizada: danificada")},
            quando);
        QVERIFY(!r.sucesso);
        QVERIFY(r.texto.contains(QStringLiteral("NÃO foi restaurada; os dados continuam")));
        QVERIFY(r.texto.contains(QStringLiteral("Detalhes técnicos: Restauração não realizada")));

        r = relatobackup::restauracao({Fim::NaoIniciada, 0, {}, {}}, quando);
        QVERIFY(!r.sucesso);
        QVERIFY(r.texto.contains(QStringLiteral("não está disponível")));
        // An interrupted restore may have stopped at any point, so the clerk is asked to check the
        // data.
        r = relatobackup::restauracao({Fim::Interrompida, 9, {}, {}}, quando);
        QVERIFY(!r.sucesso);
        QVERIFY(r.texto.contains(QStringLiteral("Confira os dados")));
    }

    // Only the tool's dated names, newest first.
    void copiasLocais() {
        Ambiente amb;
        const QString pasta = amb.pasta() + QStringLiteral("/copias");
        QDir().mkpath(pasta);
        // Three of the seven names qualify. The rest lack the .zst ending, have another name, or,
        // like 2026-13-40-999999, have the right shape but no real date and time.
        for (const char* nome :
             {"Ravelo-2026-12-14-174500.sqlite.zst", "Ravelo-2025-01-02-080910.sqlite.zst",
              "Ravelo-2026-12-15-090000.sqlite.zst", "Ravelo-2026-12-15-090000.sqlite", "outro.zst",
              "Ravelo-2026-13-40-999999.sqlite.zst", "ConfigBackup.ini"}) {
            QFile f(pasta + QLatin1Char('/') + QLatin1String(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList nomes, descricoes;
        for (const copiaslocais::Copia& c : copiaslocais::naPasta(pasta)) {
            nomes << c.arquivo;
            descricoes << copiaslocais::descricao(c);
        }
        // The files were created in another order, so this order comes from the listing.
        QCOMPARE(nomes, QStringList({"Ravelo-2026-12-15-090000.sqlite.zst",
                                     "Ravelo-2026-12-14-174500.sqlite.zst",
                                     "Ravelo-2025-01-02-080910.sqlite.zst"}));
        QCOMPARE(descricoes.first(), QStringLiteral("15/12/2026 às 09:00:00"));
        // A folder that does not exist gives an empty list, not an error.
        QVERIFY(copiaslocais::naPasta(amb.pasta() + QStringLiteral("/nada")).isEmpty());
    }

    // Before a run the whole earlier result goes, the copy's name included;
    // the rest of the file stays.
    void resultadoAnteriorDescartado() {
        Ambiente amb;
        const QString arquivo = caminhos::configBackupIni();
        QDir().mkpath(caminhos::backup());
        // Writes the part of the file that must outlive the discard; it is read back below as
        // BancoDados/diretorio.
        trabalhobackup::gravaTrabalho(arquivo, QStringLiteral("/banco"), std::nullopt);
        trabalhobackup::gravaResultado(arquivo, true, {}, QStringLiteral("Ravelo-antiga.zst"));
        // Proves that the name was stored, since finding it empty later would otherwise mean
        // nothing.
        QCOMPARE(trabalhobackup::leResultadoCompleto(arquivo).arquivo,
                 QStringLiteral("Ravelo-antiga.zst"));
        trabalhobackup::descartaResultadoECopia(arquivo);
        const trabalhobackup::Resultado r = trabalhobackup::leResultadoCompleto(arquivo);
        QCOMPARE(r.resultado, QString());
        QCOMPARE(r.arquivo, QString());
        QCOMPARE(
            ArquivoIni::le(arquivo, ArquivoIni::Codificacao::Utf8).valor("BancoDados", "diretorio"),
            QStringLiteral("/banco"));
        // A discarded result leaves the file usable: the next run's outcome can be written and
        // read as before.
        trabalhobackup::gravaResultado(arquivo, false, QStringLiteral("sem rede"), {});
        QCOMPARE(trabalhobackup::leResultadoCompleto(arquivo).motivo, QStringLiteral("sem rede"));
    }
};

RAVELO_TEST_MAIN(TesteRelatoBackup)
#include "tst_backup_relato.moc"
