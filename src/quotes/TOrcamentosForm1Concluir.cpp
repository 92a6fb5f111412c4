#include "quotes/TOrcamentosForm1.h"

#include "data/MD.h"
#include "email/TEnviarEmailForm1.h"
#include "quotes/ConclusaoOrcamento.h"
#include "quotes/FormatoNumeros.h"
#include "shell/TMensagemEsperaForm1.h"
#include "ui/Dialogos.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// "CONCLUIR": stores the quote, describes it for the report generator, runs
// it and hands its PDF to e-mail (ConclusaoOrcamento holds the steps).
void TOrcamentosForm1::SpeedButton3Click() {
    // A Total that is no number is named before anything is stored.
    if (!Edit2->text().isEmpty() && !numeroValido(Edit2->text())) {
        dialogos::mensagem(
            QStringLiteral("O Total '%1' não é um valor numérico válido. Corrija-o na página da "
                           "Descrição dos Serviços (VOLTAR) e use CONCLUIR de novo.")
                .arg(Edit2->text()));
        return;
    }
    PedidoConclusao p;
    p.numeroOrcAtual = NumeroOrcAtual;
    p.codCliente = CodClienteAtual;
    p.nomeCliente = NomeClienteAtual;
    p.data = MaskEdit1->text();
    p.total = Edit2->text();
    p.descricao = Memo1->toPlainText();
    const QVector<db::Table*> listas = tabelasTrabalho();
    for (int i = 0; i < 4 && i < listas.size(); ++i)
        p.listas[i] = listas[i];
    const ResultadoConclusao r =
        concluiOrcamento(p, Table6, [](const std::function<void()>& passo) {
            MensagemEspera espera;
            passo();
        });
    // A second CONCLUIR on this page updates the quote just stored.
    NumeroOrcAtual = r.numeroOrc;
    MostraStatus();
    if (!r.pdfGerado) {
        dialogos::erro(
            QStringLiteral("O orçamento nº %1 foi gravado, mas o PDF não foi gerado.\n\n")
                .arg(r.numeroOrc) +
            r.motivoSemPdf);
        return;
    }
    // The send window lists the contacts of MD->Query1's client: the chosen
    // one, whatever the client registry did with the query meanwhile.
    MD->Query1.close();
    MD->Query1.setSql({QStringLiteral("SELECT * FROM CadClientes WHERE (CodCliente) = :Par0")});
    MD->Query1.setPar0(CodClienteAtual);
    MD->Query1.open();
    TEnviarEmailForm1* envio = TEnviarEmailForm1::abre();
    envio->preenche({QString(), r.corpo, r.assunto, r.anexos()});
    connect(envio, &JanelaModulo::fechada, this, &TOrcamentosForm1::AjustarForm,
            Qt::UniqueConnection);
}
