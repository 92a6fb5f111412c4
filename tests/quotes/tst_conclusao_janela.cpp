// CONCLUIR in the running wizard with the real report generator: the send
// window opens filled for mailing the quote to the client.
#include "CapturaUrls.h"
#include "CenarioOrcamentos.h"
#include "Principal.h"

#include "data/Caminhos.h"
#include "db/Connection.h"
#include "email/TEnviarEmailForm1.h"
#include "shell/Complementos.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QUrl>

// Drives the quote wizard to its last page with simulated keys and clicks, once with a generator
// whose digest matches and once with one that is refused. Each test builds its own scenario,
// points RAVELO_CONFIG at that scenario's configuration, creates the root folders and copies the
// generator into place before it touches the wizard. Outcomes are read from the form's public
// state, the global EnviarEmailForm1 pointer, the PDF paths and the message boxes the scenario
// records.
class TesteConclusaoJanela : public QObject {
    Q_OBJECT
private slots:
    void concluirAbreEnvio() {
        CenarioOrcamentos c;
        QVERIFY(c.ok);
        qputenv("RAVELO_CONFIG", c.amb.arquivoConfiguracao().toUtf8());
        for (const QString& p : caminhos::pastasRaiz())
            QDir().mkpath(p);
        const QString gerador = arquivoComplemento(Complemento::Orcamento);
        // QFile::copy neither creates folders nor overwrites, so the destination folder must exist
        // by now and hold no generator yet.
        QVERIFY(QFile::copy(RAVELO_GERADOR, gerador));
        // The digest is taken from the copy just installed, so this must follow the copy; it then
        // matches whatever build RAVELO_GERADOR names.
        c.amb.define("Digest/OrcamentoRavelo", digestSha256(gerador));
        const int cod = registros::cliente(QStringLiteral("JOÃO DA CONCEIÇÃO"));
        QSqlQuery q(db::Connection::database(kAliasRavelo));
        q.prepare("INSERT INTO CadClientesFone (CodCliente, DDD, Fone, Email) VALUES (?, '11', "
                  "'3284-1190', 'joao@exemplo.com.br')");
        // Ties the contact row to the client just inserted; its address is the one ComboBox2 must
        // offer later.
        q.addBindValue(cod);
        QVERIFY(q.exec());

        TOrcamentosForm1* f = c.escolhe(QStringLiteral("JO"));
        QCOMPARE(f->CodClienteAtual, cod);
        QTest::keyClicks(f->Memo1, "montagem de armario");
        CenarioOrcamentos::digita(f->Edit2, "150");
        CenarioOrcamentos::vaiPara(f, 2);
        CenarioOrcamentos::digita(f->Edit3, "instalacao");
        CenarioOrcamentos::digita(f->Edit4, "150");
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        CenarioOrcamentos::vaiPara(f, 5);
        QVERIFY(f->SpeedButton3->isEnabled());
        QTest::mouseClick(f->SpeedButton3, Qt::LeftButton);

        // A failed QVERIFY leaves the test here, before the lines below dereference the pointer.
        QVERIFY(EnviarEmailForm1);
        // The scenario's first quote gets number 1, and that number recurs in both attachment
        // paths and in the message text.
        QCOMPARE(f->NumeroOrcAtual, 1);
        QCOMPARE(f->PaginaAtual, 5);
        QCOMPARE(EnviarEmailForm1->ComboBox2->currentText(), QString("joao@exemplo.com.br"));
        QCOMPARE(EnviarEmailForm1->ComboBox3->currentText(), QString());
        QCOMPARE(EnviarEmailForm1->Edit1->text(), QString("Orçamento"));
        // Two attachments in one field, split by a semicolon, with the quote's PDF first; the
        // comparison is exact, so order counts.
        QCOMPARE(EnviarEmailForm1->Edit2->text(),
                 caminhos::pdfOrcamento(1) + ";" + caminhos::pdfComplemento(1));
        QCOMPARE(EnviarEmailForm1->Memo1->toPlainText(),
                 QString("Prezado cliente JOÃO DA CONCEIÇÃO,\n\nEm anexo está o orçamento em "
                         "formato PDF n° 1 para sua avaliação\n\nObrigado,\n\nRavelo Móveis e "
                         "Decorações"));
        QVERIFY(QFileInfo::exists(caminhos::pdfOrcamento(1)));
        QVERIFY(c.roteiro.caixas.isEmpty());

        // The PDF just made opens in the desktop's viewer, for printing.
        CapturaUrls abridor(QStringLiteral("file"));
        QVERIFY(f->BotaoAbrePdf->isEnabled());
        QTest::mouseClick(f->BotaoAbrePdf, Qt::LeftButton);
        // Comparing the whole list also proves that one click opens one file, not two.
        QCOMPARE(abridor.abertos, QList<QUrl>{QUrl::fromLocalFile(caminhos::pdfOrcamento(1))});
        QVERIFY(c.roteiro.caixas.isEmpty());

        // Closing the send window returns the wizard to its search page.
        EnviarEmailForm1->fecha();
        // The window's deletion is deferred, so pending deletions must run before the pointer can
        // be expected to be null.
        CenarioOrcamentos::apagaPendentes();
        QVERIFY(!EnviarEmailForm1);
        QCOMPARE(f->PaginaAtual, 0);
    }

    // A generator refused by its digest: the user is told, in an error box,
    // that the quote is stored and why no PDF came; the PDF already made for
    // the quote stays; no send window.
    void geradorRecusadoAvisa() {
        CenarioOrcamentos c;
        QVERIFY(c.ok);
        qputenv("RAVELO_CONFIG", c.amb.arquivoConfiguracao().toUtf8());
        for (const QString& p : caminhos::pastasRaiz())
            QDir().mkpath(p);
        QVERIFY(QFile::copy(RAVELO_GERADOR, arquivoComplemento(Complemento::Orcamento)));
        c.amb.define("Digest/OrcamentoRavelo", QString(64, '0'));
        registros::cliente(QStringLiteral("JOÃO DA CONCEIÇÃO"));
        // Uses number 1 because the scenario's first quote will take it, so this file sits exactly
        // where the new PDF would go.
        QFile antigo(caminhos::pdfOrcamento(1));
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.write("%PDF enviado antes");
        antigo.close();

        TOrcamentosForm1* f = c.escolhe(QStringLiteral("JO"));
        CenarioOrcamentos::vaiPara(f, 5);
        QTest::mouseClick(f->SpeedButton3, Qt::LeftButton);

        QVERIFY(!EnviarEmailForm1);
        // The size is checked first, so indexing the first box below cannot run on an empty list.
        QCOMPARE(c.roteiro.caixas.size(), 1);
        QCOMPARE(c.roteiro.caixas[0].tipo, QString("erro"));
        QVERIFY2(c.roteiro.ultimo().startsWith("O orçamento nº 1 foi gravado, mas o PDF não foi "
                                               "gerado.") &&
                     c.roteiro.ultimo().contains("recusado"),
                 qPrintable(c.roteiro.ultimo()));
        QVERIFY(QFileInfo::exists(caminhos::pdfOrcamento(1)));
    }
};

RAVELO_TEST_MAIN(TesteConclusaoJanela)
#include "tst_conclusao_janela.moc"
